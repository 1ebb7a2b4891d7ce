/*
 * Walks the text once from left to right, taking whatever sequence utf8SequenceAt finds at the
 * current offset and either copying its bytes unchanged or appending an escape in their place.
 */
#include "calc/display.h"

#include <cstdint>

#include "calc/utf8.h"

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
    // Four digits are enough because the largest code that invisible accepts is 0xFEFF; a code
    // above 0xFFFF would lose its upper digits here.
    for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(code >> shift) & 15];
}

}  // namespace

std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t k = 0;
    while (k < text.size()) {
        std::uint32_t code = 0;
        const std::size_t length = utf8SequenceAt(text.substr(k), code);
        // A byte that starts no sequence is escaped alone and the scan resumes at the next byte,
        // so the loop always advances.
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
