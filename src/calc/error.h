// Failures of the calculation and of the file writer: each carries the exact
// text the user is shown (before the error display's full-stop rule).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace menutrave {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole text: a typed text quoted in it may hold a NUL, where what()
    // would stop.
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

namespace messages {
inline std::string invalidFloat(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}
inline std::string invalidInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}
inline const char* const invalidOperation = "Invalid floating point operation";
inline std::string propertyOutOfRange(const std::string& className) {
    return className + " property out of range";
}
inline std::string cannotCreateFile(const std::string& path, const std::string& reason) {
    return "Cannot create file \"" + path + "\". " + reason;
}
inline const char* const streamWriteError = "Stream write error";
// The page's download, where the browser has no save picker, holds the whole
// file in memory: above `limitBytes` it is refused. The limit is said in MB of
// 10^6 bytes, as file managers count them, with a decimal comma.
inline std::string downloadTooLarge(std::int64_t limitBytes) {
    std::string megabytes = std::to_string(limitBytes / 1000000);
    if (const std::int64_t rest = limitBytes % 1000000; rest != 0) {
        std::string fraction = std::to_string(rest);
        fraction.insert(0, 6 - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1);
        megabytes += "," + fraction;
    }
    return "Il disegno supera " + megabytes +
           " MB, il massimo che la pagina sa scaricare in questo browser: per un disegno più grande "
           "usare il comando menutrave-calc --dxf FILE con gli stessi dati";
}
}  // namespace messages

}  // namespace menutrave
