// A library of this program's own, loaded only when a command first needs
// it, so that starting the programs does not pay for what it links.
#pragma once

#include <memory>
#include <string>

namespace menutrave {

// The file beside a module that the build writes: "<bytes> <sha256>\n".
inline constexpr const char* moduleRecordSuffix = ".sum";

class Module {
public:
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // fileName in the module folder beside the folder of the running program
    // (bin/ once installed, src/<program>/ in the build tree). Loaded once
    // per process and kept, only where its size and SHA-256 are those the
    // build recorded in fileName + moduleRecordSuffix beside it. Throws
    // Error, naming the file and the reason.
    static std::shared_ptr<Module> load(const std::string& fileName);

    // The address of a symbol, or nullptr.
    void* symbol(const char* name) const;

    const std::string& path() const { return path_; }

private:
    Module(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

}  // namespace menutrave
