/*
 * Splits the process's wide command line into words and converts each to UTF-8, leaving out the
 * program's name. The narrow argv serves only when the split fails.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// needs windows.h first
#include <shellapi.h>

#include "io/arguments.h"

namespace menutrave {

namespace {

std::string toUtf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating NUL: 0 is a failure, 1 an empty text, and "é" gives 3,
    // leaving two bytes.
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating NUL
    return out;
}

}  // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
        return words;
    }
    // One block holds the pointers and their texts, so convert before the single LocalFree.
    for (int i = 1; i < count; ++i) words.push_back(toUtf8(wide[i]));
    ::LocalFree(wide);
    return words;
}

}  // namespace menutrave
