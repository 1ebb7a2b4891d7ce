// The report's model: what it shows for hand-computed spans, the curve it
// draws for a long span, and the command line that reproduces it.
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/error.h"
#include "command/envelope.h"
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
    EXPECT_EQ(report.table[0].M, "\u221237,31");
    EXPECT_EQ(report.table[0].V, "129,19");
    EXPECT_EQ(report.table[4].x, "1,84");
    EXPECT_EQ(report.table[4].M, "80,634");
    EXPECT_EQ(report.table[4].V, "\u22120,99");
    EXPECT_EQ(report.table[5].x, "2,3");
    EXPECT_EQ(report.table[10].x, "4,6");
    EXPECT_EQ(report.table[10].M, "\u2212191,571");
    EXPECT_EQ(report.table[10].V, "\u2212196,26");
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
    EXPECT_EQ(report.table[10].M, "\u2212191.571");
    EXPECT_NE(report.sampling.find("0.01 m"), std::string::npos);
}

// The diagram marks the exact values: M(0), M(L), the interior extremes and
// the zeros inside the span. 129,19/70,75 = 1,826; the zeros of
// 129,19 x - 37,31 - 35,375 x^2 are (129,19 -+ 106,8208)/70,75.
TEST(Report, MarksTheExactExtremesZerosAndEnds) {
    const Report report = buildReport(defaultRequest());
    ASSERT_EQ(report.moment.marks.size(), 5u);
    EXPECT_NEAR(report.moment.marks[0].at.x, 129.19 / 70.75, 1e-12);
    EXPECT_EQ(report.moment.marks[0].caption.rfind("Mmax = 80,6", 0), 0u) << report.moment.marks[0].caption;
    EXPECT_NEAR(report.moment.marks[1].at.x, 0.31617, 1e-5);
    EXPECT_EQ(report.moment.marks[1].at.y, 0.0);
    EXPECT_NEAR(report.moment.marks[2].at.x, 3.33584, 1e-5);
    EXPECT_EQ(report.moment.marks[3].caption, "M(0) = \u221237,31 kN\u00b7m");
    EXPECT_EQ(report.moment.marks[4].caption, "M(L) = \u2212191,571 kN\u00b7m (minimo)");
    // The shear: both ends and its zero at Ts/Q = 1,826 m.
    ASSERT_EQ(report.shear.marks.size(), 3u);
    EXPECT_EQ(report.shear.marks[1].caption, "V(L) = \u2212196,26 kN");
    EXPECT_NE(report.shear.marks[2].caption.find("1,826"), std::string::npos);
    EXPECT_LE(report.moment.yMin, -191.5);
    EXPECT_GE(report.moment.yMax, 80.6);
}

TEST(Report, AnEndThatIsZeroIsMarkedOnce) {
    // Simply supported, 5 m, 10 kN/m: M(0) = M(L) = 0, the zeros are the ends.
    ReportRequest r = defaultRequest();
    r.texts = testing::spanTexts("5", "10", "0", "25");
    const Report report = buildReport(r);
    std::vector<std::string> captions;
    for (const Mark& m : report.moment.marks) captions.push_back(m.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Mmax = 31,25 kN\u00b7m a x = 2,5 m", "M(0) = 0 kN\u00b7m",
                                                  "M(L) = 0 kN\u00b7m"}));
}

TEST(Report, NoSaggingMomentNoMaximumMark) {
    ReportRequest r = defaultRequest();
    r.texts.Ts = "0";  // every moment negative, the least at the right end
    const Report report = buildReport(r);
    ASSERT_EQ(report.moment.marks.size(), 2u);
    EXPECT_EQ(report.moment.marks[0].caption.rfind("M(0) = \u221237,31", 0), 0u);
    EXPECT_NE(report.moment.marks[1].caption.find("(minimo)"), std::string::npos);
    EXPECT_EQ(report.exact[0].x, "\u2014");
    EXPECT_EQ(report.exact[0].value, "\u2014");
    // V never changes sign inside the span: only its two ends.
    EXPECT_EQ(report.shear.marks.size(), 2u);
}

// Exact results lead; the uplift case by hand: M(x) = -25 x + 5 x^2, least
// at x = 2,5 where M = -31,25; zeros at 0 and 5.
TEST(Report, ExactResultsOfTheUpliftCase) {
    ReportRequest r = defaultRequest();
    r.texts = testing::spanTexts("5", "-10", "0", "-25");
    const Report report = buildReport(r);
    struct Row {
        std::string x, value;
    };
    std::vector<Row> rows;
    for (const ExactRow& e : report.exact) rows.push_back({e.x, e.value});
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(report.exact[0].x, "\u2014");  // no sagging moment anywhere
    EXPECT_EQ(rows[1].x, "2,5");
    EXPECT_EQ(rows[1].value, "\u221231,25");
    EXPECT_EQ(report.exact[1].unit, "kN\u00b7m");
    EXPECT_EQ(rows[2].x, "0");
    EXPECT_EQ(rows[3].x, "5");
    EXPECT_EQ(rows[4].value, "0");         // M(0)
    EXPECT_EQ(rows[5].value, "0");         // M(L)
    EXPECT_EQ(rows[6].value, "\u221225");  // V(0)
    EXPECT_EQ(rows[7].value, "25");        // V(L)
    ASSERT_EQ(report.moment.marks.size(), 3u);
    EXPECT_EQ(report.moment.marks[0].caption, "Mmin = \u221231,25 kN\u00b7m a x = 2,5 m");
}

TEST(Report, ProjectDataAndTheCodeAreIdentified) {
    ReportRequest r = defaultRequest();
    r.project = {"Scuola media",
                 "Trave T12",
                 "SLU 1",
                 "Ing. Anna Bianchi",
                 "Telaio, analisi lineare",
                 "Progettista delle strutture",
                 "Bari"};
    Report report = buildReport(r);
    ASSERT_EQ(report.identification.size(), 6u);
    EXPECT_EQ(report.identification[0].text, "Scuola media");
    EXPECT_EQ(report.identification[3].caption, "Origine delle azioni di estremit\u00e0");
    EXPECT_EQ(report.identification[3].text, "Telaio, analisi lineare");
    EXPECT_EQ(report.identification[4].text, "Ing. Anna Bianchi");
    EXPECT_EQ(report.identification[5].text, "16/12/2026");
    // Where and by whom it is signed, at the end.
    ASSERT_EQ(report.signature.size(), 4u);
    EXPECT_EQ(report.signature[0].text, "Bari, 16/12/2026");
    EXPECT_EQ(report.signature[1].text, "Ing. Anna Bianchi");
    EXPECT_EQ(report.signature[2].text, "Progettista delle strutture");
    EXPECT_EQ(report.signature[3].caption, "Firma");
    EXPECT_NE(report.analysis.at(0).find("Analisi da cui provengono: Telaio, analisi lineare."),
              std::string::npos);
    std::string code;
    for (const InfoRow& row : report.code) code += row.caption + ": " + row.text + "\n";
    for (const char* expected : {"Versione", "Licenza: MIT", "menutrave"})
        EXPECT_NE(code.find(expected), std::string::npos) << expected << "\n" << code;
    // The package names no real author or address: no placeholder stands in.
    for (const char* placeholder : {"example.", "autori di", "maintainers", "Produttore", "Autore"})
        EXPECT_EQ(code.find(placeholder), std::string::npos) << placeholder << "\n" << code;
    // Not given: a dash, not an empty cell.
    report = buildReport(defaultRequest());
    EXPECT_EQ(report.identification[1].text, "\u2014");
}

// Ts and Td the tool worked out name their origin beside the typed one.
TEST(Report, TheOriginOfTheEndActions) {
    struct Case {
        const char* typed;
        ShearsOrigin shears;
        const char* shown;
    };
    const Case cases[] = {
        {"", ShearsOrigin::typed, "\u2014"},
        {"Trave continua", ShearsOrigin::typed, "Trave continua"},
        {"", ShearsOrigin::equilibrium, "Ms e Md: non indicata; Ts e Td: ricavate dall'equilibrio"},
        {"Trave continua", ShearsOrigin::equilibrium,
         "Ms e Md: Trave continua; Ts e Td: ricavate dall'equilibrio"},
    };
    for (const Case& c : cases) {
        ReportRequest r = defaultRequest();
        r.texts = TypedTexts{"6", "20", "90", "0", "75", "45"};
        r.shears = c.shears;
        r.project.origine = c.typed;
        const Report report = buildReport(r);
        EXPECT_EQ(report.identification.at(3).text, c.shown) << c.typed;
        EXPECT_NE(report.judgement.find(std::string(c.shown) == "\u2014" ? "(non indicata)" : c.shown),
                  std::string::npos)
            << report.judgement;
    }
}

// The judgement is this case's own: its checks with their margins, what was
// not checked, and the scheme its span was validated as.
TEST(Report, JudgementStatesTheFindingsOfThisCase) {
    ReportRequest r = defaultRequest();
    const Report balanced = buildReport(r);
    for (const char* expected :
         {"equilibrio alla traslazione verticale, differenza 0 kN su una tolleranza di ",
          "momento all'estremo destro, differenza 0,019 kN\u00b7m su una tolleranza di ",
          "Non sono oggetto di questa relazione le verifiche di resistenza delle sezioni, le deformazioni",
          "non corrisponde a uno schema"})
        EXPECT_NE(balanced.judgement.find(expected), std::string::npos) << expected << "\n"
                                                                        << balanced.judgement;
    r.texts.Td.reset();
    const Report noTd = buildReport(r);
    EXPECT_NE(noTd.judgement.find("equilibrio alla traslazione verticale non eseguito (Td non indicato)"),
              std::string::npos)
        << noTd.judgement;
    r.texts = TypedTexts{"6", "25", "75", "75", "75", "75"};
    const Report fixed = buildReport(r);
    EXPECT_NE(fixed.judgement.find("compresa la campata di progetto come trave incastrata agli estremi"),
              std::string::npos)
        << fixed.judgement;
    EXPECT_NE(balanced.judgement, fixed.judgement);
}

// The user's span beside the closed form its typed end moments fit, run on
// its own L and Q; none where no scheme fits.
TEST(Report, ValidationRunsTheSpanAgainstTheClosedFormThatFitsIt) {
    struct Case {
        TypedTexts texts;
        const char* scheme;
        const char* maximum;  // the closed form's, as printed
    };
    const Case cases[] = {
        {{"6", "25", "0", "0", "75", "75"}, "trave appoggiata", "112,5"},
        {{"6", "25", "75", "75", "75", "75"}, "trave incastrata agli estremi", "37,5"},
        {{"6", "25", "0", "112,5", "56,25", "93,75"},
         "trave appoggiata a sinistra e incastrata a destra",
         "63,2812"},
        {{"6", "25", "112,5", "0", "93,75", "56,25"},
         "trave incastrata a sinistra e appoggiata a destra",
         "63,2812"},
        // Md within its typed rounding of Q·L²/12 = 75.
        {{"6", "25", "75", "75,4", "75", "75"}, "trave incastrata agli estremi", "37,5"},
        {form::initialTexts(), "", nullptr},
        {{"6", "25", "75", "90", "75", "75"}, "", nullptr},
    };
    const std::size_t fixedCases = buildReport(defaultRequest()).validation.size();
    for (const Case& c : cases) {
        ReportRequest r = defaultRequest();
        r.texts = c.texts;
        const Report report = buildReport(r);
        SCOPED_TRACE(*c.texts.Ms + " " + *c.texts.Md);
        EXPECT_EQ(report.validationOwnScheme, c.scheme);
        if (c.maximum == nullptr) {
            EXPECT_EQ(report.validation.size(), fixedCases);
            EXPECT_NE(report.validationOwnNote.find("non corrispondono"), std::string::npos);
            continue;
        }
        ASSERT_EQ(report.validation.size(), fixedCases + 4);
        const ValidationRow& maximum = report.validation[fixedCases];
        EXPECT_EQ(maximum.scheme,
                  std::string("Campata di progetto come ") + c.scheme + " (L = 6 m, Q = 25 kN/m)");
        EXPECT_EQ(maximum.expected, c.maximum);
        for (std::size_t k = fixedCases; k < report.validation.size(); ++k) {
            EXPECT_TRUE(report.validation[k].passed) << report.validation[k].quantity;
            EXPECT_EQ(report.validation[k].computed, report.validation[k].expected)
                << report.validation[k].quantity;
        }
    }
}

TEST(Report, ValidationCasesAreComputedAndPass) {
    for (const char separator : {',', '.'}) {
        ReportRequest r = defaultRequest();
        r.separator = separator;
        r.texts = testing::spanTexts(std::string("4") + separator + "6", "70", "37", "129");
        const Report report = buildReport(r);
        ASSERT_GE(report.validation.size(), 9u);
        std::string forms;
        for (const ValidationRow& v : report.validation) {
            EXPECT_TRUE(v.passed) << v.scheme << " " << v.quantity << ": " << v.computed << " vs "
                                  << v.expected;
            EXPECT_EQ(v.computed, v.expected) << v.scheme << " " << v.quantity;
            forms += v.closedForm + " = " + v.expected + "\n";
        }
        const std::string half = std::string("2") + separator + "25";
        for (const std::string& expected :
             {std::string("Q\u00b7L\u00b2/8 = 45"), std::string("Q\u00b7L\u00b2/24 = 15"),
              std::string("\u2212Q\u00b7L\u00b2/12 = \u221230"),
              std::string("9\u00b7Q\u00b7L\u00b2/128 = 25") + separator + "3125",
              std::string("3\u00b7L/8 = ") + half})
            EXPECT_NE(forms.find(expected), std::string::npos) << expected << "\n" << forms;
    }
}

TEST(Report, VerdictAndJudgementFollowTheChecks) {
    struct Case {
        const char* name;
        std::optional<std::string> Md, Td;
        bool failed;
        const char* verdictStart;
        const char* judgementHas;
    };
    const Case cases[] = {
        {"balanced", "191,59", "196,26", false, "SUPERATI", "giudicati accettabili"},
        {"unbalanced", "100", "0", true, "NON SUPERATI", "NON sono accettabili"},
        {"no right end", std::nullopt, std::nullopt, false, "NON ESEGUITI", "solo se il progettista"},
    };
    for (const Case& c : cases) {
        ReportRequest r = defaultRequest();
        r.texts.Md = c.Md;
        r.texts.Td = c.Td;
        const Report report = buildReport(r);
        EXPECT_EQ(report.checksFailed, c.failed) << c.name;
        EXPECT_EQ(report.verdict.rfind(c.verdictStart, 0), 0u) << c.name << ": " << report.verdict;
        EXPECT_NE(report.judgement.find(c.judgementHas), std::string::npos)
            << c.name << ": " << report.judgement;
    }
}

// L 6, Q 25, Ms 60, Ts 70 give M(L) = -90 and Td = 80: an Md of 100 is
// 11 % off, however Q is typed.
TEST(Report, AWrongMdFailsWhateverTheDigitsOfQ) {
    for (const char* Q : {"25", "25,00"}) {
        ReportRequest r = defaultRequest();
        r.texts = TypedTexts{"6", Q, "60", "100", "70", "80"};
        const Report report = buildReport(r);
        EXPECT_TRUE(report.checksFailed) << Q;
        EXPECT_EQ(report.verdict.rfind("NON SUPERATI", 0), 0u) << Q << ": " << report.verdict;
    }
}

// Ts and Td the tool worked out are not said to be typed, carry no typing
// tolerance, and the command worked them out again.
TEST(Report, ShearsFromTheEquilibriumAreNotTyped) {
    ReportRequest r = defaultRequest();
    r.texts = TypedTexts{"6", "20", "90", "0", "75", "45"};
    const Report typed = buildReport(r);
    r.shears = ShearsOrigin::equilibrium;
    const Report worked = buildReport(r);

    EXPECT_EQ(typed.inputsNote.rfind("I valori sono riportati come digitati", 0), 0u) << typed.inputsNote;
    EXPECT_EQ(worked.inputsNote.find("I valori sono riportati come digitati"), std::string::npos);
    EXPECT_NE(worked.inputsNote.find("Ts e Td sono ricavati dal programma dall'equilibrio"),
              std::string::npos)
        << worked.inputsNote;
    EXPECT_EQ(worked.inputs[4].quantity, "Taglio all'estremo sinistro (ricavato dall'equilibrio)");
    EXPECT_EQ(typed.inputs[4].quantity, "Taglio all'estremo sinistro");
    EXPECT_NE(worked.analysis.at(0).find("Td che il programma ne ricava con l'equilibrio"),
              std::string::npos);
    EXPECT_EQ(typed.analysis.at(0).find("ricava"), std::string::npos);
    EXPECT_NE(worked.tolerance, typed.tolerance);
    EXPECT_NE(worked.tolerance.find("dall'equilibrio"), std::string::npos);
    EXPECT_EQ(equilibriumRow(typed, "equilibrio alla traslazione verticale").values.at(3),
              "tolleranza = 1,12 kN");
    EXPECT_EQ(equilibriumRow(worked, "equilibrio alla traslazione verticale").values.at(3),
              "tolleranza = 0,1201 kN");
    EXPECT_EQ(worked.command, "menutrave-calc --sep , --da-equilibrio --md 0 --controlli -- 6 20 90");

    // Edited since, they are typed values again.
    r.texts.Ts = "75,0";
    const Report edited = buildReport(r);
    EXPECT_EQ(edited.inputsNote, typed.inputsNote);
    EXPECT_EQ(edited.tolerance, typed.tolerance);
}

TEST(Report, NoteAboutTheWindowAndImplementationOnlyInTheAnnex) {
    const Report report = buildReport(defaultRequest());
    std::string main = report.verdict + report.judgement + report.tolerance + report.labelsTitle;
    for (const std::string& p : report.analysis) main += p;
    for (const char* detail : {"80 bit", "mantissa", "n + 1", "finestra appena aperta"})
        EXPECT_EQ(main.find(detail), std::string::npos) << detail;
    EXPECT_NE(report.sampling.find("80 bit"), std::string::npos);
    EXPECT_NE(report.sampling.find("n + 1"), std::string::npos);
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

// The middle span of three equal spans (L = 5 m) under patterned live load:
// by hand, the largest sagging moment is the loaded span's own,
// 87,5·2,5 − 68,75 − 35·2,5²/2 = 40,625 kN·m at mid-span; the largest hogging
// one the support moment with the two spans beside it loaded, −93,75 kN·m, at
// the left end (the right end's equal value lies further along); and the
// outer spans alone loaded leave the span hogging everywhere, so the curve
// of the smallest M never reaches zero and no top bar may be cut.
TEST(ReportEnvelope, ChapterOfTheThreeSpanExample) {
    const Report report = buildReport(threeSpanRequest());
    const EnvelopeChapter& e = report.envelope;
    EXPECT_EQ(e.title, "Inviluppo delle combinazioni");
    ASSERT_EQ(e.rows.size(), 4u);
    EXPECT_EQ(e.rows[2].name, "q sulle campate 1 e 2");
    EXPECT_EQ(e.rows[2].kind, "SLU");
    EXPECT_EQ(e.rows[2].Ms, "93,75");
    EXPECT_EQ(e.rows[2].Td, "81,25");
    EXPECT_FALSE(e.failed);
    ASSERT_FALSE(e.groups.empty());

    std::vector<std::string> captions;
    for (const Mark& m : e.moment.marks) captions.push_back(m.caption);
    EXPECT_NE(
        std::find(captions.begin(), captions.end(), "Mmax = 40,625 kN\u00b7m a x = 2,5 m (q sulla campata)"),
        captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(),
                        "Mmin = \u221293,75 kN\u00b7m a x = 0 m (q sulle campate 1 e 2)"),
              captions.end());
    for (const std::string& caption : captions)
        EXPECT_EQ(caption.find("M minimo = 0"), std::string::npos) << caption;
    // The bottom bars' zones end where the largest M is zero: two marks.
    EXPECT_EQ(std::count_if(captions.begin(), captions.end(),
                            [](const std::string& c) { return c.find("M massimo = 0") == 0; }),
              2);

    // Both curves at mid-span: the loaded span's moment and, below it, the
    // outer spans' 50·2,5 − 68,75 − 20·2,5²/2 = −6,25 kN·m.
    ASSERT_EQ(e.moment.curve.size(), e.momentMin.size());
    bool midSpan = false;
    for (std::size_t k = 0; k < e.moment.curve.size(); ++k) {
        if (std::abs(e.moment.curve[k].x - 2.5) > 1e-12) continue;
        midSpan = true;
        EXPECT_NEAR(e.moment.curve[k].y, 40.625, 1e-9);
        EXPECT_NEAR(e.momentMin[k].y, -6.25, 1e-9);
    }
    EXPECT_TRUE(midSpan);
    EXPECT_NEAR(e.moment.curve.back().x, 5.0, 1e-12);
    EXPECT_NEAR(e.momentMin.front().y, -93.75, 1e-9);
    EXPECT_LE(e.moment.yMin, -93.75);
    EXPECT_GE(e.moment.yMax, 40.625);
}

// The shear envelope's marks by hand. Each row's V(x) = Ts − Q·x is
// straight, so the envelope's extremes lie at the ends. Three-span example:
// the largest Ts, 93,75 kN (q sulle campate 1 e 2), at x = 0, and at x = 5
// 81,25 − 35·5 = −93,75 kN (q sulle campate 2 e 3). At the faces and at d
// the curve of the larger magnitude: on the left 93,75 − 35·x, on the right
// 81,25 − 35·x, so 88,5 at 0,15, 78 at 0,45, 72,75 at 0,6 and their
// opposites at 4,85, 4,55 and 4,4; their rows are in the values above the
// diagram, not in its captions. The uplift table (L = 4): "giù" Q = 10,
// Ts = 20, and "su" Q = −20, Ts = −40; at the faces (0,2 and 3,8) giù gives
// 18 and −18, su −36 and 36, so the smallest V marks the left face and the
// largest the right one; the extremes are su's, −40 at 0 and 40 at 4.
struct ShearCase {
    const char* name;
    ReportRequest request;
    std::vector<std::string> captions;
};

ReportRequest upliftTable() {
    ReportRequest r = defaultRequest();
    r.combinations.rows = {{"gi\u00f9", RowKind::unspecified, "10", "0", "0", "20", "20", std::nullopt},
                           {"su", RowKind::unspecified, "-20", "0", "0", "-40", "-40", std::nullopt}};
    r.combinations.widthLeft = "0,4";
    r.combinations.widthRight = "0,4";
    r.texts = rowTexts("4", r.combinations.rows.front());
    return r;
}

std::vector<ShearCase> shearCases() {
    const std::string one = " (q sulle campate 1 e 2)", two = " (q sulle campate 2 e 3)";
    const std::string largest = "Vmax = 93,75 kN a x = 0 m" + one,
                      smallest = "Vmin = \u221293,75 kN a x = 5 m" + two;
    ReportRequest dOnly = threeSpanRequest();
    dOnly.combinations.distanceD = "0,45";
    return {
        {"no faces", threeSpanRequest(), {largest, smallest}},
        {"d from the axes",
         dOnly,
         {largest, smallest, "V massimo a d dalla faccia sinistra = 78 kN a x = 0,45 m",
          "V minimo a d dalla faccia destra = \u221278 kN a x = 4,55 m"}},
        {"faces and d",
         threeSpanWithFacesRequest(),
         {largest, smallest, "V massimo alla faccia sinistra = 88,5 kN a x = 0,15 m",
          "V massimo a d dalla faccia sinistra = 72,75 kN a x = 0,6 m",
          "V minimo alla faccia destra = \u221288,5 kN a x = 4,85 m",
          "V minimo a d dalla faccia destra = \u221272,75 kN a x = 4,4 m"}},
        {"uplift",
         upliftTable(),
         {"Vmax = 40 kN a x = 4 m (su)", "Vmin = \u221240 kN a x = 0 m (su)",
          "V minimo alla faccia sinistra = \u221236 kN a x = 0,2 m",
          "V massimo alla faccia destra = 36 kN a x = 3,8 m"}},
    };
}

TEST(ReportEnvelope, ShearMarksTheExtremesAndTheFacesTheTableGives) {
    for (const ShearCase& c : shearCases()) {
        SCOPED_TRACE(c.name);
        const EnvelopeChapter e = buildReport(c.request).envelope;
        std::vector<std::string> captions;
        for (const Mark& m : e.shear.marks) captions.push_back(m.caption);
        EXPECT_EQ(captions, c.captions);
        for (const Mark& m : e.shear.marks) {
            EXPECT_GE(m.at.y, e.shear.yMin) << m.caption;
            EXPECT_LE(m.at.y, e.shear.yMax) << m.caption;
        }
    }
}

// Each mark stands where the envelope's own exact section values put it.
TEST(ReportEnvelope, ShearMarksStandOnTheEnvelopesExactValues) {
    const ReportRequest request = threeSpanWithFacesRequest();
    const EnvelopeChapter e = buildReport(request).envelope;
    const Envelope env = computeEnvelope("5", request.combinations, ',');
    ASSERT_TRUE(env.left.atD && env.right.atD);
    const GoverningValue expected[] = {envelopeAt(env, Ext(0.0)).Vmax,
                                       envelopeAt(env, Ext(5.0)).Vmin,
                                       env.left.face.Vmax,
                                       env.left.atD->Vmax,
                                       env.right.face.Vmin,
                                       env.right.atD->Vmin};
    ASSERT_EQ(e.shear.marks.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(e.shear.marks[k].caption);
        EXPECT_EQ(bitsOf(e.shear.marks[k].at.x), bitsOf(expected[k].x.store()));
        EXPECT_EQ(bitsOf(e.shear.marks[k].at.y), bitsOf(expected[k].value.store()));
    }
    // The extremes name their rows; the sections' rows are in the values
    // above the diagram.
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string row = env.rows[static_cast<std::size_t>(expected[k].row)].name;
        const std::string& caption = e.shear.marks[k].caption;
        EXPECT_EQ(caption.substr(caption.size() - row.size() - 3), " (" + row + ")");
    }
}

// Both V curves on the M curves' samples. By hand at mid-span: the loaded
// span and the outer spans give 0, the two patterns beside it ±6,25 kN; at
// x = 0 the largest Ts, 93,75, and the smallest, 50 (q sulle campate esterne).
TEST(ReportEnvelope, ShearCurvesOnTheSamplesOfTheMomentCurves) {
    const EnvelopeChapter e = buildReport(threeSpanRequest()).envelope;
    ASSERT_EQ(e.shear.curve.size(), e.moment.curve.size());
    ASSERT_EQ(e.shearMin.size(), e.moment.curve.size());
    bool midSpan = false;
    for (std::size_t k = 0; k < e.shear.curve.size(); ++k) {
        EXPECT_EQ(bitsOf(e.shear.curve[k].x), bitsOf(e.moment.curve[k].x)) << k;
        EXPECT_EQ(bitsOf(e.shearMin[k].x), bitsOf(e.moment.curve[k].x)) << k;
        EXPECT_LE(e.shearMin[k].y, e.shear.curve[k].y) << k;
        if (std::abs(e.shear.curve[k].x - 2.5) > 1e-12) continue;
        midSpan = true;
        EXPECT_NEAR(e.shear.curve[k].y, 6.25, 1e-9);
        EXPECT_NEAR(e.shearMin[k].y, -6.25, 1e-9);
    }
    EXPECT_TRUE(midSpan);
    EXPECT_EQ(e.shear.curve.front().y, 93.75);
    EXPECT_EQ(e.shearMin.front().y, 50.0);
    EXPECT_LE(e.shear.yMin, -93.75);
    EXPECT_GE(e.shear.yMax, 93.75);
}

TEST(ReportEnvelope, WithoutCombinationsTheReportIsTheSameAndHasNoChapter) {
    ReportRequest request = threeSpanRequest();
    Report withChapter = buildReport(request);
    request.combinations = {};
    const Report without = buildReport(request);
    EXPECT_TRUE(without.envelope.title.empty());
    EXPECT_TRUE(without.envelope.rows.empty());
    EXPECT_TRUE(without.envelope.moment.curve.empty());
    // The judgement names the envelope's verdict too, and nothing else of it.
    const std::string envelopeSentence =
        " Inviluppo delle combinazioni, " + withChapter.envelope.verdict + ".";
    const std::size_t at = withChapter.judgement.find(envelopeSentence);
    ASSERT_NE(at, std::string::npos) << withChapter.judgement;
    withChapter.judgement.erase(at, envelopeSentence.size());
    withChapter.envelope = {};
    expectSameReport(withChapter, without);
}

TEST(ReportEnvelope, ARowThatDoesNotReadStopsTheReportNamingIt) {
    ReportRequest request = threeSpanRequest();
    request.combinations.rows[1].Ms = "1,2x";
    try {
        buildReport(request);
        FAIL() << "a report with a row that does not read";
    } catch (const Error& e) {
        EXPECT_NE(e.message().find(request.combinations.rows[1].name), std::string::npos) << e.message();
    }
}

}  // namespace
}  // namespace menutrave::report
