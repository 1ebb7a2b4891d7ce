// Saving a file: the one module through which every export reaches the disk.
// Failures name the file (its absolute path) and the reason, in Italian; the
// plain DXF drawing keeps its own messages: "Cannot create file ..." with the
// system's reason, or "Stream write error".
//
// What a save guarantees:
// - A regular file is replaced whole or not at all where the replacement can
//   keep it what it was (one link, its owner, group, mode and attributes, a
//   folder that takes a new file): the new bytes go to a temporary file that
//   takes the name only once complete; an interrupted save leaves nothing.
// - Otherwise (hard links, an owner or group the new file cannot keep, a
//   sticky or read-only folder, no room for one more file) the file is
//   rewritten in place under an exclusive lock, with its new size reserved
//   before one old byte is touched; a second writer is refused.
// - Anything that is not a regular file (a pipe, a terminal, /dev/stdout) is
//   written as it is opened; a pipe nobody reads fails at once.
// - Links are followed by the system, with its protections.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace menutrave {

// Takes the next piece of a file's bytes; false when it could not be written.
using ByteSink = std::function<bool(const char* data, std::size_t size)>;
// Writes a whole file into the sink; false as soon as the sink refuses. It may
// be called twice in one save: a file rewritten in place is measured first,
// so that room for its new size is reserved.
using FileContent = std::function<bool(const ByteSink& sink)>;

// How a failed save speaks to the user.
enum class SaveMessages {
    italian,   // "Impossibile creare/scrivere il file "<path>": <reason>"
    plainDxf,  // "Cannot create file "<path>". <reason>", "Stream write error"
};

struct FileToSave {
    std::string path;
    FileContent content;
    SaveMessages style = SaveMessages::italian;
};

// Throws Error on failure; an existing file at path is replaced only once
// every byte is written.
void saveFile(const std::string& path, const FileContent& content,
              SaveMessages style = SaveMessages::italian);

// Several files of one command, all or nothing: no file is replaced unless
// every one of them could be written. Two entries that name one file are
// refused before anything is opened.
void saveFiles(const std::vector<FileToSave>& files);

}  // namespace menutrave
