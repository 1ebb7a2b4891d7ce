// Reading a small file whole: the saved inputs. Failures name the file as
// given, then the problem: the system's reason in the words a failed save
// uses, "non è un file" for anything but a regular file (a FIFO is refused
// without waiting for a writer, a terminal never becomes the controlling
// one), or the caller's text when the file is larger than it takes.
#pragma once

#include <cstddef>
#include <string>

namespace menutrave {

// The file's bytes, as they are. Throws Error on failure; tooLarge is the
// problem named when the file holds more than maximumSize bytes.
std::string readSmallFile(const std::string& path, std::size_t maximumSize, const std::string& tooLarge);

}  // namespace menutrave
