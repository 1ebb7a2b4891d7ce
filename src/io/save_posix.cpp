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

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/error.h"
#include "io/save_backend.h"

namespace menutrave::save_detail {

namespace {

std::string systemText(int error) {
    const char* description = ::strerrordesc_np(error);
    return description != nullptr ? description : messages::unknownSystemError(error);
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
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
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

// SIGINT, SIGTERM, SIGHUP and SIGQUIT would end the process and leave a
// named temporary file behind: while one exists, a handler removes it and
// then lets the signal end the process as it would have. While a file is
// rewritten in place the same handler only notes the signal, which is
// delivered once the file is whole again. Signals the program handles or
// ignores itself are left to it.
namespace pending {

constexpr int slotCount = 32;
constexpr int signalsHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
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
std::atomic<bool> holding{false};
std::atomic<unsigned> held{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "the signal handler uses them");

void onTerminatingSignal(int signal) {
    if (holding.load()) {
        for (int k = 0; k < signalCount; ++k)
            if (signalsHandled[k] == signal) held.fetch_or(1u << k);
        return;
    }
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

// From now on the terminating signals the handler takes are only noted.
void hold() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (used++ == 0) install();
    held.store(0);
    holding.store(true);
}

// The signals noted since hold(), to be raised again.
unsigned release() {
    holding.store(false);
    const std::lock_guard<std::mutex> lock(mutex);
    if (--used == 0) uninstall();
    return held.exchange(0);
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

// Random hexadecimal digits that tell one file of this process from another.
std::string randomHex() {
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
    std::string hex;
    for (const unsigned char byte : random) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

// What marks this program's own files beside a user's file.
constexpr char mark[] = ".menutrave-";

// ".<name>.menutrave-<pid>-<random><kind>", within the length a name may
// have: a later save can tell whose it is and whether its writer still runs.
std::string markedName(const std::string& name, const std::string& random, const char* kind,
                       pid_t pid = ::getpid()) {
    const std::string tail = mark + std::to_string(pid) + "-" + random + kind;
    if (tail.size() + 1 >= NAME_MAX) return std::string();
    const std::size_t room = NAME_MAX - 1 - tail.size();
    return "." + name.substr(0, room) + tail;
}

std::string temporaryNameFor(const std::string& name) { return markedName(name, randomHex(), ".tmp"); }

// The parts of a name markedName made with this kind.
struct MarkedName {
    std::string name;  // as markedName cut it
    pid_t writer = 0;
    std::string random;
};

std::optional<MarkedName> parseMarkedName(const std::string& name, const std::string& kind) {
    if (name.size() <= kind.size() || name.front() != '.' ||
        name.compare(name.size() - kind.size(), kind.size(), kind) != 0)
        return std::nullopt;
    const std::string body = name.substr(0, name.size() - kind.size());
    const std::size_t at = body.rfind(mark);
    if (at == std::string::npos || at == 0) return std::nullopt;
    std::size_t k = at + sizeof mark - 1;
    long long pid = 0;
    const std::size_t digits = k;
    for (; k < body.size() && body[k] >= '0' && body[k] <= '9' && k - digits < 10; ++k)
        pid = pid * 10 + (body[k] - '0');
    if (k == digits || k >= body.size() || body[k] != '-' || k + 1 == body.size()) return std::nullopt;
    const std::size_t randomAt = k + 1;
    for (++k; k < body.size(); ++k)
        if (std::strchr("0123456789abcdef", body[k]) == nullptr || body[k] == '\0') return std::nullopt;
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return MarkedName{body.substr(1, at - 1), static_cast<pid_t>(pid), body.substr(randomAt)};
}

// The writer's process id in a name markedName made with this kind; 0 when
// the name is not one.
pid_t writerOf(const std::string& name, const std::string& kind) {
    const std::optional<MarkedName> marked = parseMarkedName(name, kind);
    return marked ? marked->writer : 0;
}

bool writerAlive(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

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

// A closed pipe or a file-size limit ends the save with its message, not the
// process (write fails with EPIPE or EFBIG): the signal is held back for
// this thread while it writes, and one it caused is taken away.
class CausedSignalHeld {
public:
    explicit CausedSignalHeld(int signal) : signal_(signal) {
        sigset_t one;
        ::sigemptyset(&one);
        ::sigaddset(&one, signal_);
        active_ = ::pthread_sigmask(SIG_BLOCK, &one, &previous_) == 0 && !::sigismember(&previous_, signal_);
        if (active_) {
            sigset_t waiting;
            ::sigemptyset(&waiting);
            wasPending_ = ::sigpending(&waiting) == 0 && ::sigismember(&waiting, signal_);
        }
    }
    CausedSignalHeld(const CausedSignalHeld&) = delete;
    CausedSignalHeld& operator=(const CausedSignalHeld&) = delete;
    ~CausedSignalHeld() {
        if (!active_) return;
        sigset_t waiting;
        ::sigemptyset(&waiting);
        if (!wasPending_ && ::sigpending(&waiting) == 0 && ::sigismember(&waiting, signal_)) {
            sigset_t one;
            ::sigemptyset(&one);
            ::sigaddset(&one, signal_);
            const struct timespec none {};
            while (::sigtimedwait(&one, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        sigset_t one;
        ::sigemptyset(&one);
        ::sigaddset(&one, signal_);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    }

private:
    int signal_;
    sigset_t previous_;
    bool active_ = false;
    bool wasPending_ = false;
};

// ---- the earlier bytes of a file rewritten in place ----

// Copies the first size bytes of from into to, both from their start; false
// with errno set when it could not.
bool copyContent(int from, int to, off_t size) {
    off_t done = 0;
    bool plain = false;
    std::vector<char> buffer;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - done, off_t{1} << 24));
        if (!plain) {
            loff_t in = done, out = done;
            const ssize_t n = ::copy_file_range(from, &in, to, &out, want, 0);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n == 0) {
                errno = EIO;  // shorter than it was
                return false;
            }
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
            plain = true;
            buffer.resize(std::size_t{1} << 20);
        }
        const ssize_t n = ::pread(from, buffer.data(), std::min(want, buffer.size()), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        for (ssize_t at = 0; at < n;) {
            const ssize_t w = ::pwrite(to, buffer.data() + at, static_cast<std::size_t>(n - at), done + at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            at += w;
        }
        done += n;
    }
    return true;
}

// While a file holds neither its old bytes nor its new ones whole, the
// signals that would end the process wait: blocked in this thread, noted for
// the others, and delivered as they would have been once the file is whole.
class TerminatingSignalsDeferred {
public:
    TerminatingSignalsDeferred() {
        sigset_t held;
        ::sigemptyset(&held);
        for (const int s : pending::signalsHandled) ::sigaddset(&held, s);
        masked_ = ::pthread_sigmask(SIG_BLOCK, &held, &previousMask_) == 0;
        pending::hold();
    }
    TerminatingSignalsDeferred(const TerminatingSignalsDeferred&) = delete;
    TerminatingSignalsDeferred& operator=(const TerminatingSignalsDeferred&) = delete;
    ~TerminatingSignalsDeferred() {
        // What came meanwhile reaches the handler, still noting, when unblocked.
        if (masked_) ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        const unsigned caught = pending::release();
        for (int k = 0; k < pending::signalCount; ++k)
            if ((caught & (1u << k)) != 0) ::raise(pending::signalsHandled[k]);
    }

private:
    sigset_t previousMask_;
    bool masked_ = false;
};

// The user's cache folder for this program: $XDG_CACHE_HOME/menutrave, else
// ~/.cache/menutrave; empty when there is no home to put it in.
std::string userCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/menutrave";
    std::string home;
    const char* fromEnvironment = std::getenv("HOME");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/') {
        home = fromEnvironment;
    } else {
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.cache/menutrave";
}

std::string cacheFolderOf(const PosixSaveOptions& options) {
    return options.cacheFolder.empty() ? userCacheFolder() : options.cacheFolder;
}

// The cache folder, made when asked; only one that is this user's alone.
Fd openCacheFolder(const std::string& path, bool make) {
    if (path.empty()) return Fd();
    if (make) {
        const std::string parent = splitPath(path).first;
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return Fd();
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Fd();
    }
    Fd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return Fd();
    return folder;
}

// A file rewritten in place keeps its earlier bytes in a copy until the new
// ones are whole and on disk. A journal, written before the copy is filled,
// names the file and the copy and says what the file may look like while it
// is rewritten, so that a later start restores a file whose writer died, and
// only one still as that writer left it. The writer holds the journal's lock
// as long as it lives.
struct Backup {
    Fd journalFolder;
    std::string journalName;
    Fd journal;        // open while the writer lives: its lock says so
    Fd folder;         // where the copy is
    std::string name;  // its name there
    Fd copy;           // the copy, for reading
    off_t size = 0;
    Fd target;  // the file, for writing (its lock goes with it)
    bool touched = false;
    bool kept = false;  // left for a later start to restore

    Backup() = default;
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;
    ~Backup() { discard(); }
    void discard() {
        if (!journalFolder || kept) return;
        // The copy first: a journal without one means a file left whole.
        if (folder && !name.empty()) {
            ::unlinkat(folder.get(), name.c_str(), 0);
            ::fsync(folder.get());
        }
        ::unlinkat(journalFolder.get(), journalName.c_str(), 0);
        journalFolder.reset();
        journal.reset();
    }
};

// The new bytes are written in pieces of this size from offsets that are
// multiples of it, and the journal holds a hash of each page of them: a
// write cut short by SIGKILL stops at a page's edge, so a file left half
// rewritten is new pages up to some page, then the earlier bytes.
constexpr std::size_t pageBytes = 4096;
constexpr std::size_t writePiece = std::size_t{1} << 16;
static_assert(writePiece % pageBytes == 0, "pieces end at pages' edges");

constexpr std::uint64_t hashStart = 14695981039346656037ull;

std::uint64_t hashBytes(std::uint64_t hash, const char* data, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
        hash ^= static_cast<unsigned char>(data[k]);
        hash *= 1099511628211ull;
    }
    return hash;
}

class PageHasher {
public:
    void add(const char* data, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min(size, pageBytes - filled_);
            hash_ = hashBytes(hash_, data, take);
            filled_ += take;
            data += take;
            size -= take;
            if (filled_ == pageBytes) {
                hashes_.push_back(hash_);
                hash_ = hashStart;
                filled_ = 0;
            }
        }
    }
    std::vector<std::uint64_t> finish() {
        if (filled_ > 0) hashes_.push_back(hash_);
        filled_ = 0;
        hash_ = hashStart;
        return std::move(hashes_);
    }

private:
    std::vector<std::uint64_t> hashes_;
    std::uint64_t hash_ = hashStart;
    std::size_t filled_ = 0;
};

// Journals of earlier versions named only the file and its copy: never
// trusted, set aside.
constexpr char journalHeader[] = "menutrave in-place journal 2\n";
constexpr char oldJournalHeader[] = "menutrave in-place journal 1\n";
constexpr std::size_t hashDigits = 16;

struct Journal {
    dev_t device = 0;  // the file
    ino_t inode = 0;
    dev_t copyDevice = 0;
    ino_t copyInode = 0;
    off_t copySize = 0;  // the earlier bytes
    off_t newSize = 0;
    std::string target, copy;
    std::vector<std::uint64_t> hashes;  // of the new bytes' pages; only when written
    off_t hashesAt = 0;                 // where they start in the journal, when read
};

std::uint64_t pageCount(off_t size) {
    const auto bytes = static_cast<std::uint64_t>(size);
    return bytes / pageBytes + (bytes % pageBytes != 0 ? 1 : 0);
}

std::string journalText(const Journal& j) {
    std::string text = journalHeader + std::to_string(j.device) + " " + std::to_string(j.inode) + " " +
                       std::to_string(j.copyDevice) + " " + std::to_string(j.copyInode) + " " +
                       std::to_string(j.copySize) + " " + std::to_string(j.newSize) + " " +
                       std::to_string(j.target.size()) + " " + std::to_string(j.copy.size()) + "\n" +
                       j.target + j.copy + "\n";
    text.reserve(text.size() + j.hashes.size() * hashDigits + 1);
    for (const std::uint64_t hash : j.hashes)
        for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789abcdef"[(hash >> shift) & 15];
    return text + "\n";
}

// Reads size bytes at offset wholly; false otherwise.
bool readAt(int fd, char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool readNumber(const std::string& text, std::size_t& at, char end, unsigned long long& value) {
    const std::size_t start = at;
    unsigned long long v = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned digit = static_cast<unsigned>(text[at] - '0');
        if (v > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return false;
        v = v * 10 + digit;
    }
    if (at == start || (at - start > 1 && text[start] == '0') || at >= text.size() || text[at] != end)
        return false;
    ++at;
    value = v;
    return true;
}

// The journal as its writer wrote it, whatever the file holds: false for
// anything else, never a throw.
bool parseJournal(int fd, const struct stat& js, Journal& j) {
    constexpr std::size_t headLimit = sizeof journalHeader + 8 * 21 + 2 * PATH_MAX + 2;
    const std::size_t headSize = static_cast<std::size_t>(std::min<off_t>(js.st_size, headLimit));
    std::string text(headSize, '\0');
    if (!readAt(fd, text.data(), text.size(), 0)) return false;
    const std::size_t header = sizeof journalHeader - 1;
    if (text.compare(0, header, journalHeader) != 0) return false;
    unsigned long long n[8] = {};
    std::size_t at = header;
    for (int k = 0; k < 8; ++k)
        if (!readNumber(text, at, k == 7 ? '\n' : ' ', n[k])) return false;
    const unsigned long long maxOff = static_cast<unsigned long long>(std::numeric_limits<off_t>::max());
    const unsigned long long targetSize = n[6], copyPathSize = n[7];
    if (n[4] > maxOff || n[5] > maxOff || targetSize == 0 || copyPathSize == 0 || targetSize >= PATH_MAX ||
        copyPathSize >= PATH_MAX || text.size() - at < targetSize + copyPathSize + 1)
        return false;
    j.device = static_cast<dev_t>(n[0]);
    j.inode = static_cast<ino_t>(n[1]);
    j.copyDevice = static_cast<dev_t>(n[2]);
    j.copyInode = static_cast<ino_t>(n[3]);
    if (j.device != n[0] || j.inode != n[1] || j.copyDevice != n[2] || j.copyInode != n[3]) return false;
    j.copySize = static_cast<off_t>(n[4]);
    j.newSize = static_cast<off_t>(n[5]);
    j.target = text.substr(at, targetSize);
    j.copy = text.substr(at + targetSize, copyPathSize);
    at += targetSize + copyPathSize;
    if (text[at] != '\n') return false;
    j.hashesAt = static_cast<off_t>(at + 1);
    // Exactly the hashes of every page of the new bytes, and an end.
    const std::uint64_t pages = pageCount(j.newSize);
    const auto length = static_cast<std::uint64_t>(js.st_size);
    const auto hashesAt = static_cast<std::uint64_t>(j.hashesAt);
    if (length < hashesAt + 1 || (length - hashesAt - 1) % hashDigits != 0 ||
        (length - hashesAt - 1) / hashDigits != pages)
        return false;
    char last = 0;
    if (!readAt(fd, &last, 1, js.st_size - 1) || last != '\n') return false;
    const auto plain = [](const std::string& path) {
        return path.front() == '/' && path.find('\0') == std::string::npos;
    };
    return plain(j.target) && plain(j.copy);
}

// The hashes of the new bytes' pages, read from the journal in turn.
class PageHashReader {
public:
    PageHashReader(int journal, const Journal& j) : journal_(journal), j_(j) {}
    // false when page's hash cannot be read or is not one.
    bool hashOf(std::uint64_t page, std::uint64_t& hash) {
        constexpr std::uint64_t batch = 256;
        if (page < first_ || page >= first_ + loaded_) {
            const std::uint64_t pages = pageCount(j_.newSize);
            if (page >= pages) return false;
            first_ = page - page % batch;
            loaded_ = std::min(batch, pages - first_);
            text_.assign(static_cast<std::size_t>(loaded_) * hashDigits, '\0');
            if (!readAt(journal_, text_.data(), text_.size(),
                        j_.hashesAt + static_cast<off_t>(first_ * hashDigits))) {
                loaded_ = 0;
                return false;
            }
        }
        hash = 0;
        const char* digits = text_.data() + (page - first_) * hashDigits;
        for (std::size_t k = 0; k < hashDigits; ++k) {
            const char* at = std::strchr("0123456789abcdef", digits[k]);
            if (at == nullptr || digits[k] == '\0') return false;
            hash = hash << 4 | static_cast<std::uint64_t>(at - "0123456789abcdef");
        }
        return true;
    }

private:
    int journal_;
    const Journal& j_;
    std::uint64_t first_ = 0, loaded_ = 0;
    std::string text_;
};

// The file's first length bytes are the new bytes' first length bytes, length
// being a page's edge or the new size.
bool newBytesUpTo(int file, off_t length, PageHashReader& hashes) {
    std::vector<char> page(pageBytes);
    for (std::uint64_t p = 0; static_cast<std::uint64_t>(length) > p * pageBytes; ++p) {
        const auto from = static_cast<off_t>(p * pageBytes);
        const auto size = static_cast<std::size_t>(std::min<off_t>(pageBytes, length - from));
        std::uint64_t expected = 0;
        if (!readAt(file, page.data(), size, from) || !hashes.hashOf(p, expected) ||
            hashBytes(hashStart, page.data(), size) != expected)
            return false;
    }
    return true;
}

// Where the longest tail two files of this size share starts.
bool sharedTailStart(int a, int b, off_t size, off_t& start) {
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::vector<char> x(chunk), y(chunk);
    for (off_t end = size; end > 0;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(chunk, end));
        const off_t from = end - static_cast<off_t>(n);
        if (!readAt(a, x.data(), n, from) || !readAt(b, y.data(), n, from)) return false;
        for (std::size_t k = n; k > 0; --k)
            if (x[k - 1] != y[k - 1]) {
                start = from + static_cast<off_t>(k);
                return true;
            }
        end = from;
    }
    start = 0;
    return true;
}

// The file is as the dead writer can have left it: the earlier bytes, the
// new ones whole, or new pages up to some page's edge followed by the
// earlier bytes. Anything else was changed by someone since.
bool leftByTheWriter(int file, int copy, int journal, const Journal& j) {
    struct stat fs {};
    if (::fstat(file, &fs) != 0) return false;
    PageHashReader hashes(journal, j);
    if (fs.st_size == j.newSize && newBytesUpTo(file, j.newSize, hashes)) return true;
    off_t written = 0;
    if (fs.st_size > j.copySize) {
        // Past the earlier bytes: all new.
        written = fs.st_size;
    } else if (fs.st_size == j.copySize) {
        off_t tail = 0;
        if (!sharedTailStart(file, copy, fs.st_size, tail)) return false;
        written = std::min<off_t>((tail + off_t{pageBytes} - 1) / off_t{pageBytes} * off_t{pageBytes},
                                  std::max(tail, j.newSize));
    } else {
        return false;
    }
    if (written > j.newSize || (written % off_t{pageBytes} != 0 && written != j.newSize)) return false;
    return newBytesUpTo(file, written, hashes);
}

bool writeJournalFile(int fd, int folder, const std::string& text) {
    return writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0 && ::fsync(folder) == 0;
}

bool sameFolder(const std::string& path, const struct stat& folder) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && sameFile(st, folder);
}

// What a start-up recovery could not do, said once; a save's tidying only
// restores and leaves the rest to the next start.
struct Recovery {
    bool report = false;
    std::vector<std::string> notices;
};

// A journal left by a writer that died: the file gets its earlier bytes
// back when it is still as the writer left it, then the copy and the
// journal go. A file changed since keeps what it has, and the copy stays
// where it is, said once. A journal that is not one this program wrote, in
// the way it names its files, is set aside; anything in doubt is left for
// the next time.
void recoverJournal(int folder, const std::string& folderPath, bool cache, const std::string& name,
                    Recovery& recovery) {
    const std::optional<MarkedName> marked = parseMarkedName(name, ".journal");
    if (!marked) return;
    Fd journal(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat js {
    }, here{};
    if (!journal || ::fstat(journal.get(), &js) != 0 || !S_ISREG(js.st_mode) || js.st_uid != ::geteuid() ||
        js.st_nlink != 1 || ::fstat(folder, &here) != 0)
        return;
    // A process id may be another process's by now; the lock is the writer's
    // alone. Only where the system has no locks is the process id all there is.
    if (::flock(journal.get(), LOCK_EX | LOCK_NB) != 0 &&
        (errno == EWOULDBLOCK || errno == EINTR || writerAlive(marked->writer)))
        return;
    const std::string journalPath = (folderPath == "/" ? "" : folderPath) + "/" + name;
    const auto setAside = [&] {
        if (!recovery.report) return;
        const std::string aside = markedName(marked->name, marked->random, ".scartato", marked->writer);
        if (aside.empty() || ::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) != 0)
            return;
        recovery.notices.push_back(
            messages::badRecoveryJournal(journalPath, (folderPath == "/" ? "" : folderPath) + "/" + aside));
    };
    Journal j;
    if (!parseJournal(journal.get(), js, j)) {
        // An earlier version's writer takes no lock on its journal.
        char head[sizeof oldJournalHeader - 1] = {};
        if (readAt(journal.get(), head, sizeof head, 0) &&
            std::memcmp(head, oldJournalHeader, sizeof head) == 0 && writerAlive(marked->writer))
            return;
        setAside();
        return;
    }
    // Named the way the writer names them, the copy beside the journal or
    // the file.
    const auto [targetFolder, targetName] = splitPath(j.target);
    const auto [copyFolder, copyName] = splitPath(j.copy);
    if (!isName(targetName) || copyName != markedName(marked->name, marked->random, ".bak", marked->writer) ||
        name != markedName(targetName, marked->random, ".journal", marked->writer)) {
        setAside();
        return;
    }
    struct stat copyFolderStat {};
    if (::stat(copyFolder.c_str(), &copyFolderStat) != 0) return;
    if (!sameFile(copyFolderStat, here) && !sameFolder(targetFolder, copyFolderStat)) {
        setAside();
        return;
    }
    Fd copy(::open(j.copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!copy) {
        // No copy: never made, or removed once the file was whole.
        if (errno == ENOENT) ::unlinkat(folder, name.c_str(), 0);
        return;
    }
    struct stat cs {};
    if (::fstat(copy.get(), &cs) != 0) return;
    if (!S_ISREG(cs.st_mode) || cs.st_dev != j.copyDevice || cs.st_ino != j.copyInode ||
        cs.st_uid != ::geteuid() || cs.st_nlink != 1 || cs.st_size != j.copySize) {
        setAside();
        return;
    }
    const auto keepCopy = [&] {
        if (!recovery.report) return;
        recovery.notices.push_back(messages::recoveryCopyKept(j.target, j.copy));
        ::unlinkat(folder, name.c_str(), 0);
    };
    // Only the file itself, never what took its name since.
    struct stat ts {};
    if (::lstat(j.target.c_str(), &ts) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) keepCopy();
        return;
    }
    if (!S_ISREG(ts.st_mode) || ts.st_dev != j.device || ts.st_ino != j.inode ||
        (!cache && !sameFolder(targetFolder, here))) {
        keepCopy();
        return;
    }
    Fd target(::open(j.target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target) {
        // The writer could write it: a file it cannot is not the one it left.
        if (errno == EACCES || errno == EPERM) keepCopy();
        return;
    }
    if (::fstat(target.get(), &ts) != 0) return;
    if (!S_ISREG(ts.st_mode) || ts.st_dev != j.device || ts.st_ino != j.inode) return;
    if (::flock(target.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return;
    if (!leftByTheWriter(target.get(), copy.get(), journal.get(), j)) {
        keepCopy();
        return;
    }
    {
        const TerminatingSignalsDeferred held;
        if (!copyContent(copy.get(), target.get(), j.copySize) ||
            ::ftruncate(target.get(), j.copySize) != 0 || ::fsync(target.get()) != 0)
            return;
    }
    const Fd copies(::open(copyFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat still {};
    if (copies && ::fstatat(copies.get(), copyName.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(still, cs)) {
        ::unlinkat(copies.get(), copyName.c_str(), 0);
        ::fsync(copies.get());
    }
    ::unlinkat(folder, name.c_str(), 0);
}

// This program's leftovers in a folder whose writers died (SIGKILL, a power
// cut): named temporary files are removed, journals recovered. Only regular
// files of this user that no live writer holds.
void tidyFolder(int folder, const std::string& folderPath, bool cache, Recovery& recovery) {
    Fd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return;
    DIR* dir = ::fdopendir(listing.get());
    if (dir == nullptr) return;
    listing.release();
    std::vector<std::string> temporaries, journals;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (writerOf(name, ".tmp") > 0) temporaries.push_back(name);
        if (writerOf(name, ".journal") > 0) journals.push_back(name);
    }
    const int at = ::dirfd(dir);
    for (const std::string& name : temporaries) {
        struct stat st {};
        if (writerAlive(writerOf(name, ".tmp")) ||
            ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // A writer in another process namespace still holds its lock.
        const Fd probe(::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (probe && ::flock(probe.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        ::unlinkat(at, name.c_str(), 0);
    }
    for (const std::string& name : journals) recoverJournal(at, folderPath, cache, name, recovery);
    ::closedir(dir);
}

void tidyCache(const std::string& cache, Recovery& recovery) {
    const Fd folder = openCacheFolder(cache, false);
    if (folder) tidyFolder(folder.get(), cache, true, recovery);
}

// The folder a path names a file in, for tidying before a save.
void tidyFolderOf(const std::string& path) {
    const std::string folderPath = absolutePath(splitPath(path).first);
    const Fd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Recovery quiet;
    if (folder) tidyFolder(folder.get(), folderPath, false, quiet);
}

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

    Fd fd;                                // stream, in place: the target; replace: the new file
    Fd folder;                            // replace: the folder that holds the name
    std::string name;                     // its name there
    bool replacing = false;               // replace: a file of that name exists
    bool unnamed = false;                 // replace: fd is an O_TMPFILE
    TemporaryName temporary;              // replace: the named temporary file
    struct stat old {};                   // in place: the file as found
    Fd home;                              // in place: the folder that holds it, when known
    std::string homePath;                 // that folder's absolute path
    Backup backup;                        // in place: its earlier bytes
    off_t newSize = 0;                    // in place: the new bytes' size
    std::vector<std::uint64_t> newPages;  // in place: their pages' hashes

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

// As sinkInto, for a new file that is synced at the end: every few
// megabytes written, the system starts putting them on disk, so that the
// final fsync waits for the last piece rather than for the whole file.
ByteSink sinkWritingBack(int fd, int& error) {
    constexpr off_t piece = off_t{8} << 20;
    return [fd, &error, written = off_t{0}, started = off_t{0}](const char* data, std::size_t size) mutable {
        if (error != 0) return false;
        if (!writeAll(fd, data, size)) {
            error = errno != 0 ? errno : EIO;
            return false;
        }
        written += static_cast<off_t>(size);
        if (written - started >= piece) {
            // Only a hint: where the system cannot, fsync does it all.
            ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
            started = written;
        }
        return true;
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
            ::flock(fd, LOCK_EX | LOCK_NB);  // tells a later tidying that its writer lives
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

// The flags chattr sets that a new file can take over from the old one;
// immutable and append-only files are never opened for writing at all.
constexpr int keptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                          FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_NOCOMP_FL;

// Gives the new file the old one's chattr flags.
bool copyFlags(int from, int to) {
    int old = 0;
    if (::ioctl(from, FS_IOC_GETFLAGS, &old) != 0)
        return errno == ENOTTY || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
    const int wanted = old & keptFlags;
    int now = 0;
    if (::ioctl(to, FS_IOC_GETFLAGS, &now) != 0) return wanted == 0;
    if ((now & keptFlags) == wanted) return true;
    int flags = (now & ~keptFlags) | wanted;
    if (::ioctl(to, FS_IOC_SETFLAGS, &flags) != 0) return false;
    return ::ioctl(to, FS_IOC_GETFLAGS, &now) == 0 && (now & keptFlags) == wanted;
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
    t.homePath = absolutePath(folder);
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
    kept = kept && copyAttributes(oldFd, fd) && copyFlags(oldFd, fd) && ::fchmod(fd, st.st_mode & 07777) == 0;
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

// A link to a missing file: the file is made where the link points, as a
// new file that takes its name only when complete. False where that cannot
// be set up (the kernel then creates the file at once).
bool prepareThroughLink(Target& t, const std::string& path, const PosixSaveOptions& options) {
    // The kernel's verdict on following the link, without creating anything.
    const Fd probe(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (probe) return false;
    if (errno != ENOENT) cannotCreate(t, errno);
    std::string where = path;
    for (int hop = 0;; ++hop) {
        if (hop == 40) cannotCreate(t, ELOOP);
        struct stat st {};
        if (::lstat(where.c_str(), &st) != 0) {
            if (errno == ENOENT) break;
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return false;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(where.c_str(), buffer, sizeof buffer);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return false;
        std::string next(buffer, static_cast<std::size_t>(n));
        where = next.front() == '/' ? next : splitPath(where).first + "/" + next;
    }
    auto [folder, name] = splitPath(where);
    if (!isName(name)) return false;
    t.folder.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!t.folder) cannotCreate(t, errno);
    t.name = name;
    tidyFolderOf(where);
    if (makeTemporary(t, 0666, options) == 0) {
        t.way = Way::replace;
        return true;
    }
    t.folder.reset();
    return false;
}

std::unique_ptr<Target> prepare(const FileToSave& file, const PosixSaveOptions& options) {
    auto t = std::make_unique<Target>();
    t->file = &file;
    t->shownPath = absolutePath(file.path);
    const std::string& path = file.path;
    constexpr int openFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    tidyFolderOf(path);

    // Non-blocking, so that a pipe nobody reads fails at once (ENXIO).
    int fd = ::open(path.c_str(), openFlags);
    bool madeHere = false;
    if (fd < 0) {
        if (errno != ENOENT) cannotCreate(*t, errno);
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (prepareThroughLink(*t, path, options)) return t;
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
    if (located) t->home.reset(t->folder.release());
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
    const bool written = t.file->content(sinkWritingBack(fd, error));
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
    PageHasher pages;
    t.file->content([&size, &fits, &pages](const char* data, std::size_t n) {
        if (n > static_cast<std::size_t>(std::numeric_limits<off_t>::max() - size)) {
            fits = false;
            return false;
        }
        size += static_cast<off_t>(n);
        pages.add(data, n);
        return true;
    });
    if (!fits) writeFailed(t, EFBIG);
    t.newSize = size;
    t.newPages = pages.finish();
    if (!reserve(t.fd.get(), t.old.st_size, size)) writeFailed(t, errno);
}

void writeStream(Target& t) {
    int error = 0;
    const bool written = t.file->content(sinkInto(t.fd.get(), error));
    const bool closed = t.fd.close();
    if (!written || error != 0) writeFailed(t, error);
    if (!closed) writeFailed(t, errno);
}

// In pieces that start and end at pages' edges, but for the last one.
void writeInPlace(Target& t) {
    const int fd = t.fd.get();
    if (::lseek(fd, 0, SEEK_SET) != 0) writeFailed(t, errno);
    off_t length = 0;
    int error = 0;
    const ByteSink sink = sinkInto(fd, error);
    std::vector<char> piece;
    piece.reserve(writePiece);
    const bool written = t.file->content([&](const char* data, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min(size, writePiece - piece.size());
            piece.insert(piece.end(), data, data + take);
            data += take;
            size -= take;
            if (piece.size() < writePiece) break;
            if (!sink(piece.data(), piece.size())) return false;
            length += static_cast<off_t>(piece.size());
            piece.clear();
        }
        return true;
    });
    if (!written || error != 0) writeFailed(t, error);
    if (!piece.empty()) {
        if (!sink(piece.data(), piece.size())) writeFailed(t, error);
        length += static_cast<off_t>(piece.size());
    }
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

// ---- keeping the earlier bytes of a file rewritten in place ----

[[noreturn]] void noCopyPossible(const Target& t, int error) {
    throw Error(messages::cannotKeepEarlierCopy(t.shownPath, systemText(error)));
}

// Before the first byte of the file is touched: its copy beside it, else in
// the user's cache, with a journal naming both. Refused when neither can be
// made.
void keepEarlierContent(Target& t, const PosixSaveOptions& options) {
    if (t.createdFolder) return;  // made by this save, removed if it fails
    Backup& b = t.backup;
    const std::string self = "/proc/self/fd/" + std::to_string(t.fd.get());
    Fd reader(::open(self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!reader || ::fstat(reader.get(), &st) != 0) noCopyPossible(t, errno);
    b.target.reset(::fcntl(t.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!b.target) noCopyPossible(t, errno);

    const std::string cachePath = cacheFolderOf(options);
    const Fd cache = openCacheFolder(cachePath, true);
    int reason = ENOENT;  // neither a known folder nor a cache
    Fd beside;
    if (t.home) {
        beside.reset(::openat(t.home.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!beside) reason = errno;
    }
    struct Place {
        int folder;
        std::string path;
    };
    std::vector<Place> places;
    if (beside) places.push_back({beside.get(), t.homePath == "/" ? "" : t.homePath});
    if (cache) places.push_back({cache.get(), cachePath});
    const std::string name = t.home ? t.name : splitPath(t.shownPath).second;
    const std::string target = t.home ? (t.homePath == "/" ? "" : t.homePath) + "/" + t.name : t.shownPath;
    for (const Place& place : places) {
        const std::string random = randomHex();
        const int journalFolder = cache ? cache.get() : place.folder;
        const std::string journalName = markedName(name, random, ".journal");
        const std::string copyName = markedName(name, random, ".bak");
        if (journalName.empty() || copyName.empty()) continue;
        TemporaryName partial;
        partial.watch(place.folder, markedName(name, random, ".tmp"));
        Fd copy(::openat(place.folder, partial.name().c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!copy) {
            reason = errno;
            partial.keep();
            continue;
        }
        ::flock(copy.get(), LOCK_EX | LOCK_NB);
        struct stat made {};
        if (::fstat(copy.get(), &made) != 0) {
            reason = errno;
            continue;
        }
        Journal j;
        j.device = t.old.st_dev;
        j.inode = t.old.st_ino;
        j.copyDevice = made.st_dev;
        j.copyInode = made.st_ino;
        j.copySize = st.st_size;
        j.newSize = t.newSize;
        j.target = target;
        j.copy = place.path + "/" + copyName;
        j.hashes = t.newPages;
        // Written under a name of its own and locked before it takes the
        // journal's, so that no tidying ever sees it half written or unheld.
        TemporaryName journalPartial;
        journalPartial.watch(journalFolder, temporaryNameFor(name));
        Fd journal(::openat(journalFolder, journalPartial.name().c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!journal) {
            reason = errno;
            journalPartial.keep();
            continue;
        }
        ::flock(journal.get(), LOCK_EX | LOCK_NB);
        b.journalFolder.reset(::fcntl(journalFolder, F_DUPFD_CLOEXEC, 0));
        b.folder.reset(::fcntl(place.folder, F_DUPFD_CLOEXEC, 0));
        b.journalName = journalName;
        // The journal first: one without its copy names a file left whole.
        const bool kept =
            b.journalFolder && b.folder && writeJournalFile(journal.get(), journalFolder, journalText(j)) &&
            ::renameat(journalFolder, journalPartial.name().c_str(), journalFolder, journalName.c_str()) ==
                0 &&
            (journalPartial.keep(), true) && ::fsync(journalFolder) == 0 &&
            copyContent(reader.get(), copy.get(), st.st_size) && ::fsync(copy.get()) == 0 &&
            ::renameat(place.folder, partial.name().c_str(), place.folder, copyName.c_str()) == 0;
        if (!kept) {
            reason = errno;
            ::unlinkat(journalFolder, journalName.c_str(), 0);
            b.journalFolder.reset();
            b.folder.reset();
            continue;
        }
        partial.keep();
        ::fsync(place.folder);
        b.journal.reset(journal.release());
        b.name = copyName;
        b.copy.reset(copy.release());
        b.size = st.st_size;
        return;
    }
    noCopyPossible(t, reason);
}

// The earlier bytes back in every file already touched; a file that cannot
// have them back keeps its copy and journal for a later start.
// Called with the terminating signals deferred.
void restoreEarlierContents(std::vector<std::unique_ptr<Target>>& targets) {
    for (auto& t : targets) {
        Backup& b = t->backup;
        if (!b.touched || !b.copy) continue;
        const bool restored = copyContent(b.copy.get(), b.target.get(), b.size) &&
                              ::ftruncate(b.target.get(), b.size) == 0 && ::fsync(b.target.get()) == 0;
        if (!restored) b.kept = true;
    }
}

// The files rewritten in place, whole and on disk, or all as they were.
void rewriteInPlace(std::vector<std::unique_ptr<Target>>& targets) {
    try {
        for (auto& t : targets) {
            if (t->way != Way::inPlace) continue;
            Backup& b = t->backup;
            b.touched = true;
            writeInPlace(*t);
            if (b.target && ::fsync(b.target.get()) != 0) writeFailed(*t, errno);
        }
    } catch (...) {
        restoreEarlierContents(targets);
        throw;
    }
}

}  // namespace

void saveFilesPosix(const std::vector<FileToSave>& files, const PosixSaveOptions& options) {
    CausedSignalHeld pipeSignal(SIGPIPE), fileSizeSignal(SIGXFSZ);
    Recovery quiet;
    tidyCache(cacheFolderOf(options), quiet);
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
        if (t->way == Way::inPlace) keepEarlierContent(*t, options);
    for (auto& t : targets)
        if (t->way == Way::stream) writeStream(*t);
    // From the first byte rewritten in place until the copies are gone.
    std::optional<TerminatingSignalsDeferred> held;
    for (auto& t : targets)
        if (t->way == Way::inPlace && !held) held.emplace();
    rewriteInPlace(targets);
    try {
        for (auto& t : targets)
            if (t->way == Way::replace) commit(*t);
    } catch (...) {
        restoreEarlierContents(targets);
        throw;
    }
    for (auto& t : targets) {
        t->done = true;
        t->backup.discard();
    }
}

void saveFilesNative(const std::vector<FileToSave>& files) { saveFilesPosix(files, PosixSaveOptions{}); }

std::vector<std::string> recoverInterruptedSavesIn(const std::string& cacheFolder) {
    try {
        Recovery recovery;
        recovery.report = true;
        tidyCache(cacheFolder, recovery);
        return std::move(recovery.notices);
    } catch (...) {
        // Out of memory at start-up: nothing restored, nothing lost.
        return {};
    }
}

}  // namespace menutrave::save_detail

namespace menutrave {

std::vector<std::string> recoverInterruptedSaves() {
    return save_detail::recoverInterruptedSavesIn(save_detail::userCacheFolder());
}

}  // namespace menutrave
