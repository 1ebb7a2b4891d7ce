#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "calc/error.h"
#include "io/module.h"
#include "io/read.h"
#include "io/save_backend.h"
#include "io/sha256.h"

namespace menutrave {

namespace {

// The folder of the running program, from the kernel: neither argv[0] nor
// the environment can point it elsewhere.
std::string programFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return std::string();
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string systemReason(int error) {
    const char* description = strerrordesc_np(error);
    return save_detail::errnoReason(error, description != nullptr ? description : "");
}

// What the build recorded of the module beside it: its size and SHA-256,
// "<bytes> <hex>". A module cut short would be mapped all the same and end
// the program by a signal at the first page it lacks; one altered in place
// could run anything.
struct Recorded {
    std::uint64_t size = 0;
    std::string digest;
};

bool parseRecord(const std::string& text, Recorded& record) {
    std::size_t k = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        if (k >= 19) return false;
        record.size = record.size * 10 + static_cast<std::uint64_t>(text[k] - '0');
    }
    if (k == 0 || k >= text.size() || text[k] != ' ') return false;
    record.digest = text.substr(k + 1);
    if (!record.digest.empty() && record.digest.back() == '\n') record.digest.pop_back();
    return record.digest.size() == 64 &&
           record.digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void checkModule(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw Error(messages::moduleMissing(path, systemReason(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Error(messages::moduleMissing(path, systemReason(errno)));
    if (!S_ISREG(st.st_mode)) throw Error(messages::moduleMissing(path, messages::notAFile));

    const std::string recordPath = path + moduleRecordSuffix;
    Recorded record;
    try {
        if (!parseRecord(readSmallFile(recordPath, 256, ""), record))
            throw Error(messages::moduleRecordUnreadable(recordPath));
    } catch (const Error&) {
        throw Error(messages::moduleMissing(path, messages::moduleRecordUnreadable(recordPath)));
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size != record.size)
        throw Error(messages::moduleMissing(path, messages::moduleWrongSize(size, record.size)));
    Sha256 digest;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(messages::moduleMissing(path, systemReason(errno)));
        if (n == 0) break;
        digest.add(buffer, static_cast<std::size_t>(n));
    }
    if (digest.hex() != record.digest) throw Error(messages::moduleMissing(path, messages::moduleAltered));
}

}  // namespace

Module::~Module() {
    // Kept to the end of the process: code of the module may still be on a
    // caller's stack or in a handler it registered.
}

std::shared_ptr<Module> Module::load(const std::string& fileName) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Module>> loaded;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = loaded.find(fileName);
    if (found != loaded.end()) return found->second;

    const std::string folder = programFolder();
    const std::size_t slash = folder.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string("..") : folder.substr(0, slash);
    const std::string path = prefix + "/" MENUTRAVE_MODULE_DIR "/" + fileName;
    checkModule(path);
    // A path with a slash: the dynamic loader searches nowhere else.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* said = ::dlerror();
        std::string reason = said != nullptr ? said : "";
        // The loader's text starts with the path the message names already.
        if (reason.compare(0, path.size() + 2, path + ": ") == 0) reason.erase(0, path.size() + 2);
        throw Error(messages::moduleMissing(path, reason));
    }
    std::shared_ptr<Module> module(new Module(handle, path));
    loaded.emplace(fileName, module);
    return module;
}

void* Module::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace menutrave
