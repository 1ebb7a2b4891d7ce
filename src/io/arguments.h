// A program's command-line arguments as UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace menutrave {

// The arguments after the program's name. On Windows they come from the wide
// command line, since the narrow one holds only what the ANSI code page can
// spell; elsewhere they are argv's bytes as they are.
std::vector<std::string> utf8Arguments(int argc, char** argv);

}  // namespace menutrave
