// Saving a file: the one module through which every export reaches the disk.
// Failures name the file (its absolute path) and the reason, in Italian; the
// plain DXF drawing keeps its own messages: "Cannot create file ..." with the
// system's reason, or "Stream write error".
//
// What a save guarantees:
// - A regular file is replaced whole or not at all where the replacement can
//   keep it what it was (one link, its owner, group, mode, attributes and
//   chattr flags, a folder that takes a new file): the new bytes go to a
//   temporary file that takes the name only once complete; an interrupted
//   save leaves nothing. A link to a missing file gets its file the same way,
//   made only when complete.
// - Otherwise (hard links, an owner or group the new file cannot keep, a
//   sticky or read-only folder, no room for one more file) the file is
//   rewritten in place under an exclusive lock, with its new size reserved
//   and its earlier bytes copied (beside it, else in the user's cache) before
//   one old byte is touched; a second writer is refused. Until the new bytes
//   are whole and on disk, terminating signals wait and a failure (a full
//   disk, a file-size limit) puts the earlier bytes back; after a crash or
//   SIGKILL the next start of either program, or the next save into that
//   folder, does, if the file is still as the dead writer left it. Where no copy can be kept anywhere the
//   save is refused.
// - Anything that is not a regular file (a pipe, a terminal, /dev/stdout) is
//   written as it is opened; a pipe nobody reads fails at once.
// - Links are followed by the system, with its protections.
// - Named temporary files carry the program's mark and the writer's process
//   id; a save removes those of dead writers from the folder it saves into.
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

// Puts back the earlier bytes of files whose rewrite in place was cut short
// by the death of its process, where the file is still as that process left
// it; called once as a program starts. Never fails. Returns what the user is
// to be told, once: a file changed since keeps its bytes and the copy of its
// earlier ones stays where the notice says; a journal this program did not
// write is set aside.
std::vector<std::string> recoverInterruptedSaves();

}  // namespace menutrave
