#include <fcntl.h>

#include <cstring>

#include "calc/error.h"
#include "io/read_backend.h"

namespace menutrave::read_detail {

// Without waiting: opening a FIFO would block until someone writes to it, and
// a terminal would become the controlling one. What is not a regular file is
// refused before anything is read.
int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool readBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::string reasonOf(int error) {
    const char* description = strerrordesc_np(error);
    return description != nullptr ? description : messages::unknownSystemError(error);
}

}  // namespace menutrave::read_detail
