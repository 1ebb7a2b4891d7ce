#include <clocale>
#include <cstring>

#include "cli/platform.h"

namespace menutrave::cli {

void startUp() {
    // Once, as the window does, for the locale's separator; no number goes
    // through the C library after this.
    std::setlocale(LC_ALL, "");
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

char localeSeparator() {
    const std::lconv* conventions = std::localeconv();
    if (conventions != nullptr && conventions->decimal_point != nullptr &&
        std::strlen(conventions->decimal_point) == 1) {
        return conventions->decimal_point[0];
    }
    return '.';
}

}  // namespace menutrave::cli
