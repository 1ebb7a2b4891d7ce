// What the batch command needs of the operating system: its arguments as
// UTF-8, the user's decimal separator, and standard streams that carry bytes
// as written.
#pragma once

#include <string>
#include <vector>

namespace menutrave::cli {

// Called once, first: sets up the locale and the standard streams.
void startUp();

// The arguments after the program's name, as UTF-8 texts.
std::vector<std::string> arguments(int argc, char** argv);

// As the window reads it: one character, else a full stop.
char localeSeparator();

}  // namespace menutrave::cli
