#include <clocale>

#include "calc/separator.h"
#include "cli/platform.h"

namespace menutrave::cli {

void startUp() {
    // Once, for the locale's separator, by the rule the window follows; no
    // number goes through the C library after this. Only the numeric
    // category: loading the others would cost every run for nothing.
    std::setlocale(LC_NUMERIC, "");
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

// The window's rule, read from the same C library convention.
char localeSeparator() { return localeDecimalSeparator(); }

}  // namespace menutrave::cli
