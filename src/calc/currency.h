// Decimal text forms: every number read from or written as text passes
// through `Currency`, a count of ten-thousandths. None of this depends on the
// C library's locale; only the separator argument decides.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/extended.h"

namespace menutrave {

struct Currency {
    std::int64_t count = 0;  // value = count / 10000
    friend bool operator==(Currency a, Currency b) { return a.count == b.count; }
    friend bool operator!=(Currency a, Currency b) { return a.count != b.count; }
};

// Reads blanks, an optional sign, digits with at most one separator among
// them, an optional exponent, blanks. Decimals past the fourth round to the
// nearest count, an exact half to the even one, the sign applied first. The
// exponent takes digits only until it reaches 500; one more is an error.
// Results are counts of ten-thousandths; a failure names the text exactly
// as given:
//
//   ParseCurrency("4,6", ',')                    -> 46000
//   ParseCurrency("  -7,25  ", ',')              -> -72500
//   ParseCurrency("+,5", ',')                    -> 5000
//   ParseCurrency(",", ',')                      -> 0
//   ParseCurrency("12,3456789", ',')             -> 123457
//   ParseCurrency("1,23455", ',')                -> 12346   exact half, to even
//   ParseCurrency("1,23445", ',')                -> 12344   exact half, to even
//   ParseCurrency("-0,00015", ',')               -> -2      symmetric about zero
//   ParseCurrency("0,00005", ',')                -> 0
//   ParseCurrency("1,5e-2", ',')                 -> 150
//   ParseCurrency("1E", ',')                     -> 10000   no exponent digits: 0
//   ParseCurrency("0E500", ',')                  -> 0       the exponent ends at 500
//   ParseCurrency("922337203685477,5807", ',')   -> 9223372036854775807
//   ParseCurrency("-922337203685477,5808", ',')  -> -9223372036854775808
//   ParseCurrency("4.6", '.')                    -> 46000
//   ParseCurrency("4.6", ',')     -> Error "'4.6' is not a valid floating point value"
//   ParseCurrency(" 1 000", ',')  -> Error "' 1 000' is not a valid floating point value"
//   ParseCurrency("- 5", ',')     -> Error "'- 5' is not a valid floating point value"
//   ParseCurrency("", ',')        -> Error "'' is not a valid floating point value"
//   ParseCurrency("0E5000", ',')  -> Error "'0E5000' is not a valid floating point value"
//   ParseCurrency("922337203685477,5808", ',')
//                                 -> Error "'922337203685477,5808' is not a valid floating point value"
Currency ParseCurrency(std::string_view text, char separator);

// The same reading; `rounded` tells whether the text names a value that is
// no whole count of ten-thousandths, so that the reading rounded it:
//
//   "0,00016" -> 2, rounded      "0,0002" -> 2, not rounded
//   "0,00010000" -> 1, not rounded (the zeros past the fourth decimal)
//   "1,6e-4" -> 2, rounded       "0,00005" -> 0, rounded
Currency ParseCurrency(std::string_view text, char separator, bool& rounded);

// Plain decimals: no "+", exponent, grouping or trailing zero.
//
//   CurrencyText(Currency{0}, ',')                     -> "0"
//   CurrencyText(Currency{46000}, ',')                 -> "4,6"
//   CurrencyText(Currency{-373100}, '.')               -> "-37.31"
//   CurrencyText(Currency{100}, ',')                   -> "0,01"
//   CurrencyText(Currency{4590000}, ',')               -> "459"
//   CurrencyText(Currency{-9223372036854775807 - 1}, ',')
//                                                      -> "-922337203685477,5808"
std::string CurrencyText(Currency value, char separator);

namespace detail {
// p rounded to an integer, ties to even, when that lies within the Currency
// range, which is the 64-bit range.
inline bool roundIntoCurrency(Ext p, std::int64_t& count) { return p.roundToInt64(count); }
[[noreturn]] void throwInvalidOperation();
[[noreturn]] void throwNotWhole(Ext v);
}  // namespace detail

// Whether CurrencyFromReal(v) succeeds.
//
//   fitsCurrency(Ext(922337203685477.5))  -> true
//   fitsCurrency(Ext(1e15))               -> false
inline bool fitsCurrency(Ext v) {
    std::int64_t count;
    return detail::roundIntoCurrency(v * Ext(10000), count);
}

// A first test for hot loops that skips the extended product: every double
// this small fits (its count stays below 9e18 < 2^63 whatever the rounding),
// so true is final; false says nothing and fitsCurrency decides.
//
//   surelyFitsCurrency(899999999999999.9)  -> true
//   surelyFitsCurrency(9e14)               -> false (yet fitsCurrency is true)
inline bool surelyFitsCurrency(double v) { return v > -9e14 && v < 9e14; }

// v times 10000 rounded to the nearest count, an exact half to the even one.
// The rounding acts on the double's exact value, which is seldom the half
// its shortest decimal form suggests:
//
//   CurrencyFromReal(Ext(0.5))      -> 5000
//   CurrencyFromReal(Ext(-0.0))     -> 0
//   CurrencyFromReal(Ext(0.03125))  -> 312   exact half, to even
//   CurrencyFromReal(Ext(0.09375))  -> 938   exact half, to even
//   CurrencyFromReal(Ext(0.00005))  -> 1     the double lies just above
//   CurrencyFromReal(Ext(0.00015))  -> 1     the double lies just below
//   CurrencyFromReal(Ext(1e15))     -> Error "Invalid floating point operation"
//
// Throws Error("Invalid floating point operation") when v is not finite or
// its count leaves the Currency range. Inline: it runs for every number of
// the DXF document.
inline Currency CurrencyFromReal(Ext v) {
    std::int64_t count;
    if (!detail::roundIntoCurrency(v * Ext(10000), count)) detail::throwInvalidOperation();
    return Currency{count};
}

// CurrencyFromReal(Ext(v)) for a double of moderate size, in integers:
// 10000 is 625 * 2^4 and 625 has 10 significant bits, so v * 10000 has at
// most 63 and the extended product is exact; what is left is its rounding
// to a whole count. False, with nothing set, where v is not below 9e14 in
// magnitude or not a normal number: CurrencyFromReal decides there.
inline bool currencyCountOfDouble(double v, std::int64_t& count) {
    if (!surelyFitsCurrency(v)) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    if (field == 0) {
        if ((bits << 1) != 0) return false;  // subnormal
        count = 0;
        return true;
    }
    // |v| * 10000 = product * 2^-shift, product < 2^63.
    const std::uint64_t product = ((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52)) * 625;
    const int shift = 1075 - 4 - field;
    std::uint64_t magnitude;
    if (shift <= 0) {
        magnitude = product << -shift;  // below 9e18: no bit is lost
    } else if (shift >= 64) {
        magnitude = 0;  // below a half
    } else {
        const std::uint64_t whole = product >> shift;
        const std::uint64_t rest = product & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        magnitude = whole + ((rest > half || (rest == half && (whole & 1u) != 0)) ? 1u : 0u);
    }
    count = (bits >> 63) != 0 ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// CurrencyText(CurrencyFromReal(v), separator): never an exponent, never "-0".
//
//   RealText(Ext(-37.31), ',')             -> "-37,31"
//   RealText(Ext(12.34567), ',')           -> "12,3457"
//   RealText(Ext(0.0001), ',')             -> "0,0001"
//   RealText(Ext(-0.00004), ',')           -> "0"
//   RealText(Ext(-0.00005), ',')           -> "-0,0001"
//   RealText(Ext(922337203685477.5), '.')  -> "922337203685477.5"
//   RealText(Ext(1e15), '.')               -> Error "Invalid floating point operation"
std::string RealText(Ext v, char separator);

//   IntegerText(0)            -> "0"
//   IntegerText(459)          -> "459"
//   IntegerText(-2147483648)  -> "-2147483648"
std::string IntegerText(std::int32_t value);

// Blanks before only, an optional sign, then decimal digits within 32 bits
// or a hexadecimal number ("$", "x", "X", "0x" or "0X" and at most eight
// significant digits, its 32 bits taken as signed). Every failure names the
// text exactly as given:
//
//   ParseInteger("   42")        -> 42
//   ParseInteger("0012")         -> 12
//   ParseInteger("-0")           -> 0
//   ParseInteger("$1F")          -> 31
//   ParseInteger("0x1f")         -> 31
//   ParseInteger("-$10")         -> -16
//   ParseInteger("$FFFFFFFF")    -> -1
//   ParseInteger("-$80000000")   -> -2147483648
//   ParseInteger("-2147483648")  -> -2147483648
//   ParseInteger("2147483648")   -> Error "'2147483648' is not a valid integer value"
//   ParseInteger("42 ")          -> Error "'42 ' is not a valid integer value"
//   ParseInteger("1,0")          -> Error "'1,0' is not a valid integer value"
//   ParseInteger("0x")           -> Error "'0x' is not a valid integer value"
std::int32_t ParseInteger(std::string_view text);

//   WholeThroughText(Ext(2.9999))             -> 2
//   WholeThroughText(Ext(-2.7))               -> -2
//   WholeThroughText(Ext(-0.7))               -> 0
//   WholeThroughText(Ext(2147483647.99))      -> 2147483647
//   WholeThroughText(Ext(-2147483648.5))      -> -2147483648
//   WholeThroughText(Ext(2147483648.0))       -> Error "'2147483648' is not a valid integer value"
//   WholeThroughText(Ext(-3000000000.9))      -> Error "'-3000000000' is not a valid integer value"
//   WholeThroughText(Ext(922337203685477.9))  -> Error "'922337203685477' is not a valid integer value"
//   WholeThroughText(Ext(922337203685478.0))  -> Error "Invalid floating point operation"
//
// Truncation toward zero, with exactly the failures of going through the
// Currency text and back: "Invalid floating point operation" beyond the
// Currency range, the integer message beyond 32 bits. Inline: it runs for
// every pixel.
inline std::int32_t WholeThroughText(Ext v) {
    std::int64_t t;
    if (!v.truncToInt64(t) || t < INT32_MIN || t > INT32_MAX) detail::throwNotWhole(v);
    return static_cast<std::int32_t>(t);
}

// The count divided by 10000 in extended, stored: the double nearest the
// value.
//
//   currencyToDouble(Currency{46000})  -> 4.6
//   currencyToDouble(Currency{1})      -> 0.0001
double currencyToDouble(Currency value);

// The longest CurrencyText: "-922337203685477.5808".
constexpr std::size_t longestCurrencyText = 21;

// Writes CurrencyText into buf (at least 24 bytes), returns the length.
//
//   writeCurrencyText(Currency{-373100}, '.', buf)  -> 6, buf holding "-37.31"
// For hot paths that must not allocate.
std::size_t writeCurrencyText(Currency value, char separator, char* buf);

}  // namespace menutrave
