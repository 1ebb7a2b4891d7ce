// On Windows the arguments come from the wide command line, since the narrow
// one holds only what the ANSI code page can spell, and the separator from
// the user's regional settings, which the C runtime's locale does not follow
// when the user changed them.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// needs windows.h first
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "cli/platform.h"

namespace menutrave::cli {

namespace {

std::string toUtf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating NUL
    return out;
}

UINT consoleCodePage = 0;

void restoreConsole() { ::SetConsoleOutputCP(consoleCodePage); }

}  // namespace

void startUp() {
    // Lines end in LF and texts are UTF-8, as on every other platform: the
    // same bytes whoever reads them. A console shows UTF-8 while the command
    // runs and gets its own code page back at the end, as the console is
    // shared with the shell.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    consoleCodePage = ::GetConsoleOutputCP();
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restoreConsole);
    }
}

std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
        return words;
    }
    for (int i = 1; i < count; ++i) words.push_back(toUtf8(wide[i]));
    ::LocalFree(wide);
    return words;
}

char localeSeparator() {
    wchar_t separator[8] = {};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // length counts the terminating NUL.
    if (length == 2 && separator[0] > 0 && separator[0] < 0x80) return static_cast<char>(separator[0]);
    return '.';
}

}  // namespace menutrave::cli
