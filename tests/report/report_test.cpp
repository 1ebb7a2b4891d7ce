// The report's model: what it shows for hand-computed spans, the curve it
// draws for a long span, and the command line that reproduces it.
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/memory_window.h"
#include "default_request.h"
#include "same_report.h"
#include "support/default_inputs.h"
#include "support/files.h"

namespace menutrave::report {
namespace {

// A check's row by its caption: the exact values come first in the list.
const CheckRow& equilibriumRow(const Report& report, const std::string& quantity) {
    for (const CheckRow& row : report.checks)
        if (row.quantity == quantity) return row;
    throw std::runtime_error("no check row " + quantity);
}

TEST(Report, ShowsTheInputsAsTypedAndTheResultsAsTheLabels) {
    ReportRequest r = defaultRequest();
    r.texts.Ms = " 37,31";  // blanks are part of what was typed
    const Report report = buildReport(r);
    ASSERT_EQ(report.inputs.size(), 6u);
    EXPECT_EQ(report.inputs[0].text, "4,6");
    EXPECT_EQ(report.inputs[2].text, " 37,31");
    EXPECT_EQ(report.inputs[3].symbol, "Md");
    EXPECT_EQ(report.inputs[3].text, "191,59");
    EXPECT_EQ(report.date, "16/12/2026");
    EXPECT_FALSE(report.version.empty());
    EXPECT_FALSE(report.commit.empty());

    MemoryWindow window;
    calculate(testing::spanTexts(*r.texts.L, *r.texts.Q, *r.texts.Ms, *r.texts.Ts), ',', window);
    const std::vector<std::string> shown{window.labels.ntxt, window.labels.pntxt, window.labels.untxt,
                                         window.labels.Mcamptxt, window.labels.xmaxtxt};
    ASSERT_EQ(report.results.size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(report.results[k].text, shown[k]) << k;
    EXPECT_EQ(report.results[3].text, "80,6404");
    EXPECT_EQ(report.sampleCount, 461u);
}

// M(x) = 129,19 x - 37,31 - 70,75 x^2/2 and V(x) = 129,19 - 70,75 x by hand.
TEST(Report, TableAtTenthsOfTheSpan) {
    const Report report = buildReport(defaultRequest());
    ASSERT_EQ(report.table.size(), 11u);
    EXPECT_EQ(report.table[0].x, "0");
    EXPECT_EQ(report.table[0].M, "-37,31");
    EXPECT_EQ(report.table[0].V, "129,19");
    EXPECT_EQ(report.table[4].x, "1,84");
    EXPECT_EQ(report.table[4].M, "80,634");
    EXPECT_EQ(report.table[4].V, "-0,99");
    EXPECT_EQ(report.table[5].x, "2,3");
    EXPECT_EQ(report.table[10].x, "4,6");
    EXPECT_EQ(report.table[10].M, "-191,571");
    EXPECT_EQ(report.table[10].V, "-196,26");
}

TEST(Report, SeparatorOfTheRequest) {
    ReportRequest r = defaultRequest();
    r.separator = '.';
    r.texts.L = "4.6";
    r.texts.Q = "70.75";
    r.texts.Ms = "37.31";
    r.texts.Ts = "129.19";
    const Report report = buildReport(r);
    EXPECT_EQ(report.results[3].text, "80.6404");
    EXPECT_EQ(report.table[10].M, "-191.571");
    EXPECT_NE(report.sampling.find("0.01 m"), std::string::npos);
}

TEST(Report, MarksTheMaximumAndTheZeroPointsOfTheSamples) {
    const Report report = buildReport(defaultRequest());
    ASSERT_EQ(report.moment.marks.size(), 3u);
    EXPECT_DOUBLE_EQ(report.moment.marks[0].at.x, 1.83);
    EXPECT_NE(report.moment.marks[0].caption.find("80,6404"), std::string::npos);
    EXPECT_DOUBLE_EQ(report.moment.marks[1].at.x, 0.31);
    EXPECT_NE(report.moment.marks[1].caption.find("0,31"), std::string::npos);
    EXPECT_DOUBLE_EQ(report.moment.marks[2].at.x, 3.34);
    EXPECT_NE(report.moment.marks[2].caption.find("3,34"), std::string::npos);
    // The shear: both ends and its zero at Ts/Q = 1,826 m.
    ASSERT_EQ(report.shear.marks.size(), 3u);
    EXPECT_NE(report.shear.marks[2].caption.find("1,826"), std::string::npos);
    EXPECT_LE(report.moment.yMin, -191.5);
    EXPECT_GE(report.moment.yMax, 80.6);
}

TEST(Report, NoZeroMarkWhereNoSampleReportedOne) {
    ReportRequest r = defaultRequest();
    r.texts.Ts = "0";  // every moment negative: no sagging part, so no zero bounds one
    const Report report = buildReport(r);
    ASSERT_EQ(report.moment.marks.size(), 1u);
    EXPECT_EQ(report.moment.marks[0].caption.find("nullo"), std::string::npos);
    // V never changes sign inside the span: only its two ends.
    EXPECT_EQ(report.shear.marks.size(), 2u);
}

TEST(Report, LongSpanIsThinnedKeepingEndsAndExtremes) {
    ReportRequest r = defaultRequest();
    r.texts.L = "1000";
    r.texts.Q = "1";
    r.texts.Ms = "0";
    r.texts.Ts = "500";
    const Report report = buildReport(r);
    EXPECT_EQ(report.sampleCount, 100001u);
    EXPECT_LE(report.drawnCount, maxDrawnPoints + 4);
    EXPECT_GE(report.drawnCount, maxDrawnPoints / 4);  // at least one point per run
    const std::vector<Point>& curve = report.moment.curve;
    EXPECT_EQ(curve.front().x, 0.0);
    EXPECT_NEAR(curve.back().x, 1000.0, 1e-9);
    for (std::size_t k = 1; k < curve.size(); ++k) ASSERT_LT(curve[k - 1].x, curve[k].x) << k;
    // The sampled maximum, M(500) = 125000, is one of the drawn points.
    const auto top = std::max_element(curve.begin(), curve.end(), [](Point a, Point b) { return a.y < b.y; });
    EXPECT_EQ(top->y, report.moment.marks[0].at.y);
    EXPECT_EQ(report.results[3].text, "125000");
}

TEST(Report, FailsAsTheCalculationWithTheFirstBadField) {
    ReportRequest r = defaultRequest();
    r.texts.Q = "abc";
    try {
        buildReport(r);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "'abc' is not a valid floating point value");
    }
}

TEST(Report, RightEndActionsNeedNotBeGivenNorValid) {
    ReportRequest r = defaultRequest();
    r.texts.Md.reset();
    r.texts.Td = "xyz";
    const Report report = buildReport(r);
    EXPECT_EQ(report.inputs[3].text, "non indicato");
    EXPECT_EQ(report.inputs[5].text, "xyz");
    const CheckRow& vertical = equilibriumRow(report, "equilibrio alla traslazione verticale");
    const CheckRow& moment = equilibriumRow(report, "momento all'estremo destro");
    // Both equilibrium checks say why they could not be made; the rest stand.
    EXPECT_EQ(vertical.outcome, CheckRow::Outcome::notDone);
    EXPECT_EQ(moment.outcome, CheckRow::Outcome::notDone);
    EXPECT_NE(vertical.note.find("xyz"), std::string::npos) << vertical.note;
}

TEST(Report, ChecksOfTheInitialInputsPass) {
    const Report report = buildReport(defaultRequest());
    const CheckRow& vertical = equilibriumRow(report, "equilibrio alla traslazione verticale");
    EXPECT_EQ(vertical.outcome, CheckRow::Outcome::passed);
    EXPECT_EQ(equilibriumRow(report, "momento all'estremo destro").outcome, CheckRow::Outcome::passed);
    bool named = false;
    for (const std::string& v : vertical.values) named = named || v.find("325,45") != std::string::npos;
    EXPECT_TRUE(named);
}

// The batch command's way: one calculate() with the window's effects and
// the report's curve as its observer, the report made from that pass.
Report reportOfOnePass(const ReportRequest& r) {
    const FormReading reading = readForm(r.texts, r.separator);
    ReportCurve curve(reading.beamInputs());
    MemoryWindow window;
    const Results results = calculate(reading, r.separator, window, &curve);
    return buildReport(r, reading, results, curve);
}

TEST(ReportOfOnePass, IsTheReportOfTheRequest) {
    ReportRequest failing = defaultRequest();
    failing.texts.Md = "100";
    ReportRequest thinned = defaultRequest();
    thinned.texts = testing::spanTexts("1000", "1", "0", "500");
    ReportRequest degenerate = defaultRequest();
    degenerate.texts.L = "-0,01";
    for (const ReportRequest& r : {defaultRequest(), failing, thinned, degenerate}) {
        SCOPED_TRACE(*r.texts.L + " " + r.texts.Md.value_or("-"));
        expectSameReport(reportOfOnePass(r), buildReport(r));
    }
}

TEST(ReportOfOnePass, RefusesACurveThatSawAnotherCalculation) {
    const ReportRequest r = defaultRequest();
    const FormReading reading = readForm(r.texts, r.separator);
    const ReportCurve unseen(reading.beamInputs());
    const Results results = calculateResults(reading, r.separator);
    EXPECT_THROW(buildReport(r, reading, results, unseen), std::logic_error);
}

// What the shell reads back from a quoted word.
std::string throughShell(const std::string& word) { return testing::commandOutput("printf '%s' " + word); }

TEST(ShellQuoting, EveryTextReadsBackUnchanged) {
    const char* const texts[] = {"4,6",  "-0,02",    "",      " 4,6 ", "it's",    "''",   "$(touch /tmp/x)",
                                 "`id`", "a\"b\\c",  "*",     "~",     "a;b|c&d", "x\ny", "!",
                                 "#",    "\xC3\xA8", "--help"};
    for (const char* text : texts) EXPECT_EQ(throughShell(shellQuoted(text)), text) << text;
    EXPECT_EQ(shellQuoted("4,6"), "4,6");
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
}

TEST(ShellQuoting, CommandOfTheReport) {
    EXPECT_EQ(buildReport(defaultRequest()).command,
              "menutrave-calc --sep , --md 191,59 --td 196,26 --controlli -- 4,6 70,75 37,31 129,19");
    ReportRequest r = defaultRequest();
    r.texts.Md.reset();
    r.texts.Td.reset();
    r.separator = ' ';
    r.texts.L = "4 6";  // no number, but the text is what the command gets
    EXPECT_EQ(reproducingCommand(r), "menutrave-calc --sep ' ' --controlli -- '4 6' 70,75 37,31 129,19");
}

}  // namespace
}  // namespace menutrave::report
