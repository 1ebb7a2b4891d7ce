// Saving a file: the one module through which every export reaches the disk.
// Failures carry the messages of the DXF export: "Cannot create file ..."
// with the absolute path and the system's reason, or "Stream write error".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace menutrave {

// Takes the next piece of a file's bytes; false when it could not be written.
using ByteSink = std::function<bool(const char* data, std::size_t size)>;
// Writes a whole file into the sink; false as soon as the sink refuses.
using FileContent = std::function<bool(const ByteSink& sink)>;

struct FileToSave {
    std::string path;
    FileContent content;
};

// Throws Error on failure; an existing file at path is replaced only once
// every byte is written.
void saveFile(const std::string& path, const FileContent& content);

// Several files of one command.
void saveFiles(const std::vector<FileToSave>& files);

}  // namespace menutrave
