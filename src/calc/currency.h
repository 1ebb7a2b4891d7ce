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
// Whether p rounded to an integer, ties to even, lies within the Currency
// range: rint(p) <= 2^63 - 1 exactly when p < 2^63 - 0.5 (the tie goes to the
// even 2^63), and below -2^63 there is no tie to worry about. False for NaN.
inline bool roundsIntoCurrency(long double p) { return p >= -0x1p63L && p < 0x1p63L - 0.5L; }
[[noreturn]] void throwInvalidOperation();
[[noreturn]] void throwNotWhole(long double v);
}  // namespace detail

// Whether CurrencyFromReal(v) succeeds.
inline bool FitsCurrency(Ext v) { return detail::roundsIntoCurrency((v * Ext(10000)).value()); }

// Throws Error("Invalid floating point operation") when v is not finite or
// its count leaves the Currency range. Inline: it runs for every number of
// the DXF document.
inline Currency CurrencyFromReal(Ext v) {
    const long double p = (v * Ext(10000)).value();
    if (!detail::roundsIntoCurrency(p)) detail::throwInvalidOperation();
    return Currency{__builtin_llrintl(p)};  // the FPU rounds to nearest, ties to even
}

std::string RealText(Ext v, char separator);

std::string IntegerText(std::int32_t value);

// Throws Error("'<text>' is not a valid integer value").
std::int32_t ParseInteger(std::string_view text);

// Truncation toward zero, with exactly the failures of going through the
// Currency text and back: "Invalid floating point operation" beyond the
// Currency range, the integer message beyond 32 bits. Inline: it runs for
// every pixel, and passing an extended value through memory is costly.
inline std::int32_t WholeThroughText(Ext v) {
    const long double x = v.value();
    // Truncation without switching the FPU's rounding mode: round to
    // nearest, then step back toward zero if that went past x. A value the
    // FPU cannot round into 64 bits (NaN, infinities, |x| >= 2^63) gives the
    // lowest 64-bit integer, which the range test below turns away too.
    std::int64_t t = __builtin_llrintl(x);
    if (x >= 0) {
        if (static_cast<long double>(t) > x) --t;
    } else if (static_cast<long double>(t) < x) {
        ++t;
    }
    if (t < INT32_MIN || t > INT32_MAX) detail::throwNotWhole(x);
    return static_cast<std::int32_t>(t);
}

// The count divided by 10000 in extended, stored.
double CurrencyToDouble(Currency value);

// Writes CurrencyText into buf (at least 24 bytes), returns the length.
// For hot paths that must not allocate.
std::size_t WriteCurrencyText(Currency value, char separator, char* buf);

}  // namespace menutrave
