// The command as a user without privileges can start it: the build may sit
// where only its owner gets in (a home folder of mode 0700), so a copy goes
// to a folder open to everyone, removed when the tests end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace menutrave::testing {

class ReachableCopy {
public:
    explicit ReachableCopy(const std::string& built) {
        std::string folder = ::testing::TempDir() + "menutrave-bin-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr || ::chmod(folder.c_str(), 0755) != 0) return;
        folder_ = folder;
        const std::string copy = folder + "/menutrave-calc";
        std::ostringstream bytes;
        bytes << std::ifstream(built, std::ios::binary).rdbuf();
        {
            std::ofstream out(copy, std::ios::binary);
            out << bytes.str();
            if (!out.flush() || bytes.str().empty()) return;
        }
        if (::chmod(copy.c_str(), 0755) == 0) path_ = copy;
    }
    ReachableCopy(const ReachableCopy&) = delete;
    ReachableCopy& operator=(const ReachableCopy&) = delete;
    ~ReachableCopy() {
        if (!path_.empty()) ::unlink(path_.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string folder_, path_;
};

// The built command where every user can start it (the build itself when no
// copy could be made).
inline const std::string& reachableBinary(const std::string& built) {
    static const ReachableCopy copy(built);
    static const std::string fallback = built;
    return copy.path().empty() ? fallback : copy.path();
}

}  // namespace menutrave::testing
