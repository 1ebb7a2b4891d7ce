#include "calc/separator.h"

#include <cstring>
#include <string_view>

namespace menutrave {

char separatorFromDecimalPoint(const char* decimalPoint) {
    if (decimalPoint == nullptr || std::strlen(decimalPoint) != 1) return '.';
    const unsigned char c = static_cast<unsigned char>(decimalPoint[0]);
    // Typed texts reach the parser as UTF-8: a byte above ASCII would never
    // match what the user types.
    return c < 0x80 ? static_cast<char>(c) : '.';
}

bool acceptedSeparator(char c) {
    // Spelled out: std::ispunct follows the locale.
    constexpr std::string_view accepted = "!#$%&()*,./:<=>?@[]^_`{|}~";
    return c != '\0' && accepted.find(c) != std::string_view::npos;
}

}  // namespace menutrave
