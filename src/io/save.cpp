#include "io/save.h"

#include "calc/error.h"
#include "io/save_backend.h"

namespace menutrave {

namespace save_detail {

std::string trimmedReason(std::string description) {
    while (!description.empty()) {
        const unsigned char c = static_cast<unsigned char>(description.back());
        if (c > ' ' && c != '.' && c != 127) break;
        description.pop_back();
    }
    return description;
}

void cannotCreate(const std::string& absolutePath, const std::string& description) {
    throw Error(messages::cannotCreateFile(absolutePath, trimmedReason(description)));
}

void streamWriteError() { throw Error(messages::streamWriteError); }

}  // namespace save_detail

void saveFile(const std::string& path, const FileContent& content) {
    save_detail::saveFilesNative({FileToSave{path, content}});
}

void saveFiles(const std::vector<FileToSave>& files) {
    if (!files.empty()) save_detail::saveFilesNative(files);
}

}  // namespace menutrave
