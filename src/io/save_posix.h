// The POSIX way of saving, with the choices a test may make.
#pragma once

#include <string>
#include <vector>

#include "io/save.h"

namespace menutrave::save_detail {

struct PosixSaveOptions {
    // An unnamed temporary file (O_TMPFILE) where the file system has one;
    // false: always a named one, as on file systems without it.
    bool unnamedTemporary = true;
    // Where the copies of files rewritten in place and their journals go
    // when not beside the file; empty: the user's cache folder.
    std::string cacheFolder;
};

void saveFilesPosix(const std::vector<FileToSave>& files, const PosixSaveOptions& options);

// recoverInterruptedSaves() with the journals of the given cache folder.
std::vector<std::string> recoverInterruptedSavesIn(const std::string& cacheFolder);

}  // namespace menutrave::save_detail
