// Reading UTF-8 one code point at a time: the strict form (no overlong
// sequences, no surrogates, nothing beyond U+10FFFF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace menutrave {

// The length of the valid sequence at the start of s, with its code point;
// 0 when there is none (s empty, a stray byte, a sequence cut short).
inline std::size_t utf8SequenceAt(std::string_view s, std::uint32_t& code) {
    if (s.empty()) return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t length;
    std::uint32_t least;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

inline bool validUtf8(std::string_view s) {
    for (std::size_t k = 0; k < s.size();) {
        std::uint32_t code = 0;
        const std::size_t length = utf8SequenceAt(s.substr(k), code);
        if (length == 0) return false;
        k += length;
    }
    return true;
}

}  // namespace menutrave
