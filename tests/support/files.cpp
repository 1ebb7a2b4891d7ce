#include "support/files.h"

#include <sys/stat.h>
#include <fstream>
#include <sstream>

namespace menutrave::testing {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    ::chmod(path.c_str(), mode);
}

}  // namespace menutrave::testing
