// Which file a path reaches, to find two entries of one save naming it.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "io/save_backend.h"

namespace menutrave::save_detail {

namespace {

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) return path;
    std::string whole = cwd.get();
    if (whole.back() != '/') whole += '/';
    return whole + path;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the kernel would create a file for path: the end of its links.
std::string endOfLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) return path;
        const std::string next(target, static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : folderOf(path) + "/" + next;
    }
    return path;
}

}  // namespace

FileIdentity fileIdentity(const std::string& path) {
    FileIdentity identity;
    identity.shownPath = absolute(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // A stream takes what it is given in turn; nothing there is replaced.
        if (S_ISREG(st.st_mode))
            identity.key = "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        return identity;
    }
    if (errno != ENOENT) return identity;  // the save says why
    const std::string where = endOfLinks(path);
    const std::string name = nameOf(where);
    if (name.empty() || name == "." || name == "..") return identity;
    std::unique_ptr<char, decltype(&std::free)> folder(::realpath(folderOf(where).c_str(), nullptr),
                                                       &std::free);
    if (folder) identity.key = "new " + std::string(folder.get()) + "/" + name;
    return identity;
}

}  // namespace menutrave::save_detail
