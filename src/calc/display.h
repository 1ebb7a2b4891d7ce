// The error display's wording: a message that does not already end in
// punctuation (or anything up to the full stop's code) gets a full stop.
#pragma once

#include <string>
#include <string_view>

namespace menutrave {

// The error display's caption, the application's title.
inline constexpr const char* errorDisplayCaption = "calcolo digramma momento trave";

inline std::string displayedMessage(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) {
        return message + '.';
    }
    return message;
}

// A text that may quote what the user typed, a file held or a file's name, as
// it is shown: control characters (C0, DEL, C1) and invisible format
// characters (byte-order mark, zero-width and bidirectional marks, line and
// paragraph separators) are written as escapes, so that a terminal obeys
// none of them and the reader sees what made an input fail. Bytes below 0x80
// read \x1b, code points \u0085, and a byte that is not part of valid UTF-8
// \xff. Everything else, the backslash included, is left as it is.
std::string visibleText(std::string_view text);

// What an error display shows for a message: the full-stop rule on the
// message as it is, then its characters made visible.
inline std::string shownMessage(const std::string& message) { return visibleText(displayedMessage(message)); }

}  // namespace menutrave
