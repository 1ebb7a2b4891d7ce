#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "calc/error.h"
#include "io/module.h"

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
