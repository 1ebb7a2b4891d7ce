/*
 * Makes a uniquely named folder and removes its whole tree at destruction. An empty path means
 * there is nothing to remove. Neither walk follows symbolic links, so what they point to outside
 * the folder is left alone.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <cstdio>

namespace menutrave::testing {

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    char real[PATH_MAX];
    if (::realpath(pattern.c_str(), real) != nullptr) path_ = real;
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    // Folders first made writable again, then everything removed.
    ::nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int type, FTW*) {
            if (type == FTW_D) ::chmod(p, 0700);
            return 0;
        },
        16, FTW_PHYS);
    ::nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, FTW*) {
            // FTW_DEPTH reports a folder after its contents, when it is empty and can be removed.
            std::remove(p);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace menutrave::testing
