// The words that start the batch command from a test: in a cross build the
// emulator comes first, as the build names it.
#pragma once

#include <string>
#include <vector>

namespace menutrave::testing {

inline std::vector<std::string> calcCommand() {
    std::vector<std::string> words;
    const std::string launcher = MENUTRAVE_CALC_LAUNCHER;
    std::size_t start = 0;
    while (start < launcher.size()) {
        std::size_t end = launcher.find('|', start);
        if (end == std::string::npos) end = launcher.size();
        if (end > start) words.push_back(launcher.substr(start, end - start));
        start = end + 1;
    }
    words.push_back(MENUTRAVE_CALC_BINARY);
    return words;
}

// True when an emulator runs the command: its own memory is not the command's.
inline bool calcEmulated() { return calcCommand().size() > 1; }

}  // namespace menutrave::testing
