// Between reading and the system: what each platform provides.
#pragma once

#include <string>

namespace menutrave::read_detail {

// A descriptor open for reading the bytes as they are, or -1 with errno set.
int openForReading(const std::string& path);

// Once the descriptor is known to be a regular file: reads wait for their
// bytes. False with errno set when that cannot be arranged.
bool readBlocking(int fd);

// The system's description of an errno value.
std::string reasonOf(int error);

}  // namespace menutrave::read_detail
