// The report as the bytes the PDF module reads: every report comes back
// exactly, and bytes that are not one whole report are refused without being
// read past their end.
#include "report/encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "calc/error.h"
#include "default_request.h"
#include "same_report.h"

namespace menutrave::report {
namespace {

// Takes reports through encodeReport and back, and feeds decodeReport bytes it must refuse. The
// cases table supplies the reports: each is built inside its test, checked for the feature it is
// named after, encoded, decoded and compared. The refusal tests cut short or patch a valid
// encoding and match the error against this prefix, which is followed by a byte offset. Their
// patches rest on fixed positions, the version at byte 4 and the first text's length at 12, so a
// change of layout must be followed here.
const std::string refusal = "malformed report data at byte ";

// Values buildReport does not make, but which the bytes must carry all the
// same.
Report extremes() {
    Report r;
    r.program = "";
    // The explicit length keeps the zero byte: built from the literal alone, the string would end
    // before it and be empty.
    r.date = std::string("\0\xFF\n", 3);
    r.separator = '\0';
    r.inputs = {{"", "", "", ""}};
    r.identification = {{"", ""}, {"Opera", std::string("a\0b", 3)}};
    r.checksFailed = true;
    r.analysis = {"", "x"};
    r.exact = {{"q", "", "\u2014", "u"}};
    r.validation = {{"s", "q", "f", "e", "c", true}, {"", "", "", "", "", false}};
    r.judgement = "j";
    // One row for each outcome, with the list beside it empty, holding an empty text or holding
    // one text.
    r.checks = {{"a", {}, "", "", CheckRow::Outcome::passed},
                {"b", {"", "x"}, "v", "n", CheckRow::Outcome::failed},
                {"c", {"y"}, "", "", CheckRow::Outcome::information},
                {"d", {}, "", "note", CheckRow::Outcome::notDone}};
    // Minus zero equals zero and NaN differs from itself under ==, so plain comparison could not
    // tell whether these values came back exactly.
    r.moment.curve = {{-0.0, std::numeric_limits<double>::quiet_NaN()},
                      {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
                      {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()}};
    r.moment.marks = {{{1, 2}, "m"}};
    r.moment.xMin = std::numeric_limits<double>::lowest();
    r.shear.yMax = -0.0;
    r.sampleCount = std::numeric_limits<std::size_t>::max();
    r.drawnCount = 3;
    r.envelope.shear.curve = {{0.5, -0.0}, {1, std::numeric_limits<double>::quiet_NaN()}};
    r.envelope.shear.marks = {{{0, -1}, ""}, {{2, 3}, "V"}};
    r.envelope.shear.yMin = -std::numeric_limits<double>::infinity();
    // One point here against two in the shear curve, where the built envelopes have equal numbers:
    // neither length may be taken from the other.
    r.envelope.shearMin = {{std::numeric_limits<double>::denorm_min(), -7}};
    return r;
}

struct Case {
    const char* name;
    // A function rather than a report, so that building happens in the running test and not while
    // the table is initialised.
    std::function<Report()> report;
    // Guards the case itself: if buildReport stopped producing the feature, the round trip would
    // still pass but no longer cover it.
    std::function<void(const Report&)> isWhatItSays;
};

ReportRequest changed(const std::function<void(ReportRequest&)>& change) {
    ReportRequest r = defaultRequest();
    change(r);
    return r;
}

const Case cases[] = {
    {"InitialInputs", [] { return buildReport(defaultRequest()); },
     [](const Report& r) { EXPECT_EQ(r.drawnCount, r.sampleCount); }},
    {"FailedChecks",
     [] {
         return buildReport(changed([](ReportRequest& r) {
             r.texts.Md = "100";
             r.texts.Td = "0";
         }));
     },
     [](const Report& r) {
         // Both equilibrium checks, wherever the list puts them.
         int failed = 0;
         // The comparison adds 1 or 0, so the order of the rows does not matter.
         for (const CheckRow& row : r.checks) failed += row.outcome == CheckRow::Outcome::failed;
         EXPECT_EQ(failed, 2);
     }},
    {"LongSpanThinned",
     [] {
         return buildReport(changed([](ReportRequest& r) {
             r.texts.L = "1000";
             r.texts.Q = "1";
             r.texts.Ms = "0";
             r.texts.Ts = "500";
         }));
     },
     [](const Report& r) {
         // 100001 is what steps of 0,01 over a length of 1000 give with both ends counted: 1000 /
         // 0,01 + 1.
         EXPECT_EQ(r.sampleCount, 100001u);
         EXPECT_LT(r.drawnCount, r.sampleCount);
     }},
    {"NulAndUtf8Texts",
     [] {
         return buildReport(changed([](ReportRequest& r) {
             // The literal is split because \0 followed by 1 would be read as one octal escape.
             // The length is 2 + 1 + 4 = 7, zero byte included.
             r.texts.Md = std::string(
                 "19\0"
                 "1,59",
                 7);
             // Split for the same reason: a hexadecimal escape takes in every hex digit after it,
             // so the 2 would join \x9A. The text has UTF-8 sequences of three, two and four
             // bytes.
             r.texts.Td =
                 "\xE2\x88\x9A"
                 "2 \xC3\xA8 \xF0\x9F\x93\x90";
             r.texts.Ts = " 129,19 ";
             r.date = std::string("16/12\0/2026", 11);
         }));
     },
     [](const Report& r) {
         EXPECT_EQ(r.inputs[3].text, std::string("19\0"
                                                 "1,59",
                                                 7));
         EXPECT_NE(r.command.find('\0'), std::string::npos);
     }},
    {"FullStopSeparator",
     [] {
         return buildReport(changed([](ReportRequest& r) {
             r.separator = '.';
             r.texts = {"4.6", "70.75", "37.31", std::nullopt, "129.19", std::nullopt};
         }));
     },
     [](const Report& r) { EXPECT_EQ(r.results[3].text, "80.6404"); }},
    {"WithTheEnvelope", [] { return buildReport(threeSpanRequest()); },
     [](const Report& r) {
         EXPECT_EQ(r.envelope.rows.size(), 4u);
         EXPECT_EQ(r.envelope.moment.curve.size(), r.envelope.momentMin.size());
         EXPECT_EQ(r.envelope.shear.curve.size(), r.envelope.shearMin.size());
         EXPECT_EQ(r.envelope.shear.marks.size(), 2u);  // the extremes only: no faces, no d
     }},
    {"WithTheEnvelopeAtTheFaces", [] { return buildReport(threeSpanWithFacesRequest()); },
     [](const Report& r) {
         // The extremes, and one value at each face and at each d.
         EXPECT_EQ(r.envelope.shear.marks.size(), 6u);
         // Moment against shear on purpose: both diagrams must have the same number of points.
         EXPECT_EQ(r.envelope.moment.curve.size(), r.envelope.shearMin.size());
     }},
    {"ValuesNoCalculationGives", extremes, [](const Report&) {}},
};

class Encoding : public ::testing::TestWithParam<Case> {};

TEST_P(Encoding, ReadsBackExactly) {
    const Report report = GetParam().report();
    GetParam().isWhatItSays(report);
    const std::string bytes = encodeReport(report);
    expectSameReport(decodeReport(bytes), report);
}

// googletest accepts only letters, digits and underscores in these names, and no two alike.
INSTANTIATE_TEST_SUITE_P(Reports, Encoding, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes given, in a buffer of exactly their size, so that a read past
// the end is one a memory checker sees.
void expectRefused(const std::string& bytes, std::size_t size) {
    const std::unique_ptr<char[]> exact(new char[size == 0 ? 1 : size]);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), exact.get());
    try {
        decodeReport(std::string_view(exact.get(), size));
        ADD_FAILURE() << "the first " << size << " of " << bytes.size() << " bytes were read as a report";
    } catch (const Error& e) {
        // Fatal, since the number is parsed from what follows the prefix. It leaves only this
        // function, so the caller has to look for the failure itself.
        ASSERT_EQ(e.message().substr(0, refusal.size()), refusal) << e.message();
        // The byte it names lies within what it was given.
        EXPECT_LE(std::stoull(e.message().substr(refusal.size())), size) << e.message();
    }
}

TEST(EncodingRefuses, EveryTruncation) {
    for (const Report& report : {buildReport(defaultRequest()), extremes()}) {
        const std::string bytes = encodeReport(report);
        // Stops one short of the full size, because the whole encoding is valid.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            expectRefused(bytes, size);
            // Ends at the first failure; otherwise one fault could be reported again for thousands
            // of sizes.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Eight bytes, least significant first: 05 01 and six zeros give 5 + 256 = 261. The cast to
// unsigned char keeps a byte above 127 from being sign-extended over the higher ones. The caller
// must leave eight bytes from at.
std::uint64_t wholeAt(const std::string& bytes, std::size_t at) {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= std::uint64_t{static_cast<unsigned char>(bytes[at + k])} << (8 * k);
    return v;
}

void setWholeAt(std::string& bytes, std::size_t at, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

std::string refusedWith(const std::string& bytes) {
    try {
        decodeReport(bytes);
    } catch (const Error& e) {
        return e.message();
    }
    // Cannot begin with the refusal prefix, so one string comparison tells acceptance from each
    // refusal.
    return "read as a report";
}

TEST(EncodingRefuses, Corruptions) {
    const Report report = buildReport(defaultRequest());
    const std::string valid = encodeReport(report);
    // The unpatched bytes must be accepted, or the refusals below would prove nothing about the
    // patches.
    ASSERT_EQ(refusedWith(valid), "read as a report");

    std::string bytes = valid;
    bytes[0] = 'm';
    EXPECT_EQ(refusedWith(bytes), refusal + "0");

    bytes = valid;
    setWholeAt(bytes, 4, encodingVersion + 1);
    EXPECT_EQ(refusedWith(bytes), refusal + "4");

    EXPECT_EQ(refusedWith(valid + '\0'), refusal + std::to_string(valid.size()));

    // The program's name, the first text, claiming more bytes than there are.
    bytes = valid;
    ASSERT_EQ(wholeAt(bytes, 12), report.program.size());
    // All bits set: added to a position it wraps round, 20 + (2^64 - 1) giving 19, so a bounds
    // check made by that sum would pass.
    setWholeAt(bytes, 12, ~std::uint64_t{0});
    EXPECT_EQ(refusedWith(bytes).substr(0, refusal.size()), refusal);
    // A length that does not wrap but is still too long, as 20 of those bytes lie before the text.
    setWholeAt(bytes, 12, valid.size());
    EXPECT_EQ(refusedWith(bytes).substr(0, refusal.size()), refusal);

    // The count of input rows, after four texts and the separator, far
    // beyond what the bytes could hold.
    const std::size_t inputsAt = 12 + 8 + report.program.size() + 8 + report.version.size() + 8 +
                                 report.commit.size() + 8 + report.date.size() + 1;
    bytes = valid;
    // Fails here, before the patch, if a field is added ahead of the rows and the sum above no
    // longer finds their count.
    ASSERT_EQ(wholeAt(bytes, inputsAt), report.inputs.size());
    // A row of four empty texts takes 32 bytes in lengths alone, and 2^62 * 32 wraps to 0 in 64
    // bits, so multiplying would hide the excess.
    setWholeAt(bytes, inputsAt, std::uint64_t{1} << 62);
    EXPECT_EQ(refusedWith(bytes), refusal + std::to_string(inputsAt + 8));

    // An outcome no check has: the one byte where two reports differing only
    // in it differ.
    Report other = report;
    other.checks[0].outcome = CheckRow::Outcome::notDone;
    const std::string otherBytes = encodeReport(other);
    // Equal sizes let the loop index both strings and compare them byte by byte.
    ASSERT_EQ(otherBytes.size(), valid.size());
    std::size_t outcomeAt = 0, differing = 0;
    for (std::size_t k = 0; k < valid.size(); ++k)
        if (valid[k] != otherBytes[k]) outcomeAt = k, ++differing;
    // Also fails if the first check was already notDone, when no byte would differ and outcomeAt
    // would stay 0.
    ASSERT_EQ(differing, 1u);
    bytes = valid;
    bytes[outcomeAt] = 4;
    // The error names the outcome's own byte, whereas the excessive count is refused at the byte
    // after it.
    EXPECT_EQ(refusedWith(bytes), refusal + std::to_string(outcomeAt));
}

}  // namespace
}  // namespace menutrave::report
