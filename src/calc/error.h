// Failures of the calculation and of the file writer: each carries the exact
// text the user is shown (before the error display's full-stop rule).
#pragma once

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
inline std::string moduleMissing(const std::string& path, const std::string& reason) {
    return "Impossibile caricare il modulo della relazione di calcolo \"" + path + "\": " + reason;
}
inline const char* const outOfMemory = "Out of memory";
}  // namespace messages

}  // namespace menutrave
