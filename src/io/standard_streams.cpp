/*
 * Prepares descriptors 0 to 2 for the rest of the program, in one version for Windows and one for
 * the other systems. openMissingStandardStreams() fills closed numbers and leaves open ones alone.
 * On Windows writeStandardStreamsAsBytes() also changes the console's code page, which an exit
 * handler puts back.
 */
#include "io/standard_streams.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace menutrave {

#ifdef _WIN32

void openMissingStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) != -1) continue;
        const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0) continue;
        if (opened != fd) {
            ::_dup2(opened, fd);
            ::_close(opened);
        }
    }
}

namespace {

// Kept outside the functions because an atexit handler takes no arguments.
UINT consoleCodePage = 0;

void restoreConsole() { ::SetConsoleOutputCP(consoleCodePage); }

}  // namespace

void writeStandardStreamsAsBytes() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    consoleCodePage = ::GetConsoleOutputCP();
    // The handler is registered only after a change that succeeded, so a console already in UTF-8,
    // or a code page that could not be read (0), is left alone at exit.
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restoreConsole);
    }
}

bool standardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

#else

void openMissingStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF means closed; after any other failure the descriptor stays as it is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, so fd itself when the lower ones are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) ::_exit(127);  // nothing safe is left to write to
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// Bytes as written already.
void writeStandardStreamsAsBytes() {}

bool standardErrorIsTerminal() { return ::isatty(2) == 1; }

#endif

}  // namespace menutrave
