// Saving on Linux. Each target is first opened by the kernel, which follows
// links with its own protections and tells what the target is; then:
// - a regular file whose replacement can keep it what it was gets a new file
//   written beside it (unnamed while it is written) that takes its name only
//   when complete;
// - any other regular file is rewritten in place, locked, its new size
//   reserved before one old byte is touched;
// - anything else is a stream and is written as it is.
// The targets of one command are all written before any file is replaced.
#include "io/save_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "calc/currency.h"
#include "io/save_backend.h"

namespace menutrave::save_detail {

namespace {

std::string systemText(int error) {
    const char* description = ::strerrordesc_np(error);
    return description != nullptr ? description : "Unknown error " + IntegerText(error);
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

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false when the system reports that written data may be lost.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fd_ = -1;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder and the last component, as written.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool isName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// ---- named temporary files removed by a terminating signal ----

// SIGINT, SIGTERM and SIGHUP would end the process and leave a named
// temporary file behind: while one exists, a handler removes it and then
// lets the signal end the process as it would have. Signals the program
// handles or ignores itself are left to it.
namespace pending {

constexpr int slotCount = 32;
constexpr int signalsHandled[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int signalCount = sizeof signalsHandled / sizeof signalsHandled[0];

struct Slot {
    std::atomic<int> folder{-1};
    char name[NAME_MAX + 1];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

Slot slots[slotCount];
std::mutex mutex;
int used = 0;
bool installed[signalCount];

void onTerminatingSignal(int signal) {
    const int saved = errno;
    for (Slot& slot : slots) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered, with the default action, once this returns
    errno = saved;
}

void install() {
    for (int k = 0; k < signalCount; ++k) {
        struct sigaction current {};
        installed[k] = false;
        if (::sigaction(signalsHandled[k], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = onTerminatingSignal;
        ::sigemptyset(&ours.sa_mask);
        for (const int other : signalsHandled) ::sigaddset(&ours.sa_mask, other);
        ours.sa_flags = SA_RESTART;
        installed[k] = ::sigaction(signalsHandled[k], &ours, nullptr) == 0;
    }
}

void uninstall() {
    for (int k = 0; k < signalCount; ++k) {
        if (!installed[k]) continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigemptyset(&dfl.sa_mask);
        ::sigaction(signalsHandled[k], &dfl, nullptr);
        installed[k] = false;
    }
}

// The slot now naming folder/name, or -1 when none is free.
int add(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) return -1;
    const std::lock_guard<std::mutex> lock(mutex);
    for (int k = 0; k < slotCount; ++k) {
        Slot& slot = slots[k];
        if (slot.folder.load(std::memory_order_relaxed) >= 0) continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        if (used++ == 0) install();
        slot.folder.store(folder, std::memory_order_release);
        return k;
    }
    return -1;
}

void remove(int k) {
    const std::lock_guard<std::mutex> lock(mutex);
    slots[k].folder.store(-1, std::memory_order_release);
    if (--used == 0) uninstall();
}

}  // namespace pending

// A name in a folder that is removed unless kept, also by a terminating
// signal while a slot watches it.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() { discard(); }

    // From now on folder/name is ours; false when no slot watches it.
    bool watch(int folder, std::string name) {
        discard();
        folder_ = folder;
        name_ = std::move(name);
        slot_ = pending::add(folder, name_);
        return slot_ >= 0;
    }
    const std::string& name() const { return name_; }
    bool held() const { return !name_.empty(); }
    // The name is no longer ours to remove.
    void keep() {
        if (slot_ >= 0) pending::remove(slot_);
        slot_ = -1;
        name_.clear();
    }
    void discard() {
        if (name_.empty()) return;
        ::unlinkat(folder_, name_.c_str(), 0);
        keep();
    }

private:
    int slot_ = -1;
    int folder_ = -1;
    std::string name_;
};

// ".<name>.<random>.tmp", within the length a name may have.
std::string temporaryNameFor(const std::string& name) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long tag = static_cast<unsigned long long>(now.tv_nsec) ^
                                 (static_cast<unsigned long long>(::getpid()) << 20) ^
                                 static_cast<unsigned long long>(now.tv_sec);
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(tag & 0xFF);
            tag >>= 8;
        }
    }
    std::string suffix = ".";
    for (const unsigned char byte : random) {
        suffix += "0123456789abcdef"[byte >> 4];
        suffix += "0123456789abcdef"[byte & 15];
    }
    suffix += ".tmp";
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    return "." + name.substr(0, room) + suffix;
}

// ---- writing ----

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A closed pipe ends the save with its message, not the process: SIGPIPE is
// held back for this thread while it writes, and one it caused is taken away.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigset_t pipe;
        ::sigemptyset(&pipe);
        ::sigaddset(&pipe, SIGPIPE);
        active_ = ::pthread_sigmask(SIG_BLOCK, &pipe, &previous_) == 0 && !::sigismember(&previous_, SIGPIPE);
        if (active_) {
            sigset_t waiting;
            ::sigemptyset(&waiting);
            wasPending_ = ::sigpending(&waiting) == 0 && ::sigismember(&waiting, SIGPIPE);
        }
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    ~PipeSignalHeld() {
        if (!active_) return;
        sigset_t waiting;
        ::sigemptyset(&waiting);
        if (!wasPending_ && ::sigpending(&waiting) == 0 && ::sigismember(&waiting, SIGPIPE)) {
            sigset_t pipe;
            ::sigemptyset(&pipe);
            ::sigaddset(&pipe, SIGPIPE);
            const struct timespec none {};
            while (::sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t previous_;
    bool active_ = false;
    bool wasPending_ = false;
};

// ---- the targets ----

enum class Way {
    stream,   // written as opened
    replace,  // a new file takes the name when complete
    inPlace,  // rewritten under a lock, its size reserved first
};

struct Target {
    const FileToSave* file = nullptr;
    std::string shownPath;
    Way way = Way::stream;

    Fd fd;                    // stream, in place: the target; replace: the new file
    Fd folder;                // replace: the folder that holds the name
    std::string name;         // its name there
    bool replacing = false;   // replace: a file of that name exists
    bool unnamed = false;     // replace: fd is an O_TMPFILE
    TemporaryName temporary;  // replace: the named temporary file
    struct stat old {};       // in place: the file as found

    // A file this save made where there was none (through a link to a
    // missing file, or in place); removed when the save fails.
    Fd createdFolder;
    std::string createdName;
    struct stat created {};
    bool done = false;

    ~Target() {
        if (done || !createdFolder) return;
        struct stat now {};
        if (::fstatat(createdFolder.get(), createdName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(now, created))
            ::unlinkat(createdFolder.get(), createdName.c_str(), 0);
    }
};

[[noreturn]] void cannotCreate(const Target& target, int error) {
    const std::string description = systemText(error);
    save_detail::cannotCreate(*target.file, target.shownPath, description, errnoReason(error, description));
}

// error 0: the content could not be made, the system reported nothing.
[[noreturn]] void writeFailed(const Target& target, int error) {
    save_detail::cannotWrite(*target.file, target.shownPath,
                             error == 0 ? std::string() : errnoReason(error, systemText(error)));
}

// A sink into fd that keeps the reason of its first refusal: a producer may
// lose a failed write and still report success, the save may not.
ByteSink sinkInto(int fd, int& error) {
    return [fd, &error](const char* data, std::size_t size) {
        if (error != 0) return false;
        if (writeAll(fd, data, size)) return true;
        error = errno != 0 ? errno : EIO;
        return false;
    };
}

// An O_TMPFILE can be given a name only through /proc (or by a privileged
// process).
bool unnamedUsable() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    return usable;
}

bool linkUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    const int error = errno;
    if (error == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    errno = error;
    return false;
}

// The new file beside the target, created with mode (the final one or
// narrower). 0 on success, else the reason.
int makeTemporary(Target& t, mode_t mode, const PosixSaveOptions& options) {
#ifdef O_TMPFILE
    if (options.unnamedTemporary && unnamedUsable()) {
        const int fd = ::openat(t.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            t.fd.reset(fd);
            t.unnamed = true;
            return 0;
        }
        // Only a file system without unnamed files is worth a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Never a name that a signal could leave behind.
        if (!t.temporary.watch(t.folder.get(), temporaryNameFor(t.name))) {
            t.temporary.keep();
            return EMFILE;
        }
        const int fd = ::openat(t.folder.get(), t.temporary.name().c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            t.fd.reset(fd);
            return 0;
        }
        const int error = errno;
        t.temporary.keep();  // not ours
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

void dropTemporary(Target& t) {
    t.fd.reset();
    t.temporary.discard();
    t.unnamed = false;
}

// Gives the new file the old one's extended attributes (ACLs among them).
bool copyAttributes(int from, int to) {
    std::string names(1024, '\0');
    ssize_t length;
    for (;;) {
        length = ::flistxattr(from, names.data(), names.size());
        if (length >= 0) break;
        if (errno == ENOTSUP) return true;
        if (errno != ERANGE || names.size() > (std::size_t{1} << 24)) return false;
        names.resize(names.size() * 4);
    }
    std::string value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || got > size) return false;
        if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    return true;
}

// Finds the folder and name of the opened regular file: the path as written
// when its last component is the file itself, else where the kernel says the
// file it opened is. Either way checked to name that very file.
bool locate(Target& t, const std::string& path, int fd, const struct stat& st) {
    std::string where = path;
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !sameFile(named, st)) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(self.c_str(), buffer, sizeof buffer);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/') return false;
        where.assign(buffer, static_cast<std::size_t>(n));
    }
    auto [folder, name] = splitPath(where);
    if (!isName(name)) return false;
    Fd f(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat there {};
    if (!f || ::fstatat(f.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(there, st))
        return false;
    t.folder.reset(f.release());
    t.name = name;
    return true;
}

// Tries to set up the replacement of the opened regular file, once located:
// true when a new file that keeps what the old one was is ready.
bool prepareReplacement(Target& t, int oldFd, const struct stat& st, const PosixSaveOptions& options) {
    if (st.st_nlink != 1) return false;
    // Only a privileged process can give the new file another owner; owning
    // the file is also what a sticky folder asks of whoever replaces it.
    const uid_t me = ::geteuid();
    if (me != 0 && me != st.st_uid) return false;

    // Owner bits only until owner and group are the old ones.
    if (makeTemporary(t, st.st_mode & 0700, options) != 0) return false;
    const int fd = t.fd.get();
    struct stat made {};
    bool kept = ::fstat(fd, &made) == 0;
    if (kept && (made.st_uid != st.st_uid || made.st_gid != st.st_gid))
        kept = ::fchown(fd, made.st_uid != st.st_uid ? st.st_uid : static_cast<uid_t>(-1),
                        made.st_gid != st.st_gid ? st.st_gid : static_cast<gid_t>(-1)) == 0;
    kept = kept && copyAttributes(oldFd, fd) && ::fchmod(fd, st.st_mode & 07777) == 0;
    kept = kept && ::fstat(fd, &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid &&
           (made.st_mode & 07777) == (st.st_mode & 07777);
    if (!kept) {
        dropTemporary(t);
        return false;
    }
    t.replacing = true;
    return true;
}

void lockInPlace(Target& t) {
    while (::flock(t.fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Another writer has it: never two documents in one file.
        if (errno == EWOULDBLOCK) cannotCreate(t, errno);
        break;  // no locks on this file system: as good as it gets
    }
}

std::unique_ptr<Target> prepare(const FileToSave& file, const PosixSaveOptions& options) {
    auto t = std::make_unique<Target>();
    t->file = &file;
    t->shownPath = absolutePath(file.path);
    const std::string& path = file.path;
    constexpr int openFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

    // Non-blocking, so that a pipe nobody reads fails at once (ENXIO).
    int fd = ::open(path.c_str(), openFlags);
    bool madeHere = false;
    if (fd < 0) {
        if (errno != ENOENT) cannotCreate(*t, errno);
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // A link to a missing file: the kernel creates it where the link
            // points, if its protections allow.
            fd = ::open(path.c_str(), openFlags | O_CREAT, 0666);
            if (fd < 0) cannotCreate(*t, errno);
            madeHere = true;
        } else {
            // A new file: written unnamed, then given its name.
            auto [folder, name] = splitPath(path);
            if (!isName(name)) {
                const int made = ::open(path.c_str(), openFlags | O_CREAT, 0666);
                if (made < 0) cannotCreate(*t, errno);
                ::close(made);
                cannotCreate(*t, EISDIR);
            }
            t->folder.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!t->folder) cannotCreate(*t, errno);
            t->name = name;
            if (makeTemporary(*t, 0666, options) == 0) {
                t->way = Way::replace;
                return t;
            }
            // No temporary file here: made in place, removed if the save fails.
            const int made = ::openat(t->folder.get(), name.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
            if (made < 0) cannotCreate(*t, errno);
            t->fd.reset(made);
            if (::fstat(made, &t->created) == 0) {
                t->createdFolder.reset(::fcntl(t->folder.get(), F_DUPFD_CLOEXEC, 0));
                t->createdName = name;
            }
            t->old = t->created;
            t->way = Way::inPlace;
            lockInPlace(*t);
            return t;
        }
    }
    Fd opened(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) cannotCreate(*t, errno);
    if (!S_ISREG(st.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) cannotCreate(*t, errno);
        t->fd.reset(opened.release());
        t->way = Way::stream;
        return t;
    }
    // The file this process already writes its own output to (/dev/stdout
    // redirected to a file): written where that output stands, so that
    // neither overwrites the other.
    for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s {};
        if (::fstat(standard, &s) == 0 && sameFile(s, st)) {
            const int copy = ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
            if (copy < 0) cannotCreate(*t, errno);
            t->fd.reset(copy);
            t->way = Way::stream;
            return t;
        }
    }
    const bool located = locate(*t, path, fd, st);
    if (madeHere && located) {
        t->createdFolder.reset(::fcntl(t->folder.get(), F_DUPFD_CLOEXEC, 0));
        t->createdName = t->name;
        t->created = st;
    }
    if (located && prepareReplacement(*t, fd, st, options)) {
        t->way = Way::replace;
        return t;
    }
    t->folder.reset();
    t->fd.reset(opened.release());
    t->old = st;
    t->way = Way::inPlace;
    lockInPlace(*t);
    return t;
}

// ---- the steps of a save ----

void writeReplacement(Target& t) {
    const int fd = t.fd.get();
    int error = 0;
    const bool written = t.file->content(sinkInto(fd, error));
    if (!written || error != 0) writeFailed(t, error);
    // On disk before the name is theirs: after a crash the file holds the
    // old bytes or the new ones, never none.
    if (::fsync(fd) != 0) writeFailed(t, errno);
}

// Room for the new bytes, so that a full disk fails before the old ones are
// touched. On failure the file is as it was.
bool reserve(int fd, off_t oldSize, off_t newSize) {
    if (newSize == 0) return true;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    if (newSize <= oldSize) return true;
    // No reservation on this file system: grow the file, and shrink it back
    // when even that fails.
    const int error = ::posix_fallocate(fd, oldSize, newSize - oldSize);
    if (error == 0) return true;
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size != oldSize) (void)!::ftruncate(fd, oldSize);
    errno = error;
    return false;
}

void reserveInPlace(Target& t) {
    off_t size = 0;
    bool fits = true;
    t.file->content([&size, &fits](const char*, std::size_t n) {
        if (n > static_cast<std::size_t>(std::numeric_limits<off_t>::max() - size)) {
            fits = false;
            return false;
        }
        size += static_cast<off_t>(n);
        return true;
    });
    if (!fits) writeFailed(t, EFBIG);
    if (!reserve(t.fd.get(), t.old.st_size, size)) writeFailed(t, errno);
}

void writeStream(Target& t) {
    int error = 0;
    const bool written = t.file->content(sinkInto(t.fd.get(), error));
    const bool closed = t.fd.close();
    if (!written || error != 0) writeFailed(t, error);
    if (!closed) writeFailed(t, errno);
}

void writeInPlace(Target& t) {
    const int fd = t.fd.get();
    if (::lseek(fd, 0, SEEK_SET) != 0) writeFailed(t, errno);
    off_t length = 0;
    int error = 0;
    const ByteSink sink = sinkInto(fd, error);
    const bool written = t.file->content([&sink, &length](const char* data, std::size_t size) {
        if (!sink(data, size)) return false;
        length += static_cast<off_t>(size);
        return true;
    });
    if (!written || error != 0) writeFailed(t, error);
    if (::ftruncate(fd, length) != 0 || !t.fd.close()) writeFailed(t, errno);
}

void commit(Target& t) {
    const int folder = t.folder.get();
    if (t.unnamed) {
        if (!t.replacing) {
            if (linkUnnamed(t.fd.get(), folder, t.name)) return;
            if (errno != EEXIST) cannotCreate(t, errno);
            // The name was taken meanwhile: replaced as any other file.
        }
        // linkat never replaces: a name of its own first, then the rename.
        // Without a free slot that name is unwatched for an instant.
        for (int attempt = 0;; ++attempt) {
            if (attempt == 100) cannotCreate(t, EEXIST);
            t.temporary.watch(folder, temporaryNameFor(t.name));
            if (linkUnnamed(t.fd.get(), folder, t.temporary.name())) break;
            const int error = errno;
            t.temporary.keep();  // not ours
            if (error != EEXIST) cannotCreate(t, error);
        }
    }
    if (::renameat(folder, t.temporary.name().c_str(), folder, t.name.c_str()) != 0) {
        const int error = errno;
        t.temporary.discard();
        cannotCreate(t, error);
    }
    t.temporary.keep();
}

}  // namespace

void saveFilesPosix(const std::vector<FileToSave>& files, const PosixSaveOptions& options) {
    PipeSignalHeld pipeSignal;
    std::vector<std::unique_ptr<Target>> targets;
    targets.reserve(files.size());
    for (const FileToSave& file : files) targets.push_back(prepare(file, options));

    // First what can fail without touching anything, then what cannot be
    // undone, the replacements last.
    for (auto& t : targets)
        if (t->way == Way::replace) writeReplacement(*t);
    for (auto& t : targets)
        if (t->way == Way::inPlace) reserveInPlace(*t);
    for (auto& t : targets)
        if (t->way == Way::stream) writeStream(*t);
    for (auto& t : targets)
        if (t->way == Way::inPlace) writeInPlace(*t);
    for (auto& t : targets)
        if (t->way == Way::replace) commit(*t);
    for (auto& t : targets) t->done = true;
}

void saveFilesNative(const std::vector<FileToSave>& files) { saveFilesPosix(files, PosixSaveOptions{}); }

}  // namespace menutrave::save_detail
