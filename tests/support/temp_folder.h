// A new folder under the test's temporary folder, removed with all it holds
// (read-only folders included) when the object goes.
#pragma once

#include <string>

namespace menutrave::testing {

class TempFolder {
public:
    // The folder's name starts with `prefix`; its path is resolved, without
    // symbolic links.
    explicit TempFolder(const std::string& prefix = "menutrave");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace menutrave::testing
