// The error display's wording: a message that does not already end in
// punctuation (or anything up to the full stop's code) gets a full stop.
#pragma once

#include <string>

namespace menutrave {

inline std::string displayedMessage(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) {
        return message + '.';
    }
    return message;
}

}  // namespace menutrave
