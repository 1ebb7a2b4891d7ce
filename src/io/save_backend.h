// Between the saving interface and the system's own way of saving: what every
// platform shares (the failure messages) and what each one provides.
#pragma once

#include <string>
#include <vector>

#include "io/save.h"

namespace menutrave::save_detail {

// The reason of a failed system call (an errno value) in Italian; the
// system's description, trimmed, for one without words of its own.
std::string errnoReason(int error, const std::string& description);

// The file cannot be created or opened. path is already absolute;
// description is the system's text, reason the Italian one.
// Plain DXF: "Cannot create file "<path>". <description>".
[[noreturn]] void cannotCreate(const FileToSave& file, const std::string& absolutePath,
                               const std::string& description, const std::string& reason);

// Writing the file failed; reason is empty when the system reported nothing
// (the content itself could not be made). Plain DXF: "Stream write error".
[[noreturn]] void cannotWrite(const FileToSave& file, const std::string& absolutePath,
                              const std::string& reason);

// What one file is, to find two entries naming it: equal keys for paths
// that reach one file, an empty key when nothing would be replaced there (a
// stream) or the path says too little to tell; shownPath is the absolute
// path the messages name.
struct FileIdentity {
    std::string key;
    std::string shownPath;
};
FileIdentity fileIdentity(const std::string& path);

// The platform's saving of the files of one command, all or nothing.
void saveFilesNative(const std::vector<FileToSave>& files);

}  // namespace menutrave::save_detail
