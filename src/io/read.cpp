/*
 * Reads a regular file whole into a string, in order: open without waiting, check the type, make
 * reads blocking, then read up to the limit. Each failure becomes an Error naming the path, and
 * the descriptor closes on every way out.
 */
#include "io/read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "calc/error.h"
#include "io/read_backend.h"
#include "io/save_backend.h"

namespace menutrave {

std::string readSmallFile(const std::string& path, std::size_t maximumSize, const std::string& tooLarge) {
    // In the words a failed save uses; the system's own for the rest.
    auto reasonOf = [](int error) { return save_detail::errnoReason(error, read_detail::reasonOf(error)); };
    auto fail = [&path](const std::string& problem) { return Error(messages::fileProblem(path, problem)); };
    const int fd = read_detail::openForReading(path);
    // errno is turned into text before anything else can change it.
    if (fd < 0) throw fail(reasonOf(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw fail(reasonOf(errno));
    // Checked on the open descriptor, so the file examined is the one read.
    if (!S_ISREG(st.st_mode)) throw fail(messages::notAFile);
    if (!read_detail::readBlocking(fd)) throw fail(reasonOf(errno));
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(reasonOf(errno));
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
        // Exactly maximumSize bytes pass; one more is refused, after at most one extra buffer is
        // held.
        if (content.size() > maximumSize) throw fail(tooLarge);
    }
    return content;
}

}  // namespace menutrave
