#include <clocale>

#include "calc/separator.h"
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

// The window's rule, read from the same C library convention.
char localeSeparator() { return localeDecimalSeparator(); }

}  // namespace menutrave::cli
