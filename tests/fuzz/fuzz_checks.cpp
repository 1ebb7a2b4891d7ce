// The checks and the saved-inputs reader on arbitrary bytes.
//
// The bytes are read as a saved-inputs file: it is refused with an Error, or
// its texts are written back and read again unchanged. Then the first byte
// picks the separator and the rest, cut at the byte 0x1F, gives the six
// fields: the checks never throw, every zero they find lies in [0, L] and
// makes M vanish to within the rounding of its terms.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/exact.h"
#include "command/checks.h"
#include "command/form.h"
#include "command/saved_inputs.h"

namespace {

using namespace menutrave;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_checks: %s\n  %s\n", what, detail.c_str());
    std::abort();
}

void checkSavedInputs(const std::string& bytes) {
    TypedTexts texts;
    try {
        texts = parseSavedInputs(bytes);
    } catch (const Error&) {
        return;
    }
    TypedTexts back;
    try {
        back = parseSavedInputs(savedInputsText(texts));
    } catch (const Error& e) {
        fail("texts read from a file cannot be saved and read again", e.message());
    }
    if (back.L != texts.L || back.Q != texts.Q || back.Ms != texts.Ms || back.Md != texts.Md ||
        back.Ts != texts.Ts || back.Td != texts.Td)
        fail("saved texts read back differently", bytes);
}

std::optional<double> read(const std::string& text, char separator) {
    try {
        return currencyToDouble(ParseCurrency(text, separator));
    } catch (const Error&) {
        return std::nullopt;
    }
}

void checkChecks(const std::string& bytes) {
    if (bytes.empty()) return;
    const char separator = bytes[0];
    std::vector<std::string> parts(1);
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        if (bytes[k] == '\x1F' && parts.size() < 6) parts.emplace_back();
        else parts.back() += bytes[k];
    }
    parts.resize(6);
    const TypedTexts fields{parts[0], parts[1], parts[2], parts[4], parts[3], parts[5]};
    ShownLabels labels;
    labels.pntxt = parts[4];
    labels.untxt = parts[5];
    labels.Mcamptxt = parts[0];
    labels.xmaxtxt = parts[1];
    try {
        const auto lines = runChecks(readForm(fields, separator), separator, labels, Minus::hyphen);
        (void)checksText(lines);
    } catch (...) {
        fail("runChecks threw", bytes);
    }

    const auto L = read(parts[0], separator), Q = read(parts[1], separator), Ms = read(parts[2], separator),
               Ts = read(parts[3], separator);
    if (!L || !Q || !Ms || !Ts) return;
    const BeamInputs in{*L, *Q, *Ms, *Ts};
    const ExactResults p = exactResults(in);
    for (int k = 0; k < p.zeroCount; ++k) {
        const double z = p.zeros[k].store();
        if (z < 0 || z > in.L) fail("a zero outside the span", bytes);
        const double M = momentAt(in, p.zeros[k]).store();
        const double scale = std::fabs(in.Ts * z) + std::fabs(in.Ms) + std::fabs(in.Q * z * z / 2);
        if (std::fabs(M) > scale * 1e-12 + 1e-300) fail("M does not vanish at a zero", bytes);
    }
    if (p.hasMax && !(p.xMax.store() > 0 && p.xMax.store() < in.L + 1e-9 * std::fabs(in.L)))
        fail("a maximum outside the span", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkSavedInputs(bytes);
    checkChecks(bytes);
    return 0;
}
