// Whole files as byte strings.
#pragma once

#include <sys/types.h>
#include <string>

namespace menutrave::testing {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

bool fileExists(const std::string& path);

// Creates or replaces the file, then gives it `mode`.
void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);

}  // namespace menutrave::testing
