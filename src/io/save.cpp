#include "io/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "calc/currency.h"
#include "calc/error.h"

namespace menutrave {

namespace {

std::string reasonText(int error) {
    const char* description = strerrordesc_np(error);
    std::string reason = description != nullptr ? description : "Unknown error " + IntegerText(error);
    while (!reason.empty()) {
        const unsigned char c = static_cast<unsigned char>(reason.back());
        if (c > ' ' && c != '.' && c != 127) break;
        reason.pop_back();
    }
    return reason;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::string cwd;
    for (std::size_t size = 256; size <= (std::size_t{1} << 20); size *= 2) {
        std::string buffer(size, '\0');
        if (::getcwd(buffer.data(), size) != nullptr) {
            cwd = buffer.c_str();
            break;
        }
        if (errno != ERANGE) break;
    }
    if (cwd.empty()) return path;
    if (cwd.back() != '/') cwd += '/';
    return cwd + path;
}

[[noreturn]] void cannotCreate(const std::string& path, int error) {
    throw Error(messages::cannotCreateFile(absolutePath(path), reasonText(error)));
}

[[noreturn]] void streamWriteError() { throw Error(messages::streamWriteError); }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false when the system reports that data may be lost.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fd_;
};

// Removes the temporary file unless the rename took it.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    void set(std::string name) { name_ = std::move(name); }
    const std::string& get() const { return name_; }
    void release() { name_.clear(); }

private:
    std::string name_;
};

// The file a symbolic link finally names; the path itself when it is none.
// Returns false (errno set) on a loop.
bool followLinks(std::string& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
            if (n < 0) return true;  // the open reports what is wrong
            if (static_cast<std::size_t>(n) < link.size()) {
                link.resize(static_cast<std::size_t>(n));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (!link.empty() && link.front() == '/')
            path = link;
        else
            path = folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

std::string temporaryNameFor(const std::string& target, unsigned attempt) {
    std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    if (base.size() > 100) base.resize(100);
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long tag = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(::getpid()) << 32) ^
                             (static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ull);
    char suffix[17];
    for (int k = 15; k >= 0; --k) {
        suffix[k] = "0123456789abcdef"[tag & 15];
        tag >>= 4;
    }
    suffix[16] = '\0';
    return folderOf(target) + "/." + base + "." + suffix + ".tmp";
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

constexpr int directFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;

}  // namespace

void saveFile(const std::string& path, const FileContent& content) {
    // A regular file is replaced by a complete new one, so a failed export
    // leaves the earlier file as it was; anything else is written in place.
    std::string target = path;
    if (!followLinks(target)) cannotCreate(path, errno);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    const bool replace = (!exists && errno == ENOENT) || (exists && S_ISREG(old.st_mode));
    const bool endsInName = !target.empty() && target.back() != '/';

    // A file the user may not write stays protected, as truncating it would.
    if (exists && S_ISREG(old.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        cannotCreate(path, errno);

    TemporaryName temporary;
    FileDescriptor file;
    if (replace && endsInName) {
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::string name = temporaryNameFor(target, attempt);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                temporary.set(name);
                file.reset(fd);
                break;
            }
            if (errno != EEXIST) break;
        }
        if (file.get() >= 0 && exists) {
            // Best effort: an owner we may not give is left to the system.
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
                (void)!::fchown(file.get(), old.st_uid, old.st_gid);
            (void)!::fchmod(file.get(), old.st_mode & 07777);
        }
    }
    if (file.get() < 0) {
        // Not a regular file, or a folder that takes no new file: in place.
        const int fd = ::open(target.c_str(), directFlags, 0666);
        if (fd < 0) cannotCreate(path, errno);
        file.reset(fd);
    }

    const int fd = file.get();
    const bool written = content([fd](const char* data, std::size_t size) { return writeAll(fd, data, size); });
    const bool closed = file.close();
    if (!written || !closed) streamWriteError();

    if (!temporary.get().empty()) {
        if (::rename(temporary.get().c_str(), target.c_str()) != 0) cannotCreate(path, errno);
        temporary.release();
    }
}

void saveFiles(const std::vector<FileToSave>& files) {
    for (const FileToSave& file : files) saveFile(file.path, file.content);
}

}  // namespace menutrave
