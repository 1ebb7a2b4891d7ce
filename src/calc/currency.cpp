#include "calc/currency.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "calc/error.h"
#include "calc/wide.h"

namespace menutrave {

namespace {

constexpr std::int64_t currencyWholeLimit = 922337203685477;  // |t| beyond: no Currency

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Correctly rounded powers of ten in extended, for the rare texts whose value
// the exact integer path cannot decide. Built once from an exact big integer.
class PowersOfTen {
public:
    static const PowersOfTen& get() {
        static const PowersOfTen table;
        return table;
    }
    Ext low(int n) const { return low_[n]; }    // 10^n, n < 32
    Ext mid(int j) const { return mid_[j]; }    // 10^(32 j), j < 16
    Ext high(int m) const { return high_[m]; }  // 10^(512 m), m < 10

private:
    PowersOfTen() {
        std::vector<std::uint32_t> big{1};  // little-endian base 2^32
        for (int e = 0; e <= 512 * 9; ++e) {
            if (e < 32) low_.push_back(rounded(big));
            if (e % 32 == 0 && e / 32 < 16) mid_.push_back(rounded(big));
            if (e % 512 == 0) high_.push_back(rounded(big));
            std::uint64_t carry = 0;
            for (auto& word : big) {
                const std::uint64_t v = std::uint64_t{word} * 10 + carry;
                word = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            if (carry != 0) big.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    static bool bit(const std::vector<std::uint32_t>& big, std::int64_t index) {
        return (big[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u;
    }

    // The big integer rounded to a 64-bit significand, ties to even.
    static Ext rounded(const std::vector<std::uint32_t>& big) {
        const std::int64_t top = static_cast<std::int64_t>(big.size()) * 32 - 1 -
                                 (wide::countLeadingZeros(big.back()) - 32);  // index of the highest set bit
        const std::int64_t shift = top >= 63 ? top - 63 : 0;
        std::uint64_t mantissa = 0;
        for (std::int64_t i = top; i >= shift; --i) mantissa = (mantissa << 1) | bit(big, i);
        if (shift > 0) {
            const bool half = bit(big, shift - 1);
            bool sticky = false;
            for (std::int64_t i = shift - 2; i >= 0 && !sticky; --i) sticky = bit(big, i);
            if (half && (sticky || (mantissa & 1u))) {
                if (++mantissa == 0)
                    return Ext::fromBits({static_cast<std::uint16_t>(bias + 64 + shift), topBit});
            }
        }
        if (top < 63) return Ext(static_cast<std::int64_t>(mantissa));
        return Ext::fromBits({static_cast<std::uint16_t>(bias + 63 + shift), mantissa});
    }

    static constexpr std::int64_t bias = 16383;
    static constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

    std::vector<Ext> low_;
    std::vector<Ext> mid_;
    std::vector<Ext> high_;
};

// 10^n, n <= 19: the powers a 64-bit count holds.
std::uint64_t pow10u64(int n) {
    std::uint64_t v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v, two at a time, straight into place;
// returns the length. The DXF document's numbers are most of the time spent
// writing it.
template <class Unsigned>
std::size_t writeDigitsOf(Unsigned v, char* out) {
    std::size_t n = 1;
    for (std::uint64_t p = 10; n < 20 && v >= p; p *= 10) ++n;
    char* d = out + n;
    while (v >= 100) {
        d -= 2;
        std::memcpy(d, digitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        std::memcpy(d - 2, digitPairs + 2 * v, 2);
    } else {
        d[-1] = static_cast<char>('0' + v);
    }
    return n;
}

// Nearly every number fits 32 bits, whose divisions by a constant are a
// multiplication wherever the machine has no 64-bit high product (the page).
std::size_t writeDigits(std::uint64_t v, char* out) {
    if (v <= UINT32_MAX) return writeDigitsOf(static_cast<std::uint32_t>(v), out);
    return writeDigitsOf(v, out);
}

// Both kinds of number start alike: blanks, then one optional sign that no
// blank may follow. Returns where the digits begin.
std::size_t skipBlanksAndSign(std::string_view text, bool& negative) {
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    return p;
}

}  // namespace

namespace detail {

void throwInvalidOperation() { throw Error(messages::invalidOperation); }

// Beyond the 32-bit range nothing truncates to a valid integer: the text of
// t either cannot be made or names a number ParseInteger refuses.
void throwNotWhole(Ext x) {
    if (!x.isFinite()) throwInvalidOperation();
    const Ext t = x.trunc();
    const Ext limit(currencyWholeLimit);
    if (t > limit || t < -limit) throwInvalidOperation();
    const std::int64_t whole = t.truncToInt64();
    char buf[24];
    const std::size_t n = writeCurrencyText(Currency{whole * 10000}, '.', buf);
    throw Error(messages::invalidInteger(std::string(buf, n)));
}

}  // namespace detail

Currency ParseCurrency(std::string_view text, char separator) {
    bool rounded = false;
    return ParseCurrency(text, separator, rounded);
}

Currency ParseCurrency(std::string_view text, char separator, bool& rounded) {
    const auto invalid = [&]() { return Error(messages::invalidFloat(std::string(text))); };
    const std::size_t size = text.size();
    bool negative = false;
    std::size_t p = skipBlanksAndSign(text, negative);

    // N both exactly (while it fits 64 bits) and as the extended steps give it.
    std::uint64_t exactN = 0;
    bool fits = true;
    Ext extendedN(0);
    std::int64_t fractionDigits = 0;
    bool mantissa = false;
    // The digits' value is exact only up to 64 bits; these decide exactness
    // at any length: the zeros that end the digits, and whether any is not.
    std::int64_t trailingZeros = 0;
    bool nonZero = false;
    const auto takeDigit = [&](char c) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (digit == 0) {
            ++trailingZeros;
        } else {
            trailingZeros = 0;
            nonZero = true;
        }
        extendedN = extendedN * Ext(10);
        extendedN = extendedN + Ext(static_cast<std::int32_t>(digit));
        if (fits) {
            if (exactN > (UINT64_MAX - digit) / 10) {
                fits = false;
            } else {
                exactN = exactN * 10 + digit;
            }
        }
        mantissa = true;
    };
    while (p < size && isDigit(text[p])) takeDigit(text[p++]);
    if (p < size && text[p] == separator) {
        mantissa = true;
        ++p;
        while (p < size && isDigit(text[p])) {
            takeDigit(text[p++]);
            ++fractionDigits;
        }
    }
    if (!mantissa) throw invalid();

    std::int64_t exponent = 0;
    if (p < size && (text[p] == 'E' || text[p] == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p < size && (text[p] == '+' || text[p] == '-')) {
            negativeExponent = text[p] == '-';
            ++p;
        }
        // Digits are taken while the exponent is below 500; one more digit
        // after that is left unread and so makes the text invalid.
        while (p < size && isDigit(text[p]) && exponent < 500) exponent = exponent * 10 + (text[p++] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    while (p < size && text[p] == ' ') ++p;
    if (p != size) throw invalid();

    const std::int64_t k = exponent - fractionDigits + 4;
    // The digits times 10^k is a whole count unless k < 0 drops a digit that is not zero.
    rounded = nonZero && k < 0 && trailingZeros < -k;
    if (fits && k >= -27 && k <= 27) {
        // Exact decimal rounding, half to even. Any count beyond 64 bits is
        // refused below, and 10^20 is beyond them.
        std::uint64_t m;
        if (k > 19) {
            if (exactN != 0) throw invalid();
            m = 0;
        } else if (k >= 0) {
            const wide::Wide product = wide::mul64(exactN, pow10u64(static_cast<int>(k)));
            if (product.hi != 0) throw invalid();
            m = product.lo;
        } else if (k < -19) {
            m = 0;  // the divisor is more than twice any 64-bit N
        } else {
            const std::uint64_t divisor = pow10u64(static_cast<int>(-k));
            m = exactN / divisor;
            // Twice the remainder against the divisor, without the 65th bit.
            const std::uint64_t rest = exactN % divisor;
            if (rest > divisor - rest || (rest == divisor - rest && (m & 1u))) ++m;
        }
        const std::uint64_t limit = negative ? wide::topBit : wide::topBit - 1;
        if (m > limit) throw invalid();
        return Currency{negative ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m)};
    }

    // Beyond the exact bounds: the value the extended steps give.
    Ext value = extendedN;
    if (k <= -5120) {
        value = Ext(0);
    } else if (k != 0) {
        const PowersOfTen& tens = PowersOfTen::get();
        const std::int64_t a = k < 0 ? -k : k;
        const Ext factors[3] = {tens.low(static_cast<int>(a % 32)), tens.mid(static_cast<int>((a / 32) % 16)),
                                tens.high(static_cast<int>(a / 512))};
        for (const Ext f : factors) {
            if (f == Ext(1)) continue;
            value = k > 0 ? value * f : value / f;
        }
    }
    if (negative) value = -value;
    std::int64_t count;
    if (!detail::roundIntoCurrency(value, count)) throw invalid();
    return Currency{count};
}

std::size_t writeCurrencyText(Currency value, char separator, char* buf) {
    if (value.count == 0) {
        buf[0] = '0';
        return 1;
    }
    std::size_t n = 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value.count);
    if (value.count < 0) {
        buf[n++] = '-';
        magnitude = 0 - magnitude;  // also right for the smallest count
    }
    n += writeDigits(magnitude / 10000, buf + n);
    const auto fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        buf[n++] = separator;
        std::memcpy(buf + n, digitPairs + 2 * (fraction / 100), 2);
        std::memcpy(buf + n + 2, digitPairs + 2 * (fraction % 100), 2);
        std::size_t width = 4;
        while (buf[n + width - 1] == '0') --width;  // trailing zeros dropped
        n += width;
    }
    return n;
}

std::string CurrencyText(Currency value, char separator) {
    char buf[24];
    return std::string(buf, writeCurrencyText(value, separator, buf));
}

std::string RealText(Ext v, char separator) { return CurrencyText(CurrencyFromReal(v), separator); }

std::string IntegerText(std::int32_t value) {
    char buf[12];
    std::size_t n = 0;
    const std::int64_t wide = value;
    if (wide < 0) buf[n++] = '-';
    n += writeDigits(static_cast<std::uint64_t>(wide < 0 ? -wide : wide), buf + n);
    return std::string(buf, n);
}

std::int32_t ParseInteger(std::string_view text) {
    const auto invalid = [&]() { return Error(messages::invalidInteger(std::string(text))); };
    const std::size_t size = text.size();
    bool negative = false;
    std::size_t p = skipBlanksAndSign(text, negative);

    std::size_t prefix = 0;
    if (p < size && (text[p] == '$' || text[p] == 'x' || text[p] == 'X')) prefix = 1;
    else if (p + 1 < size && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) prefix = 2;

    if (prefix != 0) {
        p += prefix;
        std::uint32_t value = 0;
        int significant = 0;
        std::size_t digits = 0;
        for (; p < size; ++p, ++digits) {
            const char c = text[p];
            unsigned d;
            if (isDigit(c)) d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else throw invalid();
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) throw invalid();
            value = (value << 4) | d;
        }
        if (digits == 0) throw invalid();
        if (negative) value = 0u - value;  // wraps, as 32-bit arithmetic does
        std::int32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }

    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; p < size; ++p, ++digits) {
        if (!isDigit(text[p])) throw invalid();
        magnitude = magnitude * 10 + static_cast<unsigned>(text[p] - '0');
        if (magnitude > limit) throw invalid();
    }
    if (digits == 0) throw invalid();
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

double currencyToDouble(Currency value) { return (Ext(value.count) / Ext(10000)).store(); }

}  // namespace menutrave
