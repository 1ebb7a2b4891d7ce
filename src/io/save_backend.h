// Between the saving interface and the system's own way of saving: what every
// platform shares (the failure messages) and what each one provides.
#pragma once

#include <string>
#include <vector>

#include "io/save.h"

namespace menutrave::save_detail {

// The system's description of a failure as the message shows it: trailing
// blanks, control characters and full stops removed.
std::string trimmedReason(std::string description);

// "Cannot create file "<path>". <reason>"; path is already absolute.
[[noreturn]] void cannotCreate(const std::string& absolutePath, const std::string& description);

[[noreturn]] void streamWriteError();

// The platform's saving of the files of one command, all or nothing.
void saveFilesNative(const std::vector<FileToSave>& files);

}  // namespace menutrave::save_detail
