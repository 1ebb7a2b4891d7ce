// Real folders for the saving tests: a temporary folder on the test's own
// disk, or a small tmpfs mounted for the test (only as root), in a mount
// namespace of the test process so that nothing stays mounted if it dies.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

namespace menutrave::testing {

// Bytes that tell one document from another: a header, then a counted pattern.
inline std::string documentBytes(char tag, std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t k = 0; bytes.size() < size; ++k) bytes += tag + std::to_string(k) + "\r\n";
    bytes.resize(size);
    return bytes;
}

// Why no tmpfs can be mounted for a test here; empty when one can.
inline const std::string& whyNoTmpfs() {
    static const std::string why = []() -> std::string {
        if (::geteuid() != 0) return "a tmpfs is mounted for this test only when it runs as root";
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        return "";
    }();
    return why;
}

class Scratch {
public:
    // A folder everyone may enter, in the test's temporary folder.
    Scratch() { make(); }
    // The same with a tmpfs of that many bytes and inodes on it, when one
    // can be mounted (see mounted()).
    Scratch(std::size_t bytes, std::size_t inodes) {
        make();
        if (path_.empty() || !whyNoTmpfs().empty()) return;
        const std::string options =
            "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0755";
        mounted_ = ::mount("menutrave-test", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        EXPECT_TRUE(mounted_) << "mount: " << std::strerror(errno);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        if (path_.empty()) return;
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
            ::rmdir(path_.c_str());
            return;
        }
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            if (fs::is_directory(entry.symlink_status(ec)))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::uint64_t usedBytes() const {
        struct statvfs vfs {};
        if (::statvfs(path_.c_str(), &vfs) != 0) return 0;
        return static_cast<std::uint64_t>(vfs.f_blocks - vfs.f_bfree) * vfs.f_frsize;
    }

    // Fills the free space with one file of that name.
    void fillSpace(const std::string& name) const {
        const int fd = ::open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    // Uses every free inode for empty files named prefix0, prefix1...
    void fillInodes(const std::string& prefix) const {
        for (int k = 0;; ++k) {
            const int fd = ::open((*this / (prefix + std::to_string(k))).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
                return;
            }
            ::close(fd);
        }
    }

private:
    void make() {
        std::string pattern = ::testing::TempDir() + "menutrave-save-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        char real[PATH_MAX];
        if (::realpath(pattern.c_str(), real) == nullptr) {
            ADD_FAILURE() << "realpath: " << std::strerror(errno);
            return;
        }
        path_ = real;
        ::chmod(path_.c_str(), 0755);
    }

    std::string path_;
    bool mounted_ = false;
};

}  // namespace menutrave::testing
