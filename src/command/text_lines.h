// Text read a line at a time, however the system that wrote it ended lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace menutrave {

// A spreadsheet or an editor on another system may lead with UTF-8's byte
// order mark; it is no part of the first line.
inline std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// Lines end at LF, a CR before it dropped; a CR elsewhere stays in the line
// for the reader to judge. Lines are counted from 1, as messages name them.
class TextLines {
public:
    explicit TextLines(std::string_view text) : rest_(text) {}

    bool next(std::string_view& line) {
        if (rest_.empty()) return false;
        ++number_;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
    std::size_t number() const { return number_; }

private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

}  // namespace menutrave
