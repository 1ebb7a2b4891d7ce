// The page has no file system: its exports go through the browser, a part of
// the document at a time, never to a path, and nothing is read from one.
#include "calc/error.h"
#include "io/read.h"
#include "io/save.h"

namespace menutrave {

void saveFile(const std::string& path, const FileContent&, SaveMessages style) {
    if (style == SaveMessages::plainDxf)
        throw Error(messages::cannotCreateFile(path, "Operation not supported"));
    throw Error(messages::cannotCreateFileItalian(path, messages::reason::notSupported));
}

void saveFiles(const std::vector<FileToSave>& files) {
    for (const FileToSave& file : files) saveFile(file.path, file.content, file.style);
}

std::vector<std::string> recoverInterruptedSaves() { return {}; }

std::string readSmallFile(const std::string& path, std::size_t, const std::string&) {
    throw Error(messages::fileProblem(path, messages::reason::notSupported));
}

}  // namespace menutrave
