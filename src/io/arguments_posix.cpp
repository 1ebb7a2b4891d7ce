/*
 * Copies argv from index 1 on, bytes unchanged; without arguments the list is empty.
 */
#include "io/arguments.h"

namespace menutrave {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

}  // namespace menutrave
