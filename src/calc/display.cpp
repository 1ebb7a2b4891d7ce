#include "calc/display.h"

#include <cstdint>

namespace menutrave {

namespace {

bool invisible(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x2064) || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

constexpr char hexDigits[] = "0123456789abcdef";

void escapeByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 15];
}

void escapeCode(std::string& out, std::uint32_t code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(code >> shift) & 15];
}

// The length of the valid UTF-8 sequence at the start of s and its code
// point; 0 when it is not one (overlong, a surrogate, beyond U+10FFFF, cut).
std::size_t decode(std::string_view s, std::uint32_t& code) {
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

}  // namespace

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t k = 0;
    while (k < text.size()) {
        std::uint32_t code = 0;
        const std::size_t length = decode(text.substr(k), code);
        if (length == 0 || (length == 1 && invisible(code))) {
            escapeByte(out, static_cast<unsigned char>(text[k]));
            ++k;
            continue;
        }
        if (invisible(code)) {
            escapeCode(out, code);
        } else {
            out.append(text, k, length);
        }
        k += length;
    }
    return out;
}

}  // namespace menutrave
