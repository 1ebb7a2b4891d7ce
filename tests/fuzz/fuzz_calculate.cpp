// The calculate command on arbitrary texts. The first byte picks the
// separator; the rest is L, Q, Ms and Ts separated by line feeds (the last
// text takes whatever follows). Spans with many samples are skipped so that
// one input runs in milliseconds; spans whose count fails, or whose bar
// range wraps, fail before the samples and are kept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/moment.h"
#include "command/calculate.h"
#include "support/default_inputs.h"

namespace {

using namespace menutrave;

constexpr std::int32_t maxIntervals = 5000;

[[noreturn]] void fail(const char* what, const TypedTexts& t, char sep, const std::string& detail) {
    std::fprintf(stderr,
                 "fuzz_calculate: %s\n  separator '%c'\n  L '%s'\n  Q '%s'\n  Ms '%s'\n  Ts '%s'\n  %s\n",
                 what, sep, t.L->c_str(), t.Q->c_str(), t.Ms->c_str(), t.Ts->c_str(), detail.c_str());
    std::abort();
}

bool parses(const std::string& text, char sep) {
    try {
        ParseCurrency(text, sep);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// "'<digits>' is not a valid integer value" for a whole number beyond 32 bits
// that still has a Currency count, as a pixel or the interval count gives.
bool wholeNumberMessage(const std::string& m) {
    const std::string tail = "' is not a valid integer value";
    if (m.size() < tail.size() + 2 || m[0] != '\'' ||
        m.compare(m.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string digits = m.substr(1, m.size() - tail.size() - 1);
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    if (digits.empty() || digits.size() > 15 || (digits.size() > 1 && digits[0] == '0')) return false;
    std::int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    return (v < INT32_MIN || v > INT32_MAX) && v <= 922337203685477 && v >= -922337203685477;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char sep = (data[0] & 1) ? '.' : ',';
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    TypedTexts typed = testing::spanTexts("", "", "", "");
    std::optional<std::string>* fields[4] = {&typed.L, &typed.Q, &typed.Ms, &typed.Ts};
    std::size_t from = 0;
    for (int f = 0; f < 4; ++f) {
        const std::size_t to = f == 3 ? std::string::npos : rest.find('\n', from);
        *fields[f] = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (to == std::string::npos) break;
        from = to + 1;
    }

    // What the command must do, from the steps before the samples.
    std::optional<std::string> expected;  // a message fixed before the samples
    std::int32_t n = 0;
    for (const std::optional<std::string>* f : fields) {
        if (!parses(**f, sep)) {
            expected = messages::invalidFloat(**f);
            break;
        }
    }
    if (!expected) {
        try {
            n = intervalCount(currencyToDouble(ParseCurrency(*typed.L, sep)));
            if (n == INT32_MAX || n < -1) expected = messages::propertyOutOfRange("TProgressBar");
            else if (n > maxIntervals) return 0;
        } catch (const Error& e) {
            expected = e.message();
        }
    }

    testing::MemoryWindow fx;
    std::string message;
    bool completed = false;
    try {
        calculate(typed, sep, fx);
        completed = true;
    } catch (const Error& e) {
        message = e.message();
    } catch (...) {
        fail("an exception that is not menutrave::Error", typed, sep, "");
    }

    if (expected) {
        if (completed || message != *expected)
            fail("wrong failure before the samples", typed, sep,
                 "expected: " + *expected + "\n  got: " + (completed ? std::string("completed") : message));
        if (*expected == messages::propertyOutOfRange("TProgressBar")) {
            if (fx.labels.ntxt != IntegerText(n))
                fail("ntxt after a refused bar", typed, sep, fx.labels.ntxt);
            if (fx.doc.lineCount() != 4)
                fail("document after a refused bar is not the header", typed, sep, "");
        }
        return 0;
    }

    if (!completed) {
        if (message != messages::invalidOperation && !wholeNumberMessage(message))
            fail("a failure among the samples with a foreign message", typed, sep, message);
        return 0;
    }

    const std::int64_t lines = 16 * std::int64_t{n} + 72;
    if (fx.doc.lineCount() != lines)
        fail("document line count", typed, sep,
             "n " + std::to_string(n) + ", lines " + std::to_string(fx.doc.lineCount()));
    const std::string text = fx.doc.text();
    std::int64_t crlf = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) crlf += text[i] == '\r' && text[i + 1] == '\n';
    if (crlf != lines || text.size() < 5 || text.compare(text.size() - 5, 5, "EOF\r\n") != 0)
        fail("document text does not end in EOF after its lines", typed, sep,
             "CR LF count " + std::to_string(crlf));
    if (fx.labels.ntxt != IntegerText(n) || fx.barMaximum != n + 1 || fx.barPosition != n + 1)
        fail("labels or bar after a complete calculation", typed, sep,
             fx.labels.ntxt + " " + std::to_string(fx.barMaximum) + " " + std::to_string(fx.barPosition));
    return 0;
}
