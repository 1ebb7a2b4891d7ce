#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "io/read_backend.h"

namespace menutrave::read_detail {

// UTF-8 names reach the system as UTF-16; the bytes as they are, no text mode.
int openForReading(const std::string& path) {
    const int size = path.size() < 0x7fffffff
                         ? ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                                 static_cast<int>(path.size()), nullptr, 0)
                         : 0;
    if (size <= 0) {
        errno = ENOENT;
        return -1;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                          wide.data(), size);
    return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

// Opening never waits here.
bool readBlocking(int) { return true; }

// The C runtime's texts are those of the C library elsewhere.
std::string reasonOf(int error) { return std::strerror(error); }

}  // namespace menutrave::read_detail
