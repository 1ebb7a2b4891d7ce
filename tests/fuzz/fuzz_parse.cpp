// Reading and writing numbers on arbitrary bytes. The first byte picks the
// separator, the rest is the text; the same bytes are also read as a count,
// a double and an extended real.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "calc/currency.h"
#include "calc/error.h"
#include "reference.h"

namespace {

using namespace menutrave;

// Aborting is what makes the fuzzer record the input as a crash. The text is printed as a C
// string, so the output stops at a zero byte inside it.
[[noreturn]] void fail(const char* what, const std::string& text, const std::string& detail) {
    std::fprintf(stderr, "fuzz_parse: %s\n  text: '%s'\n  %s\n", what, text.c_str(), detail.c_str());
    std::abort();
}

std::string show(std::int64_t v) {
    // Forms the magnitude in unsigned arithmetic, because the lowest 64-bit value has no positive
    // counterpart: its complement plus one is 2^63, whereas negating the signed value would
    // overflow.
    return v < 0 ? "-" + fuzzref::digitsOf(~static_cast<std::uint64_t>(v) + 1)
                 : fuzzref::digitsOf(static_cast<std::uint64_t>(v));
}

// The count, or the failure's message; anything else than Error aborts.
struct Outcome {
    // Empty when the call threw an Error, whose text is then in message.
    std::optional<std::int64_t> count;
    std::string message;
};

// Lets a check treat success and refusal as plain data to compare. The text argument serves only
// the report if a foreign exception arrives.
template <class F>
Outcome attempt(F&& f, const std::string& text) {
    Outcome o;
    try {
        o.count = f();
    } catch (const Error& e) {
        o.message = e.message();
    } catch (...) {
        fail("an exception that is not menutrave::Error", text, "");
    }
    return o;
}

// Applies the strongest check that fits the text: the failure message and the round trip first,
// then the grammar, then equality with the exact rule, and only where that rule does not hold, a
// comparison within a tolerance.
void checkParseCurrency(const std::string& text, char sep) {
    const Outcome got = attempt([&] { return ParseCurrency(text, sep).count; }, text);
    if (!got.count && got.message != messages::invalidFloat(text))
        fail("ParseCurrency: wrong message", text, "got: " + got.message);

    if (got.count) {
        const Currency c{*got.count};
        const std::string written = CurrencyText(c, sep);
        if (written != fuzzref::currencyText(c.count, sep))
            fail("CurrencyText: wrong text", text, "got: " + written);
        const Outcome back = attempt([&] { return ParseCurrency(written, sep).count; }, written);
        // Comparing the optionals also catches a written text that is refused, since an empty
        // count differs from the one first read.
        if (back.count != got.count)
            fail("CurrencyText does not read back", text,
                 "count " + show(c.count) + " wrote '" + written + "'");
    }

    const auto form = fuzzref::readForm(text, sep);
    if (!form) {
        if (got.count)
            fail("ParseCurrency accepted a text outside the grammar", text, "count " + show(*got.count));
        return;
    }
    const std::string magnitude = fuzzref::roundedMagnitude(*form);
    // The magnitude stays a digit string because it can be longer than any integer type holds; an
    // empty result means the text has to be refused.
    const std::optional<std::int64_t> exact = fuzzref::countOf(magnitude, form->negative);

    if (fuzzref::exactRuleHolds(*form)) {
        if (exact != got.count)
            fail("ParseCurrency differs from the exact rule", text,
                 "expected " + (exact ? show(*exact) : std::string("invalid")) + ", got " +
                     (got.count ? show(*got.count) : got.message));
        return;
    }

    // Beyond the exact bounds the extended steps may differ from the exact
    // value by their roundings: two per mantissa digit, six for the factors
    // of ten, and one half at each end. Long mantissas may overflow the
    // extended range, so they are left out.
    if (form->digits.size() > 4000) return;
    // A relative tolerance in units of 2^-64: 20 digits give 56 * 2^-64, about 3e-18.
    const long double tol = static_cast<long double>(2 * form->digits.size() + 16) * 0x1p-64L;
    // The exact magnitude as an extended value (one rounding); longer than
    // 38 digits it is far beyond the range and stands as 1e40.
    long double X = 1e40L;
    // 38 digits always fit 128 unsigned bits, as 10^38 is below 2^128, about 3.4 * 10^38.
    if (magnitude.size() <= 38) {
        fuzzref::U128 m = 0;
        for (char ch : magnitude) m = m * 10 + static_cast<unsigned>(ch - '0');
        X = static_cast<long double>(m);
    }
    const long double bound = 0x1p63L;
    if (got.count) {
        const long double g = std::fabs(static_cast<long double>(*got.count));
        // Allows one whole count plus a relative part. For X = 2^62 and 20 digits that is 1 + 2^62
        // * (56 + 16) * 2^-64 = 19 counts.
        if (std::fabs(g - X) > 1 + X * (tol + 0x1p-60L))
            fail("ParseCurrency far from the exact value beyond the exact bounds", text,
                 "exact magnitude " + magnitude + ", got " + show(*got.count));
    } else if (exact && X < bound * (1 - tol - 0x1p-60L) - 2) {
        // Reached only if the exact count exists and lies below 2^63 by more than the tolerance.
        // Closer to the limit, rounding can tip the result either way, so a refusal is accepted
        // there.
        fail("ParseCurrency refused a text well inside the range", text,
             "exact count " + show(*exact) + ", got " + got.message);
    }
}

void checkParseInteger(const std::string& text) {
    const Outcome got = attempt([&] { return std::int64_t{ParseInteger(text)}; }, text);
    const std::optional<std::int32_t> expected = fuzzref::parseInteger(text);
    if (!got.count && got.message != messages::invalidInteger(text))
        fail("ParseInteger: wrong message", text, "got: " + got.message);
    // With a reference value the result must exist and be equal; without one, any result at all is
    // an error.
    if (expected ? (!got.count || *got.count != *expected) : got.count.has_value())
        fail("ParseInteger differs from the reference", text,
             "expected " + (expected ? show(*expected) : std::string("invalid")) + ", got " +
                 (got.count ? show(*got.count) : got.message));
    if (got.count) {
        // The check above made the count equal to a 32-bit reference value, so the cast loses
        // nothing.
        const auto v = static_cast<std::int32_t>(*got.count);
        const std::string written = IntegerText(v);
        if (written != show(v)) fail("IntegerText: wrong text", text, "got: " + written);
        const Outcome back = attempt([&] { return std::int64_t{ParseInteger(written)}; }, written);
        if (back.count != got.count) fail("IntegerText does not read back", text, written);
    }
}

// Sends one value through three conversions: to a count, to text, and to a whole number by way of
// text. The label stands in for the input text in reports, because the value comes from raw bytes.
void checkReal(long double v, char sep, const std::string& label) {
    const Outcome got = attempt([&] { return CurrencyFromReal(Ext::fromLongDouble(v)).count; }, label);
    const std::optional<std::int64_t> expected = fuzzref::currencyFromReal(v);
    if (!got.count && got.message != messages::invalidOperation)
        fail("CurrencyFromReal: wrong message", label, "got: " + got.message);
    if (expected != got.count)
        fail("CurrencyFromReal differs from the exact reference", label,
             "expected " + (expected ? show(*expected) : std::string("invalid")) + ", got " +
                 (got.count ? show(*got.count) : got.message));

    std::string text;
    std::string message;
    try {
        text = RealText(Ext::fromLongDouble(v), sep);
    } catch (const Error& e) {
        message = e.message();
    } catch (...) {
        fail("RealText: an exception that is not menutrave::Error", label, "");
    }
    // If RealText threw, text is still empty and fails against the expected currency text; if the
    // value has no count, only the invalid-operation message will do.
    if (expected ? text != fuzzref::currencyText(*expected, sep) : message != messages::invalidOperation)
        fail("RealText differs from the reference", label, "got '" + text + "' / " + message);

    const fuzzref::Whole whole = fuzzref::wholeThroughText(v);
    const Outcome w = attempt([&] { return std::int64_t{WholeThroughText(Ext::fromLongDouble(v))}; }, label);
    // The reference supplies the failure message as well, because this conversion can fail in more
    // than one way.
    if (whole.value ? (!w.count || *w.count != *whole.value) : (w.count || w.message != whole.message))
        fail("WholeThroughText differs from the reference", label,
             "expected " + (whole.value ? show(*whole.value) : whole.message) + ", got " +
                 (w.count ? show(*w.count) : w.message));
}

// A canonical extended value from ten bytes: the explicit integer bit agrees
// with the exponent, so no unsupported encoding reaches the arithmetic.
long double extendedFrom(const std::uint8_t* p) {
    // Ten bytes carry the value and the rest is padding. The zeroed buffer gives the copy of
    // sizeof v defined bytes to read.
    unsigned char b[16] = {};
    std::memcpy(b, p, 10);
    const unsigned exp = (static_cast<unsigned>(b[8]) | (static_cast<unsigned>(b[9]) << 8)) & 0x7fffu;
    // The top bit of byte 7 is the integer bit. It must be clear for exponent 0 and set for every
    // other exponent, including the highest, so infinities and NaNs still get through.
    if (exp == 0) b[7] &= 0x7f;
    else b[7] |= 0x80;
    long double v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

std::string hexOf(const std::uint8_t* p, std::size_t n) {
    static const char* const digits = "0123456789abcdef";
    std::string s = "bytes ";
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

}  // namespace

// The same bytes after the first feed every check, so one input exercises the text readers and, if
// long enough, the binary conversions too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char sep = (data[0] & 1) ? '.' : ',';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    checkParseCurrency(text, sep);
    checkParseInteger(text);

    const std::uint8_t* rest = data + 1;
    const std::size_t n = size - 1;
    if (n >= 8) {
        std::int64_t count;
        // Each 64-bit pattern is a usable count, so this reaches the extremes directly, without
        // needing a text that parses to them. memcpy is used because the bytes after the first
        // need not be aligned.
        std::memcpy(&count, rest, sizeof count);
        const Currency c{count};
        const std::string written = CurrencyText(c, sep);
        if (written != fuzzref::currencyText(count, sep))
            fail("CurrencyText: wrong text", written, show(count));
        const Outcome back = attempt([&] { return ParseCurrency(written, sep).count; }, written);
        if (back.count != count) fail("CurrencyText does not read back", written, show(count));
        const double d = currencyToDouble(c);
        if (!fuzzref::nearestDouble(count, d))
            fail("currencyToDouble is not the nearest double", written, show(count));

        double dv;
        std::memcpy(&dv, rest, sizeof dv);
        // Widening a double to long double is exact, so the label's eight bytes fully describe the
        // value tested.
        checkReal(static_cast<long double>(dv), sep, hexOf(rest, 8) + " as a double");
    }
    if (n >= 10) checkReal(extendedFrom(rest), sep, hexOf(rest, 10) + " as an extended real");
    return 0;
}
