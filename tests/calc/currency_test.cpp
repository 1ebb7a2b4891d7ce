/*
 * Checks how Currency, whose count is in ten-thousandths, and 32-bit integers are read from and
 * written to decimal text, and how doubles and the extended type Ext convert to them. Expected
 * results come from tables of edge cases and, for random values, from slower reference
 * calculations done in 128-bit integers or through the text forms. The random generators have
 * fixed seeds, so a failing value comes back on the next run. Failures are compared by message,
 * which failureOf returns from the callable it is given. The last test switches the process-wide C
 * locale and sets it back at its end.
 */
#include "calc/currency.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/error.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

// As counts of ten-thousandths, the two ends are -922337203685477.5808 and 922337203685477.5807,
// one count apart in magnitude, so each sign needs its own edge cases.
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

using testing::failureOf;

// The text is read with a comma as separator. The count is the value times 10000, so "4,6" expects
// 46000.
struct ReadCase {
    const char* text;
    std::int64_t count;
};

// Digits past the fourth decimal round half to even: "0,00015" is 1.5 counts and gives 2,
// "0,00025" is 2.5 and also gives 2, while "0,00005" is 0.5 and gives 0. Blanks around the number
// are accepted, and so are a missing integer part, a missing fraction, a lone separator and an "E"
// without digits, which counts as exponent 0.
const ReadCase commaReads[] = {
    {"4,6", 46000},
    {"70,75", 707500},
    {"  -7,25  ", -72500},
    {"+,5", 5000},
    {"5,", 50000},
    {",", 0},
    {"-,", 0},
    {"12,3456789", 123457},
    {"0,00015", 2},
    {"0,00025", 2},
    {"1,23455", 12346},
    {"1,23445", 12344},
    {"-0,00015", -2},
    {"0,00005", 0},
    {"1E2", 1000000},
    {"1,5e-2", 150},
    {"1E", 10000},
    {"1e+3", 10000000},
    {"922337203685477,5807", int64Max},
    {"-922337203685477,5808", int64Min},
    {"0,0000000000000000000000000000001", 0},  // 31 fraction digits
    {"000000000000000000000000000000000000012", 120000},
    {"1E0000000000000000000000004", 100000000},              // leading zeros don't end the exponent
    {"123456789012345678901234567890E-20", 12345678901235},  // N beyond 64 bits
    {"1E-500", 0},
    {"5E-31", 0},
    // The exact path at the edges of 64 bits: N = 2^64 - 1, scaled by 10^-19
    // and 10^-20; remainders of 10^19 whose double passes 2^64 (0,95 rounds
    // up), and the ties of 10^-19 (half to even).
    {"18446744073709551615E-23", 2},
    {"18446744073709551615E-24", 0},
    {"9500000000000000000E-23", 1},
    {"5000000000000000000E-23", 0},
    {"15000000000000000000E-23", 2},
    {"5000000000000000001E-23", 1},
    {"9223372036854775807E-4", int64Max},
    {"-9223372036854775808E-4", int64Min},
    {"0E23", 0},
};

TEST(ParseCurrency, ReadsWithComma) {
    for (const auto& c : commaReads) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCurrency(c.text, ',').count, c.count);
    }
}

// The separator is the caller's choice and the other character gets no special treatment: with '.'
// given, a comma makes the text invalid, just as "4.6" is invalid when a comma is given.
TEST(ParseCurrency, FullStopSeparator) {
    EXPECT_EQ(ParseCurrency("4.6", '.').count, 46000);
    EXPECT_EQ(ParseCurrency("-922337203685477.5808", '.').count, int64Min);
    EXPECT_EQ(failureOf([] { ParseCurrency("4,6", '.'); }), "'4,6' is not a valid floating point value");
}

// Besides malformed texts, the list holds well-formed numbers whose count does not fit in 64 bits.
// Both kinds must give the same message, so a caller cannot tell them apart by it.
TEST(ParseCurrency, InvalidTextsGiveTheMessageWithTheTextAsTyped) {
    // Spaces may surround a number, but a tab may not, nor may a space stand after the sign or
    // beside the "E". The range edges are one count beyond each end: "922337203685477,5808" would
    // be 2^63 counts, while the same digits with a minus sign are valid.
    const char* const invalid[] = {
        "",
        "   ",
        "4.6",
        "1.000,5",
        "1 000",
        "- 5",
        "\t5",
        "5\t",
        "+",
        "-",
        "E5",
        "1,2,3",
        "0x10",
        "$10",
        "922337203685477,5808",
        "-922337203685477,5809",
        "1E30",
        "1E15",                     // 10^19 counts
        "1E16",                     // 10^20 counts
        "9223372036854775808E-4",   // 2^63 counts
        "18446744073709551615E-3",  // 10 (2^64 - 1) counts
        "-9223372036854775809E-4",
        "1E5000",
        "1E-5000",
        "1E5000000",
        "1e5001",
        "1 E5",
        "1E 5",
        "abc",
        "1,5 x",
        "\xc3\xa8",
        "5\x80",
        "++5",
        "1E--5",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        // The text is quoted with its blanks and non-ASCII bytes unchanged, so three spaces appear
        // as three spaces between the quotes.
        EXPECT_EQ(failureOf([&] { ParseCurrency(text, ','); }),
                  std::string("'") + text + "' is not a valid floating point value");
    }
}

// The limit is on reading the exponent's digits, not on the size of the result, which is why a
// zero mantissa is used: 0 times any power of ten is in range, so only the digit left over can
// make the text fail.
TEST(ParseCurrency, ExponentStopsAtFiveHundred) {
    // 50 then 0 reaches 500: the exponent ends there, a further digit is invalid.
    EXPECT_EQ(failureOf([] { ParseCurrency("0E5000", ','); }),
              "'0E5000' is not a valid floating point value");
    EXPECT_EQ(ParseCurrency("0E500", ',').count, 0);
    EXPECT_EQ(ParseCurrency("0E499", ',').count, 0);
    // With a negative exponent the value only shrinks: 10^-499 is far below half a count and
    // rounds to 0 instead of failing.
    EXPECT_EQ(ParseCurrency("1E-499", ',').count, 0);
}

// Texts of 10000 digits must still end in a count or in the usual message, whatever the size of
// the mantissa.
TEST(ParseCurrency, HugeTextsEndWithoutHanging) {
    const std::string zeros(10000, '0');
    EXPECT_EQ(ParseCurrency(zeros, ',').count, 0);
    // The single non-zero digit is the 10001st decimal, so the value is 10^-10001 and rounds to 0.
    EXPECT_EQ(ParseCurrency("," + zeros + "1", ',').count, 0);
    const std::string nines(10000, '9');
    EXPECT_EQ(failureOf([&] { ParseCurrency(nines, ','); }),
              "'" + nines + "' is not a valid floating point value");
    // The exponent cannot reach 10000: reading it stops at 1000.
    EXPECT_EQ(failureOf([&] { ParseCurrency("1" + zeros + "E-10000", ','); }),
              "'1" + zeros + "E-10000' is not a valid floating point value");
    // Scaled by 10^-5120 or less, any mantissa reads as 0, even one beyond
    // the extended range.
    EXPECT_EQ(ParseCurrency("0," + nines, ',').count, 0);
    // Four thousand nines scaled by 10^-3999 are 10 less 10^-3999, or just under 100000 counts,
    // which rounds up to 100000. The mantissa is still within the extended range here.
    EXPECT_EQ(ParseCurrency(nines.substr(0, 4000) + "E-3999", ',').count, 100000);
}

// Exact half-to-even rounding of N * 10^k computed independently, by
// scaling the decimal string instead of dividing integers.
std::int64_t referenceCount(const std::string& digits, int fractionDigits) {
    // Value in ten-thousandths = digits with the point moved 4 to the right.
    std::string intPart = digits.substr(0, digits.size() - static_cast<std::size_t>(fractionDigits));
    // The fraction is padded to at least four digits so that the cut below always finds them. For
    // digits "123456" with 5 fraction digits, the integer part is "1" and the fraction "23456",
    // which gives whole "12345" and rest "6", and the result is 12346. The digits must number at
    // least fractionDigits.
    std::string frac = digits.substr(intPart.size());
    while (frac.size() < 4) frac += '0';
    const std::string whole = intPart + frac.substr(0, 4);
    const std::string rest = frac.substr(4);
    // 128 bits hold any number of 38 decimal digits. The random test passes at most 11 integer
    // digits and 4 kept decimals, so the sum cannot overflow.
    __extension__ unsigned __int128 v = 0;
    for (char c : whole) v = v * 10 + static_cast<unsigned>(c - '0');
    // The rest is compared with one half as text, without any division: "501" is above it, "5" and
    // "500" are exactly on it, and "4999" is below. Zeros after the 5 must not turn a tie into
    // more than a half.
    const bool aboveHalf =
        !rest.empty() &&
        (rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos));
    const bool exactHalf =
        !rest.empty() && rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    // A tie goes up only from an odd count, so 1.5 becomes 2 and 2.5 stays at 2.
    if (aboveHalf || (exactHalf && (v & 1))) ++v;
    // The result is a magnitude. The caller puts the sign on afterwards, which is exact because
    // half-to-even rounding treats both signs alike.
    return static_cast<std::int64_t>(v);
}

TEST(ParseCurrency, MatchesExactDecimalRoundingOnRandomTexts) {
    std::mt19937_64 rng(12345);
    for (int n = 0; n < 20000; ++n) {
        // Up to 11 integer and 7 fraction digits keep each value far inside the currency range, so
        // every text built here must be read without failing. Up to three digits fall past the
        // fourth decimal and make the rounding work.
        const int intDigits = static_cast<int>(rng() % 12);
        const int fracDigits = static_cast<int>(rng() % 8);
        std::string digits;
        for (int i = 0; i < intDigits + fracDigits; ++i) digits += static_cast<char>('0' + rng() % 10);
        // With no digits on either side there would be no number to read, and an empty text is an
        // error rather than 0.
        if (digits.empty()) continue;
        std::string text = digits.substr(0, static_cast<std::size_t>(intDigits));
        if (fracDigits > 0) text += ',' + digits.substr(static_cast<std::size_t>(intDigits));
        const bool negative = rng() % 2;
        SCOPED_TRACE(text);
        const std::int64_t expected = referenceCount(digits, fracDigits);
        // The text may begin with the separator when intDigits is 0, as in ",25", or have no
        // separator at all when fracDigits is 0.
        EXPECT_EQ(ParseCurrency((negative ? "-" : "") + text, ',').count, negative ? -expected : expected);
        // Rounded exactly when a digit past the fourth decimal is not zero.
        const std::string past =
            fracDigits > 4 ? digits.substr(digits.size() - static_cast<std::size_t>(fracDigits - 4)) : "";
        bool rounded = false;
        // The overload with the flag is given the text without its sign, since the sign has no
        // effect on whether digits are lost.
        ParseCurrency(text, ',', rounded);
        EXPECT_EQ(rounded, past.find_first_not_of('0') != std::string::npos);
    }
}

// The flag reports lost value, not dropped digits: "0,00010000" has eight decimals and is exact,
// while "1E-499" reads as 0 and counts as rounded because its mantissa is not zero.
TEST(ParseCurrency, TellsWhenTheReadingRounds) {
    const std::string zeros(40, '0');
    const struct {
        std::string text;
        std::int64_t count;
        bool rounded;
    } cases[] = {
        {"0,0001", 1, false},
        {"0,00016", 2, true},
        {"-0,00016", -2, true},
        {"0,00004", 0, true},
        {"0,00010000", 1, false},
        {"0,0000", 0, false},
        {"0," + zeros, 0, false},
        {"0," + zeros + "1", 0, true},
        {"1" + zeros + "E-40", 10000, false},  // digits beyond 64 bits, exact
        {"1" + zeros + "1E-41", 10000, true},  // the same plus 10^-41
        {"16E-5", 2, true},
        {"1,6e-4", 2, true},
        {"1e-4", 1, false},
        {"100E-6", 1, false},
        {"120e-5", 12, false},
        {"5E3", 50000000, false},
        {"1E-499", 0, true},
        {"0E-499", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite of the expected flag makes the check fail if ParseCurrency
        // leaves it unset, in either direction.
        bool rounded = !c.rounded;
        EXPECT_EQ(ParseCurrency(c.text, ',', rounded).count, c.count);
        EXPECT_EQ(rounded, c.rounded);
    }
}

// The shortest form is expected: trailing zeros of the fraction go, and the separator goes with
// them when nothing is left, so 4590000 is "459". Zeros inside the fraction stay, so 10010 is
// "1,001".
TEST(CurrencyText, WritesPlainDecimals) {
    struct Case {
        std::int64_t count;
        const char* comma;
        const char* stop;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {1, "0,0001", "0.0001"},
        {-1, "-0,0001", "-0.0001"},
        {5000, "0,5", "0.5"},
        {-373100, "-37,31", "-37.31"},
        {4590000, "459", "459"},
        {312, "0,0312", "0.0312"},
        {10010, "1,001", "1.001"},
        {12345678912, "1234567,8912", "1234567.8912"},
        {int64Max, "922337203685477,5807", "922337203685477.5807"},
        {int64Min, "-922337203685477,5808", "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CurrencyText(Currency{c.count}, ','), c.comma);
        EXPECT_EQ(CurrencyText(Currency{c.count}, '.'), c.stop);
    }
}

// Writing loses nothing, because four decimals are exactly one count. Reading the text back must
// therefore give the same count, with either separator.
TEST(CurrencyText, RoundTripsThroughParse) {
    std::mt19937_64 rng(7);
    std::vector<std::int64_t> counts = {int64Min, int64Min + 1, int64Max, int64Max - 1, 0,
                                        1,        -1,           9999,     -10000};
    for (int i = 0; i < 100000; ++i) {
        std::int64_t c = static_cast<std::int64_t>(rng());
        // Shifting by 0 to 63 bits spreads the values over every length. Without it nearly all of
        // them would have 18 or 19 digits, and small fractions would hardly be tried.
        c >>= rng() % 64;  // all magnitudes
        counts.push_back(c);
    }
    for (const std::int64_t c : counts) {
        for (const char sep : {',', '.'}) {
            const std::string text = CurrencyText(Currency{c}, sep);
            // ASSERT ends the test at the first mismatch, so one fault does not print up to 200000
            // failures.
            ASSERT_EQ(ParseCurrency(text, sep).count, c) << text;
        }
    }
}

// v * 10000 rounded half to even, from the exact binary value of the double.
std::int64_t referenceFromDouble(double v) {
    // The double is taken apart into a whole 53-bit mantissa and a power of two, so that the
    // rounding can be done on integers. For 0.03125 the result is num / 2^shift = 312.5, a true
    // tie, which goes to the even 312.
    int exp = 0;
    const double m = std::frexp(v, &exp);                            // v = m * 2^exp
    const auto mant = static_cast<std::int64_t>(std::ldexp(m, 53));  // exact
    __extension__ __int128 num = static_cast<__int128>(mant) * 10000;
    const int shift = 53 - exp;  // value = num / 2^shift
    // This is reached from 2^52 up, where a double has no fraction bits, so there is nothing to
    // round.
    if (shift <= 0) return static_cast<std::int64_t>(num << -shift);
    // The product num stays below 2^67, so a shift of 120 or more leaves far less than a half.
    // Returning here also keeps the shifts below under the width of 128 bits, where they would be
    // undefined.
    if (shift >= 120) return 0;
    // The rounding works on the magnitude, because shifting a negative number right would round
    // toward minus infinity and give a wrong remainder.
    const bool negative = num < 0;
    __extension__ unsigned __int128 a = static_cast<unsigned __int128>(negative ? -num : num);
    __extension__ unsigned __int128 q = a >> shift, r = a - (q << shift),
                                    half = static_cast<unsigned __int128>(1) << (shift - 1);
    // Here r is the part cut off, in units of 2^-shift, and half is its midpoint. Only an exact
    // midpoint looks at whether q is odd.
    if (r > half || (r == half && (q & 1))) ++q;
    return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

TEST(RealText, WritesTheExactDoubleRounded) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0,5"},
        {-37.31, "-37,31"},
        {459, "459"},
        {100, "100"},
        {0.01, "0,01"},
        {1234567.8912, "1234567,8912"},
        {12.34567, "12,3457"},
        {0.03125, "0,0312"},
        {0.09375, "0,0938"},
        {0.00005, "0,0001"},
        {0.00015, "0,0001"},
        {-0.00004, "0"},
        {-0.00005, "-0,0001"},
        {0.0001, "0,0001"},
        {922337203685477.5, "922337203685477,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RealText(Ext(c.v), ','), c.text);
    }
    EXPECT_EQ(RealText(Ext(0.03125), '.'), "0.0312");
    EXPECT_EQ(RealText(Ext(-37.31), '.'), "-37.31");
}

TEST(RealText, AgreesWithExactRoundingOnRandomDoubles) {
    std::mt19937_64 rng(99);
    // Drawing the exponent evenly gives each power of ten the same share, from 10^-20, which
    // rounds to 0, up to 10^14, which is still inside the currency range.
    std::uniform_real_distribution<double> exponent(-20, 14);
    for (int i = 0; i < 200000; ++i) {
        double v = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
        if (i % 4 == 0) v = std::round(v * 100000) / 100000;  // near decimal halves
        // Both sides must agree exactly. The factor 10000 is 625 * 16, so a 53-bit mantissa times
        // 10000 needs at most 63 significant bits and the 64-bit extended product loses nothing
        // before the rounding.
        ASSERT_EQ(CurrencyFromReal(Ext(v)).count, referenceFromDouble(v)) << v;
    }
}

// The integer road for doubles against the extended product: the table's
// halves and edges, every power of two it takes, and random doubles of every
// size it takes, many of them exact halves of a count.
TEST(currencyCountOfDouble, AgreesWithTheExtendedProduct) {
    std::vector<double> values = {
        0.0,       -0.0,       0.5,    0.03125, 0.09375, 0.00005,           0.00015,
        -0.00004,  -0.00005,   0.0001, 459,     -37.31,  899999999999999.9, -899999999999999.9,
        0x1p-1022, -0x1p-1022, 0x1p-70};
    // The loop ends at 49 because 1.5 * 2^49 is about 8.4e14, still below the 9e14 at which
    // currencyCountOfDouble declines. With 50 the values would pass it. It starts at -1022, the
    // exponent of the smallest normal double.
    for (int e = -1022; e < 50; ++e) {
        values.push_back(std::ldexp(1.0, e));
        values.push_back(-std::ldexp(1.5, e));
    }
    std::mt19937_64 rng(2026);
    // The upper end 10^14.9 is about 7.9e14 and so also stays under 9e14.
    std::uniform_real_distribution<double> exponent(-22, 14.9);
    for (int i = 0; i < 300000; ++i) {
        double v = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
        // An odd number of twenty-thousandths is a half of a count where a
        // double holds it: those with few bits.
        if (i % 3 == 0)
            v = std::ldexp(static_cast<double>(rng() % 4096 * 2 + 1), -static_cast<int>(rng() % 20));
        values.push_back(v);
    }
    int halves = 0;
    for (const double v : values) {
        std::int64_t count = 0;
        ASSERT_TRUE(currencyCountOfDouble(v, count)) << v;
        ASSERT_EQ(count, CurrencyFromReal(Ext(v)).count) << std::hexfloat << v;
        // Counts the values whose ten-thousandths end in exactly .5. An odd number over 2^s gives
        // one only for s = 5, as 1/32 does with 312.5, since 10000 contains the factor 2^4.
        halves += std::ldexp(std::fabs(v) * 10000 - std::floor(std::fabs(v) * 10000), 1) == 1.0;
    }
    // One shift in twenty gives a tie, so the 100000 constructed values should yield about 5000.
    // The bound notices a change to the generator that leaves the tie rounding untested.
    EXPECT_GT(halves, 1000) << "too few exact halves to show their rounding";
}

// False means "not handled here", not "out of range": 9e14 fits a Currency but is refused, as are
// subnormal doubles, infinity and NaN.
TEST(currencyCountOfDouble, LeavesTheRestToTheExtendedProduct) {
    const double refused[] = {
        9e14, -9e14, 1e15, 0x1p-1074, -0x1p-1060, std::numeric_limits<double>::infinity(), std::nan("")};
    for (const double v : refused) {
        // The 42 shows that a refusal leaves the output argument untouched.
        std::int64_t count = 42;
        EXPECT_FALSE(currencyCountOfDouble(v, count)) << v;
        EXPECT_EQ(count, 42) << v;
    }
}

TEST(CurrencyFromReal, FailsOutsideTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // The extended values nearest 922337203685477.58075 and its negative
    // neighbour -922337203685477.58085: p rounds just beyond the range.
    const Ext beyondMax = Ext::fromBits({0x4030, 0xD1B71758E219652Bu});
    // The exponent field 0x4030 is 16383 + 49, so one step of the 64-bit significand is worth
    // 2^-14, about 0.6 of a count. The negative value lies two steps further from zero because the
    // range has one more count on that side.
    const Ext beyondMin = Ext::fromBits({0xC030, 0xD1B71758E219652Du});
    const Ext cases[] = {Ext(1e15), Ext(-1e15), Ext(inf), Ext(-inf), Ext(std::nan("")), beyondMax, beyondMin};
    for (const Ext v : cases) {
        EXPECT_EQ(failureOf([&] { CurrencyFromReal(v); }), "Invalid floating point operation");
    }
    // Ext holds any 64-bit integer exactly, so the division is the first operation that can round.
    // Both ends of the range must come back unchanged.
    EXPECT_EQ(CurrencyFromReal(Ext(int64Max) / Ext(10000)).count, int64Max);
    EXPECT_EQ(CurrencyFromReal(Ext(int64Min) / Ext(10000)).count, int64Min);
    // p = 2^63 - 0.5 is a tie that goes to the even 2^63: out of range.
    const Ext tie = Ext::fromBits({16383 + 62, ~std::uint64_t{0}});  // 2^63 - 0.5
    // Dividing by 10000 first lets the product inside CurrencyFromReal land on the tie again.
    EXPECT_EQ(failureOf([&] { CurrencyFromReal(tie / Ext(10000)); }), "Invalid floating point operation");
}

TEST(IntegerText, WritesPlainIntegers) {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(459), "459");
    EXPECT_EQ(IntegerText(-2), "-2");
    EXPECT_EQ(IntegerText(2147483647), "2147483647");
    // The smallest value has no positive counterpart in 32 bits, so its digits cannot be obtained
    // by simply negating it as an int32.
    EXPECT_EQ(IntegerText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

TEST(ParseInteger, ReadsDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Decimal digits must stay within the signed range, but hexadecimal ones may fill all 32 bits
    // and are taken as a bit pattern: "$FFFFFFFF" is -1, and a minus sign before it gives 1.
    // Leading zeros do not count toward the length.
    const Case cases[] = {
        {"   42", 42},
        {"+7", 7},
        {"-0", 0},
        {"0012", 12},
        {"$1F", 31},
        {"0x1f", 31},
        {"X1F", 31},
        {"x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1},
        {"-$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$000000000001", 1},
        {"0", 0},
        {"-$FFFFFFFF", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInteger(c.text), c.value);
    }
}

TEST(ParseInteger, RejectsWithTheMessage) {
    // Unlike ParseCurrency, a trailing space is refused, though leading ones are accepted. The
    // sign has to come before the prefix, so "$-1" fails while "-$10" is read, and a prefix needs
    // at least one digit after it.
    const char* const invalid[] = {
        "2147483648", "-2147483649", "$100000000",           "",     "+",  "$", "0x", "42 ", "1,0", "4.0",
        "- 5",        "\t5",         "99999999999999999999", "0x1g", "$-1"};
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failureOf([&] { ParseInteger(text); }),
                  std::string("'") + text + "' is not a valid integer value");
    }
}

// WholeThroughText spelled out the slow way, through the text and back.
std::int32_t throughText(Ext v) { return ParseInteger(CurrencyText(CurrencyFromReal(v.trunc()), ',')); }

// The neighbouring extended value toward +infinity (up) or -infinity.
Ext neighbour(Ext v, bool up) {
    // The extended format stores its leading 1 explicitly, and this is that bit. It is set in
    // every normal value and clear in subnormal ones.
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    Ext::Bits b = v.bits();
    const bool negative = (b.signExp & 0x8000) != 0;
    int field = b.signExp & 0x7FFF;
    // Zero has no significand to step, so the result is the smallest subnormal with the sign of
    // the direction, whichever sign the zero had.
    if (b.sig == 0) return Ext::fromBits({static_cast<std::uint16_t>(up ? 0 : 0x8000), 1});
    if (up != negative) {  // away from zero
        // When the significand wraps to 0, the value has reached the next power of two: the
        // leading bit alone with the exponent one higher.
        if (++b.sig == 0) {
            b.sig = top;
            ++field;
        } else if (field == 0 && b.sig == top) {
            // The largest subnormal plus one step is the smallest normal value. Fields 0 and 1
            // share the same scale, so only the field changes.
            field = 1;
        }
    } else if (b.sig == top && field > 1) {
        // Below a power of two the exponent drops by one and the significand is all ones: from 1.0
        // this gives 1 - 2^-64.
        b.sig = ~std::uint64_t{0};
        --field;
    } else {
        // The smallest normal value steps down into the subnormals, where the field is 0 and the
        // scale is unchanged, so the plain decrement is right here too.
        if (field == 1 && b.sig == top) field = 0;
        --b.sig;
    }
    return Ext::fromBits({static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), b.sig});
}

TEST(WholeThroughText, TruncatesOrFailsAsTheText) {
    struct Case {
        Ext v;
        std::int32_t result;
        const char* message;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Truncation comes before both range checks. 922337203685477.9 is beyond the currency range,
    // but its whole part fits, so it fails as an integer and the message shows the truncated
    // number. From 922337203685478 on, the whole part does not fit either and the floating point
    // message appears. The neighbour of 100 is less than 100 by so little that a double would
    // round it back to 100, and it must still give 99.
    const Case cases[] = {
        {neighbour(Ext(100), false), 99, ""},
        {Ext(2.9999), 2, ""},
        {Ext(-2.7), -2, ""},
        {Ext(-0.7), 0, ""},
        {Ext(-0.0), 0, ""},
        {Ext(2147483647.99), 2147483647, ""},
        {Ext(-2147483648.5), std::numeric_limits<std::int32_t>::min(), ""},
        {neighbour(Ext(-2147483649.0), true), std::numeric_limits<std::int32_t>::min(), ""},
        {Ext(2147483648.0), 0, "'2147483648' is not a valid integer value"},
        {Ext(-2147483649.0), 0, "'-2147483649' is not a valid integer value"},
        {Ext(-3000000000.9), 0, "'-3000000000' is not a valid integer value"},
        {Ext(922337203685477.9), 0, "'922337203685477' is not a valid integer value"},
        {Ext(-922337203685477.9), 0, "'-922337203685477' is not a valid integer value"},
        {Ext(922337203685478.0), 0, "Invalid floating point operation"},
        {Ext(-922337203685478.0), 0, "Invalid floating point operation"},
        {Ext(1e15), 0, "Invalid floating point operation"},
        {Ext(inf), 0, "Invalid floating point operation"},
        {Ext(-inf), 0, "Invalid floating point operation"},
        {Ext(std::nan("")), 0, "Invalid floating point operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.store());
        std::int32_t got = 0;
        const bool fails = *c.message != '\0';
        // An empty message in the table stands for success, for which failureOf returns "(no
        // error)".
        EXPECT_EQ(failureOf([&] { got = WholeThroughText(c.v); }), fails ? c.message : "(no error)");
        if (!fails) {
            EXPECT_EQ(got, c.result);
        }
    }
}

TEST(WholeThroughText, AgreesWithTheTextFormAtEveryBoundary) {
    std::vector<Ext> values;
    // These are the points where the outcome changes: the sign, the two ends of the 32-bit range,
    // and the last whole number that fits a Currency with the first that does not.
    const std::int64_t edges[] = {0, 1, 2147483647, 2147483648, 2147483649, 922337203685477, 922337203685478};
    for (const std::int64_t e : edges) {
        for (const Ext s : {Ext(e), Ext(-e)}) {
            Ext up = s, down = s;
            // Forty steps on each side cover the edge itself and its 39 nearest extended values,
            // where a comparison made after rounding to double would go wrong.
            for (int i = 0; i < 40; ++i) {
                values.push_back(up);
                values.push_back(down);
                up = neighbour(up, true);
                down = neighbour(down, false);
            }
            // Near 922337203685477 extended values are 2^-14 apart, so adding 0.999999 there
            // already rounds to the next whole number.
            for (const double f : {0.25, 0.5, 0.75, 0.999999}) {
                values.push_back(s + Ext(f));
                values.push_back(s - Ext(f));
            }
        }
    }
    std::mt19937_64 rng(3);
    for (int i = 0; i < 100000; ++i) {
        const auto whole = static_cast<std::int64_t>(rng()) >> (rng() % 64);
        const auto thousandths = static_cast<std::int32_t>(rng() % 1000);
        values.push_back(Ext(whole) + Ext(thousandths) / Ext(1000));
    }
    for (const Ext v : values) {
        // Both start at 0 so that they still compare equal when both calls fail and assign
        // nothing. The messages are compared first.
        std::int32_t fast = 0, slow = 0;
        const std::string a = failureOf([&] { fast = WholeThroughText(v); });
        const std::string b = failureOf([&] { slow = throughText(v); });
        ASSERT_EQ(a, b) << v.store();
        ASSERT_EQ(fast, slow) << v.store();
    }
}

TEST(currencyToDouble, GivesTheNearestDouble) {
    EXPECT_EQ(currencyToDouble(Currency{46000}), 4.6);
    EXPECT_EQ(currencyToDouble(Currency{707500}), 70.75);
    EXPECT_EQ(currencyToDouble(Currency{-373100}), -37.31);
    EXPECT_EQ(currencyToDouble(Currency{1}), 0.0001);
    // Doubles of this size are 0.125 apart, so the last decimals cannot survive. What is required
    // is the same double the compiler picks for the literal.
    EXPECT_EQ(currencyToDouble(Currency{int64Max}), 922337203685477.5807);
}

// The window's toolkit switches the C library to the user's locale; under an
// Italian locale the C library reads "1.5" as 1. None of these forms may care.
TEST(DecimalForms, IgnoreTheCLibraryLocale) {
    const char* const previous = std::setlocale(LC_ALL, nullptr);
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8")) GTEST_SKIP() << "it_IT.UTF-8 is not generated";
    // Confirms that the comma is really in force, as otherwise the checks below would pass without
    // proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(ParseCurrency("4.6", '.').count, 46000);
    EXPECT_EQ(ParseCurrency("1,5e-2", ',').count, 150);
    EXPECT_EQ(ParseCurrency("123456789012345678901234567890E-20", '.').count, 12345678901235);
    EXPECT_EQ(RealText(Ext(1234567.8912), '.'), "1234567.8912");
    EXPECT_EQ(RealText(Ext(0.03125), ','), "0,0312");
    EXPECT_EQ(WholeThroughText(Ext(-3.5)), -3);
    EXPECT_EQ(ParseInteger("$1F"), 31);
    EXPECT_EQ(failureOf([] { WholeThroughText(Ext(3000000000.5)); }),
              "'3000000000' is not a valid integer value");
    // The locale belongs to the whole process, so later tests would run under the Italian one
    // without this.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace menutrave
