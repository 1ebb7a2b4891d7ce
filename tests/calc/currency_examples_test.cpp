// The examples written above the declarations in calc/currency.h, one row
// each, so that the header never shows an example the code does not keep.
// Each expectation is spelt as the header spells it after "->".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "calc/currency.h"
#include "calc/error.h"

namespace menutrave {
namespace {

// What a call gives, in the header's notation: a number as its digits, a
// text in double quotes, a bool as true or false, a failure as
// Error "<message>".
template <class F>
std::string outcome(F&& call) {
    // Formatting sits inside the try as well, but only Error becomes text. Any other exception
    // leaves this function, and gtest reports it as a failed test.
    try {
        const auto result = call();
        using R = std::decay_t<decltype(result)>;
        // The chain has to be if constexpr: a branch not taken for R is discarded, so the string
        // concatenation is never compiled for a number, nor std::to_string for a Currency.
        if constexpr (std::is_same_v<R, std::string>) {
            return '"' + result + '"';
        } else if constexpr (std::is_same_v<R, bool>) {
            // Tested before the number fallback, since std::to_string would accept a bool and give
            // "1" instead of "true".
            return result ? "true" : "false";
        } else if constexpr (std::is_same_v<R, Currency>) {
            // The raw count is shown, in ten-thousandths: 4,6 comes out as 46000.
            return std::to_string(result.count);
        } else {
            return std::to_string(result);
        }
    } catch (const Error& e) {
        // A text result starts with a double quote and a failure with Error, so a returned text
        // that happens to equal a message can't pass for a failure.
        return "Error \"" + e.message() + '"';
    }
}

struct TextExample {
    const char* text;
    char separator;
    const char* gives;
};

TEST(CurrencyHeaderExamples, ParseCurrency) {
    // Digits past the fourth decimal are rounded, and an exact half goes to the even count:
    // 1,23455 is 12345.5 and gives 12346, while 1,23445 is 12344.5 and gives 12344. Both ends of
    // the int64 range are accepted, and one count above the top is an error.
    const TextExample examples[] = {
        {"4,6", ',', "46000"},
        {"  -7,25  ", ',', "-72500"},
        {"+,5", ',', "5000"},
        {",", ',', "0"},
        {"12,3456789", ',', "123457"},
        {"1,23455", ',', "12346"},
        {"1,23445", ',', "12344"},
        {"-0,00015", ',', "-2"},
        {"0,00005", ',', "0"},
        {"1,5e-2", ',', "150"},
        {"1E", ',', "10000"},
        {"0E500", ',', "0"},
        {"922337203685477,5807", ',', "9223372036854775807"},
        {"-922337203685477,5808", ',', "-9223372036854775808"},
        {"4.6", '.', "46000"},
        {"4.6", ',', R"(Error "'4.6' is not a valid floating point value")"},
        {" 1 000", ',', R"(Error "' 1 000' is not a valid floating point value")"},
        {"- 5", ',', R"(Error "'- 5' is not a valid floating point value")"},
        {"", ',', R"(Error "'' is not a valid floating point value")"},
        {"0E5000", ',', R"(Error "'0E5000' is not a valid floating point value")"},
        {"922337203685477,5808", ',',
         R"(Error "'922337203685477,5808' is not a valid floating point value")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.text);
        // outcome returns a std::string, so this compares characters with gives, not pointers.
        // EXPECT_EQ doesn't stop the loop, so the rows after a mismatch still run.
        EXPECT_EQ(outcome([&] { return ParseCurrency(e.text, e.separator); }), e.gives);
    }
}

struct CountExample {
    std::int64_t count;
    char separator;
    const char* gives;
};

TEST(CurrencyHeaderExamples, CurrencyText) {
    // The lowest count is written as a subtraction because 9223372036854775808 alone doesn't fit a
    // signed 64-bit literal.
    const CountExample examples[] = {
        {0, ',', R"("0")"},
        {46000, ',', R"("4,6")"},
        {-373100, '.', R"("-37.31")"},
        {100, ',', R"("0,01")"},
        {4590000, ',', R"("459")"},
        {-9223372036854775807 - 1, ',', R"("-922337203685477,5808")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.count);
        EXPECT_EQ(outcome([&] { return CurrencyText(Currency{e.count}, e.separator); }), e.gives);
    }
}

TEST(CurrencyHeaderExamples, writeCurrencyText) {
    // The longest text, "-922337203685477,5808", has 21 characters, so 24 is enough for every
    // count.
    char buf[24];
    const std::size_t size = writeCurrencyText(Currency{-373100}, '.', buf);
    EXPECT_EQ(size, 6u);
    // The string is built from the returned size, so the check doesn't depend on a terminating
    // zero in buf.
    EXPECT_EQ(std::string(buf, size), "-37.31");
}

struct RealExample {
    double v;
    const char* gives;
};

TEST(CurrencyHeaderExamples, fitsCurrency) {
    // 1e15 would need a count of 1e19, above the int64 limit of about 9.22e18.
    const RealExample examples[] = {
        {922337203685477.5, "true"},
        {1e15, "false"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.v);
        EXPECT_EQ(outcome([&] { return fitsCurrency(Ext(e.v)); }), e.gives);
    }
}

TEST(CurrencyHeaderExamples, CurrencyFromReal) {
    // 0.03125 and 0.09375 are exact in binary, so they are true halves, 312.5 and 937.5, and go to
    // the even count. 0.00005 and 0.00015 are not: their doubles lie just above and just below the
    // half, so both give 1, unlike the same digits parsed from text.
    const RealExample examples[] = {
        {0.5, "5000"},
        {-0.0, "0"},
        {0.03125, "312"},
        {0.09375, "938"},
        {0.00005, "1"},
        {0.00015, "1"},
        {1e15, R"(Error "Invalid floating point operation")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.v);
        EXPECT_EQ(outcome([&] { return CurrencyFromReal(Ext(e.v)); }), e.gives);
    }
}

struct RealTextExample {
    double v;
    char separator;
    const char* gives;
};

TEST(CurrencyHeaderExamples, RealText) {
    // A value that rounds to zero loses its sign: -0.00004 gives "0", while -0.00005 still reaches
    // one count and keeps it.
    const RealTextExample examples[] = {
        {-37.31, ',', R"("-37,31")"},
        {12.34567, ',', R"("12,3457")"},
        {0.0001, ',', R"("0,0001")"},
        {-0.00004, ',', R"("0")"},
        {-0.00005, ',', R"("-0,0001")"},
        {922337203685477.5, '.', R"("922337203685477.5")"},
        {1e15, '.', R"(Error "Invalid floating point operation")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.v);
        EXPECT_EQ(outcome([&] { return RealText(Ext(e.v), e.separator); }), e.gives);
    }
}

TEST(CurrencyHeaderExamples, IntegerText) {
    const struct {
        std::int32_t value;
        const char* gives;
    } examples[] = {
        {0, R"("0")"},
        {459, R"("459")"},
        {-2147483647 - 1, R"("-2147483648")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.value);
        EXPECT_EQ(outcome([&] { return IntegerText(e.value); }), e.gives);
    }
}

TEST(CurrencyHeaderExamples, ParseInteger) {
    // Leading spaces are accepted, trailing ones are not. Hex digits may fill all 32 bits, so
    // $FFFFFFFF wraps to -1, whereas decimal 2147483648 is out of range.
    const struct {
        const char* text;
        const char* gives;
    } examples[] = {
        {"   42", "42"},
        {"0012", "12"},
        {"-0", "0"},
        {"$1F", "31"},
        {"0x1f", "31"},
        {"-$10", "-16"},
        {"$FFFFFFFF", "-1"},
        {"-$80000000", "-2147483648"},
        {"-2147483648", "-2147483648"},
        {"2147483648", R"(Error "'2147483648' is not a valid integer value")"},
        {"42 ", R"(Error "'42 ' is not a valid integer value")"},
        {"1,0", R"(Error "'1,0' is not a valid integer value")"},
        {"0x", R"(Error "'0x' is not a valid integer value")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(outcome([&] { return ParseInteger(e.text); }), e.gives);
    }
}

TEST(CurrencyHeaderExamples, WholeThroughText) {
    // The fraction is cut toward zero before the 32-bit limit applies, so 2147483647.99 still
    // passes. Too large a whole part fails with the integer message that quotes it; from
    // 922337203685478 on, the floating point error comes instead.
    const RealExample examples[] = {
        {2.9999, "2"},
        {-2.7, "-2"},
        {-0.7, "0"},
        {2147483647.99, "2147483647"},
        {-2147483648.5, "-2147483648"},
        {2147483648.0, R"(Error "'2147483648' is not a valid integer value")"},
        {-3000000000.9, R"(Error "'-3000000000' is not a valid integer value")"},
        {922337203685477.9, R"(Error "'922337203685477' is not a valid integer value")"},
        {922337203685478.0, R"(Error "Invalid floating point operation")"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.v);
        EXPECT_EQ(outcome([&] { return WholeThroughText(Ext(e.v)); }), e.gives);
    }
}

TEST(CurrencyHeaderExamples, currencyToDouble) {
    // Bit for bit: the double nearest the value, as the literal is.
    EXPECT_EQ(currencyToDouble(Currency{46000}), 4.6);
    // EXPECT_EQ is deliberate here, as EXPECT_DOUBLE_EQ would let a result a few units in the last
    // place away pass.
    EXPECT_EQ(currencyToDouble(Currency{1}), 0.0001);
}

}  // namespace
}  // namespace menutrave
