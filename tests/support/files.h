// Whole files as byte strings.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <set>
#include <string>

namespace menutrave::testing {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

bool fileExists(const std::string& path);

// Creates or replaces the file, then gives it `mode`.
void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);

// The names in the folder, without "." and "..".
std::set<std::string> namesIn(const std::string& folder);

// lstat's answer; a test failure when there is none.
struct stat statOf(const std::string& path);

// What the shell command writes on its standard output.
std::string commandOutput(const std::string& command);

}  // namespace menutrave::testing
