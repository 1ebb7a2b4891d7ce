// Decimal text forms: every number read from or written as text passes
// through `Currency`, a count of ten-thousandths. None of this depends on the
// C library's locale; only the separator argument decides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/extended.h"

namespace menutrave {

struct Currency {
    std::int64_t count = 0;  // value = count / 10000
    friend bool operator==(Currency a, Currency b) { return a.count == b.count; }
    friend bool operator!=(Currency a, Currency b) { return a.count != b.count; }
};

// Throws Error("'<text>' is not a valid floating point value").
Currency ParseCurrency(std::string_view text, char separator);

std::string CurrencyText(Currency value, char separator);

namespace detail {
// p rounded to an integer, ties to even, when that lies within the Currency
// range, which is the 64-bit range.
inline bool roundIntoCurrency(Ext p, std::int64_t& count) { return p.roundToInt64(count); }
[[noreturn]] void throwInvalidOperation();
[[noreturn]] void throwNotWhole(Ext v);
}  // namespace detail

// Whether CurrencyFromReal(v) succeeds.
inline bool FitsCurrency(Ext v) {
    std::int64_t count;
    return detail::roundIntoCurrency(v * Ext(10000), count);
}

// Throws Error("Invalid floating point operation") when v is not finite or
// its count leaves the Currency range. Inline: it runs for every number of
// the DXF document.
inline Currency CurrencyFromReal(Ext v) {
    std::int64_t count;
    if (!detail::roundIntoCurrency(v * Ext(10000), count)) detail::throwInvalidOperation();
    return Currency{count};
}

std::string RealText(Ext v, char separator);

std::string IntegerText(std::int32_t value);

// Throws Error("'<text>' is not a valid integer value").
std::int32_t ParseInteger(std::string_view text);

// Truncation toward zero, with exactly the failures of going through the
// Currency text and back: "Invalid floating point operation" beyond the
// Currency range, the integer message beyond 32 bits. Inline: it runs for
// every pixel.
inline std::int32_t WholeThroughText(Ext v) {
    std::int64_t t;
    if (!v.truncToInt64(t) || t < INT32_MIN || t > INT32_MAX) detail::throwNotWhole(v);
    return static_cast<std::int32_t>(t);
}

// The count divided by 10000 in extended, stored.
double CurrencyToDouble(Currency value);

// Writes CurrencyText into buf (at least 24 bytes), returns the length.
// For hot paths that must not allocate.
std::size_t WriteCurrencyText(Currency value, char separator, char* buf);

}  // namespace menutrave
