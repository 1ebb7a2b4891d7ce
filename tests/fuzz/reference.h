// Exact references for the decimal text forms, written without the product's
// code: the grammar is read here again, values are kept as decimal digit
// strings or as 128-bit integers, and every rounding is done by hand.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace fuzzref {

__extension__ typedef unsigned __int128 U128;

inline bool digit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------
// Reading a decimal text.

struct DecimalForm {
    bool negative = false;
    std::string digits;         // integer and fraction digits together, as typed
    std::int64_t fraction = 0;  // F
    std::int64_t exponent = 0;  // E
};

// The text's form, or nothing when it does not follow the grammar.
inline std::optional<DecimalForm> readForm(std::string_view s, char separator) {
    DecimalForm f;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) f.negative = s[i++] == '-';
    bool any = false;
    while (i < n && digit(s[i])) {
        f.digits += s[i++];
        any = true;
    }
    if (i < n && s[i] == separator) {
        ++i;
        any = true;
        while (i < n && digit(s[i])) {
            f.digits += s[i++];
            ++f.fraction;
        }
    }
    if (!any) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
        std::int64_t e = 0;
        for (; i < n && digit(s[i]); ++i) {
            if (e >= 500) return std::nullopt;  // a digit after the exponent ended
            e = e * 10 + (s[i] - '0');
        }
        f.exponent = minus ? -e : e;
    }
    while (i < n && s[i] == ' ') ++i;
    if (i != n) return std::nullopt;
    return f;
}

inline std::string stripZeros(const std::string& d) {
    std::size_t i = 0;
    while (i < d.size() && d[i] == '0') ++i;
    return d.substr(i);
}

// Compares two digit strings without leading zeros.
inline int compareDigits(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

inline void incrementDigits(std::string& d) {
    std::size_t i = d.size();
    while (i > 0) {
        if (d[i - 1] != '9') {
            ++d[i - 1];
            return;
        }
        d[i - 1] = '0';
        --i;
    }
    d.insert(d.begin(), '1');
}

// |count| of a form: N * 10^k rounded half to even, as digits without
// leading zeros ("" for zero).
inline std::string roundedMagnitude(const DecimalForm& f) {
    const std::string N = stripZeros(f.digits);
    const std::int64_t k = f.exponent - f.fraction + 4;
    if (N.empty()) return "";
    if (k >= 0) return N + std::string(static_cast<std::size_t>(k), '0');
    const std::size_t j = static_cast<std::size_t>(-k);
    std::string whole, rest;
    if (N.size() <= j) {
        rest = std::string(j - N.size(), '0') + N;
    } else {
        whole = N.substr(0, N.size() - j);
        rest = N.substr(N.size() - j);
    }
    const std::string half = "5" + std::string(j - 1, '0');
    const int c = rest.compare(half);  // same length: lexicographic is numeric
    const bool odd = !whole.empty() && ((whole.back() - '0') & 1);
    if (c > 0 || (c == 0 && odd)) {
        if (whole.empty()) whole = "0";
        incrementDigits(whole);
    }
    return stripZeros(whole);
}

inline const std::string maxPositive = "9223372036854775807";
inline const std::string maxNegative = "9223372036854775808";
inline const std::string twoTo64 = "18446744073709551616";

// The count for a magnitude and sign, or nothing when out of range.
inline std::optional<std::int64_t> countOf(const std::string& magnitude, bool negative) {
    if (magnitude.empty()) return 0;
    if (compareDigits(magnitude, negative ? maxNegative : maxPositive) > 0) return std::nullopt;
    std::uint64_t m = 0;
    for (char c : magnitude) m = m * 10 + static_cast<unsigned>(c - '0');
    if (!negative) return static_cast<std::int64_t>(m);
    if (m == (std::uint64_t{1} << 63)) return INT64_MIN;
    return -static_cast<std::int64_t>(m);
}

// Inside these bounds the decimal rule is exact.
inline bool exactRuleHolds(const DecimalForm& f) {
    const std::int64_t k = f.exponent - f.fraction + 4;
    return compareDigits(stripZeros(f.digits), twoTo64) < 0 && k >= -27 && k <= 27;
}

// ---------------------------------------------------------------------------
// Writing a count.

inline std::string digitsOf(std::uint64_t v) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v != 0);
    return s;
}

inline std::string currencyText(std::int64_t count, char separator) {
    if (count == 0) return "0";
    const std::uint64_t m =
        count < 0 ? ~static_cast<std::uint64_t>(count) + 1 : static_cast<std::uint64_t>(count);
    std::string s = count < 0 ? "-" : "";
    s += digitsOf(m / 10000);
    std::string frac = digitsOf(m % 10000);
    if (frac != "0") {
        frac = std::string(4 - frac.size(), '0') + frac;
        while (frac.back() == '0') frac.pop_back();
        s += separator;
        s += frac;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Reading an integer.

inline int hexValue(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline std::optional<std::int32_t> parseInteger(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::string_view rest = s.substr(i);
    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) prefix = 2;
    if (prefix != 0) {
        const std::string_view hex = rest.substr(prefix);
        if (hex.empty()) return std::nullopt;
        std::string significant;
        for (char c : hex) {
            if (hexValue(c) < 0) return std::nullopt;
            if (!significant.empty() || c != '0') significant += c;
        }
        if (significant.size() > 8) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : significant) v = v * 16 + static_cast<std::uint32_t>(hexValue(c));
        if (negative) v = ~v + 1;
        std::int32_t r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
    if (rest.empty()) return std::nullopt;
    for (char c : rest)
        if (!digit(c)) return std::nullopt;
    const std::string m = stripZeros(std::string(rest));
    if (compareDigits(m, negative ? "2147483648" : "2147483647") > 0) return std::nullopt;
    std::int64_t v = 0;
    for (char c : m) v = v * 10 + (c - '0');
    return static_cast<std::int32_t>(negative ? -v : v);
}

// ---------------------------------------------------------------------------
// Reals. A finite extended value as sign, 64-bit integer significand and
// power of two, read from its bits.

struct Binary {
    bool negative = false;
    std::uint64_t m = 0;
    int e = 0;  // value = m * 2^e
    bool finite = true;
};

inline Binary decompose(long double v) {
    unsigned char b[16] = {};
    std::memcpy(b, &v, 10);
    Binary r;
    std::uint64_t mant;
    std::memcpy(&mant, b, 8);
    const unsigned se = static_cast<unsigned>(b[8]) | (static_cast<unsigned>(b[9]) << 8);
    r.negative = (se & 0x8000u) != 0;
    const int exp = static_cast<int>(se & 0x7fffu);
    r.m = mant;
    if (exp == 0x7fff) {
        r.finite = false;
        return r;
    }
    r.e = (exp == 0 ? 1 : exp) - 16383 - 63;
    return r;
}

inline int bitLength(U128 v) {
    int n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// v / 2^s rounded half to even (s >= 1).
inline U128 shiftRounded(U128 v, int s) {
    if (s >= 128) return 0;
    const U128 q = v >> s;
    const U128 rem = v - (q << s);
    const U128 half = U128{1} << (s - 1);
    if (rem > half || (rem == half && (q & 1))) return q + 1;
    return q;
}

// CurrencyFromReal: p = v * 10000 rounded to a 64-bit significand, then to
// the nearest integer, ties to even. Nothing when not finite or out of range.
inline std::optional<std::int64_t> currencyFromReal(long double v) {
    const Binary b = decompose(v);
    if (!b.finite) return std::nullopt;
    U128 p = U128{b.m} * 10000u;
    int e = b.e;
    if (p == 0) return 0;
    const int len = bitLength(p);
    if (len > 64) {
        const int s = len - 64;
        p = shiftRounded(p, s);
        e += s;
    }
    // Below the normal range the product would keep fewer bits, but such a
    // value is far below one half and its count is 0 either way.
    U128 magnitude;
    if (e >= 0) {
        if (bitLength(p) + e > 64) return std::nullopt;
        magnitude = p << e;
    } else {
        magnitude = shiftRounded(p, -e);
    }
    const U128 limit = b.negative ? (U128{1} << 63) : (U128{1} << 63) - 1;
    if (magnitude > limit) return std::nullopt;
    const auto m = static_cast<std::uint64_t>(magnitude);
    return b.negative ? static_cast<std::int64_t>(~m + 1) : static_cast<std::int64_t>(m);
}

// WholeThroughText: the truncated value, or the failure's message.
struct Whole {
    std::optional<std::int32_t> value;
    std::string message;
};

inline Whole wholeThroughText(long double v) {
    const Binary b = decompose(v);
    Whole w;
    if (!b.finite) {
        w.message = "Invalid floating point operation";
        return w;
    }
    U128 t;
    if (b.e >= 0) {
        if (b.e > 60) {
            t = b.m == 0 ? 0 : (U128{1} << 100);  // far beyond the range
        } else {
            t = U128{b.m} << b.e;
        }
    } else {
        t = -b.e >= 64 ? 0 : U128{b.m} >> -b.e;
    }
    if (t > 922337203685477u) {
        w.message = "Invalid floating point operation";
        return w;
    }
    const auto m = static_cast<std::int64_t>(t);
    const std::int64_t signedT = b.negative ? -m : m;
    if (signedT < INT32_MIN || signedT > INT32_MAX) {
        w.message = "'" + std::string(signedT < 0 ? "-" : "") + digitsOf(static_cast<std::uint64_t>(m)) +
                    "' is not a valid integer value";
        return w;
    }
    w.value = static_cast<std::int32_t>(signedT);
    return w;
}

// Whether d is the double nearest to count / 10000, ties to even.
inline bool nearestDouble(std::int64_t count, double d) {
    if (count == 0) return d == 0 && !std::signbit(d);
    if ((count < 0) != (d < 0) || d == 0 || !std::isfinite(d)) return false;
    const std::uint64_t a =
        count < 0 ? ~static_cast<std::uint64_t>(count) + 1 : static_cast<std::uint64_t>(count);
    int exp;
    const double frac = std::frexp(std::fabs(d), &exp);  // |d| = frac * 2^exp, frac in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));
    const int s = 53 - exp;  // |d| = m / 2^s
    if (s <= 0 || s > 70) return false;
    // Scaled by 2^s: the exact value is a * 2^s / 10000, d is m; compare
    // a * 2^s with 10000 m, half an ulp being 5000.
    const U128 A = U128{a} << s;
    const U128 D = U128{m} * 10000u;
    if (A >= D) {
        const U128 diff = A - D;
        return diff < 5000 || (diff == 5000 && (m & 1) == 0);
    }
    const U128 diff = D - A;
    // Just below a power of two the neighbour is half as far away.
    const U128 halfBelow = m == (std::uint64_t{1} << 52) ? 2500 : 5000;
    return diff < halfBelow || (diff == halfBelow && (m & 1) == 0);
}

}  // namespace fuzzref
