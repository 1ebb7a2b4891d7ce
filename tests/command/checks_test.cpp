// The checks against values worked out by hand. The expected figures come
// from exact rational arithmetic on the decimal inputs (Python's fractions,
// square roots to 60 digits), rounded to four decimals by hand; the doubles
// and the extended steps only move them at the 14th digit, far from a
// rounding boundary, except where a test says otherwise.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "calc/currency.h"
#include "calc/exact.h"
#include "command/checks.h"
#include "command/form.h"

namespace menutrave {
namespace {

const CheckLine& lineOf(const std::vector<CheckLine>& lines, CheckKind kind) {
    for (const CheckLine& line : lines)
        if (line.kind == kind) return line;
    throw std::runtime_error("no such check line");
}

std::optional<std::string> termOf(const CheckLine& line, const std::string& name) {
    for (const CheckTerm& term : line.terms)
        if (term.name == name) return term.value;
    return std::nullopt;
}

double number(const std::string& text) { return currencyToDouble(ParseCurrency(text, ',')); }

// The texts in the order the checks take up the end actions.
TypedTexts texts(const char* L, const char* Q, const char* Ms, const char* Ts, std::optional<std::string> Md,
                 std::optional<std::string> Td) {
    return TypedTexts{L, Q, Ms, std::move(Md), Ts, std::move(Td)};
}

// The zero and maximum labels; the interval count plays no part.
ShownLabels sampled(const char* first, const char* last, const char* max, const char* position) {
    ShownLabels labels;
    labels.pntxt = first;
    labels.untxt = last;
    labels.Mcamptxt = max;
    labels.xmaxtxt = position;
    return labels;
}

std::vector<CheckLine> runChecks(const TypedTexts& t, char separator,
                                 const std::optional<ShownLabels>& labels) {
    return menutrave::runChecks(readForm(t, separator), separator, labels, Minus::hyphen);
}

const TypedTexts initialFields = form::initialTexts();
// What the labels show after "calcola" with those inputs.
const ShownLabels initialLabels = sampled("0,31", "3,34", "80,6404", "1,83");

TEST(Checks, InitialInputsBalanceWithinTolerance) {
    const auto lines = runChecks(initialFields, ',', initialLabels);

    const CheckLine& vertical = lineOf(lines, CheckKind::verticalEquilibrium);
    // Ts + Td = 129.19 + 196.26 = 325.45 = 70.75 * 4.6.
    EXPECT_EQ(termOf(vertical, "Ts + Td"), "325,45");
    EXPECT_EQ(termOf(vertical, "Q\u00b7L"), "325,45");
    EXPECT_EQ(termOf(vertical, "differenza"), "0");
    // Half units 0,005 of Ts and Td (Q and L are data, exact): 0.005 +
    // 0.005, plus 0.001 * 325.45 = 0.33545: a tie at the fifth decimal, which
    // the doubles decide; only its size is checked.
    EXPECT_NEAR(number(*termOf(vertical, "tolleranza")), 0.33545, 0.00006);
    EXPECT_EQ(vertical.verdict, Verdict::withinTolerance);
    EXPECT_EQ(vertical.terms[0].unit, "kN");

    const CheckLine& moment = lineOf(lines, CheckKind::endMoment);
    // 129.19*4.6 - 37.31 - 70.75*4.6^2/2 = 594.274 - 37.31 - 748.535.
    EXPECT_EQ(termOf(moment, "Ts\u00b7L - Ms - Q\u00b7L\u00b2/2"), "-191,571");
    EXPECT_EQ(termOf(moment, "-Md"), "-191,59");
    EXPECT_EQ(termOf(moment, "differenza"), "0,019");
    // 0.005 * 4.6 + 0.005 + 0.005 + 0.001 * 594.274 (Ts*L).
    EXPECT_NEAR(number(*termOf(moment, "tolleranza")), 0.627274, 0.00006);
    EXPECT_EQ(moment.verdict, Verdict::withinTolerance);
    EXPECT_EQ(moment.terms[0].unit, "kN\u00b7m");
}

TEST(Checks, InitialInputsExtremesBesideTheLabels) {
    const auto lines = runChecks(initialFields, ',', initialLabels);

    // x = 12919/7075 = 1.8260070671...; M = 129.19^2/141.5 - 37.31 = 80.6409265...
    const CheckLine& max = lineOf(lines, CheckKind::maxMoment);
    EXPECT_EQ(termOf(max, "esatto"), "80,6409");
    EXPECT_EQ(termOf(max, "campionato"), "80,6404");
    EXPECT_EQ(termOf(max, "differenza"), "-0,0005");  // 80.6404 - 80.6409265
    const CheckLine& position = lineOf(lines, CheckKind::maxPosition);
    EXPECT_EQ(termOf(position, "esatto"), "1,826");
    EXPECT_EQ(termOf(position, "differenza"), "0,004");  // 1.83 - 1.8260071
    EXPECT_EQ(position.terms[0].unit, "m");

    // Roots of 35.375 x^2 - 129.19 x + 37.31: 0.3161719229..., 3.3358422113...
    const CheckLine& first = lineOf(lines, CheckKind::firstZero);
    EXPECT_EQ(termOf(first, "esatto"), "0,3162");
    EXPECT_EQ(termOf(first, "campionato"), "0,31");
    EXPECT_EQ(termOf(first, "differenza"), "-0,0062");
    const CheckLine& last = lineOf(lines, CheckKind::lastZero);
    EXPECT_EQ(termOf(last, "esatto"), "3,3358");
    EXPECT_EQ(termOf(last, "differenza"), "0,0042");

    EXPECT_EQ(termOf(lineOf(lines, CheckKind::shearLeft), "V(0) = Ts"), "129,19");
    const CheckLine& right = lineOf(lines, CheckKind::shearRight);
    EXPECT_EQ(termOf(right, "V(L) = Ts - Q\u00b7L"), "-196,26");
    EXPECT_EQ(termOf(right, "-Td"), "-196,26");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::shearZero), "x = Ts/Q"), "1,826");
}

TEST(Checks, SymmetricSpan) {
    // L 6, Q 20, Ms = Md = 30, Ts = Td = 60: the load 120 shared equally,
    // M(6) = 360 - 30 - 360 = -30, the maximum 60^2/40 - 30 = 60 at 3, the
    // zeros 3 -+ sqrt(6) = 0.5505102572..., 5.4494897427...
    const TypedTexts fields = texts("6", "20", "30", "60", "30", "60");
    const auto lines = runChecks(fields, ',', sampled("0,55", "5,45", "60", "3"));
    const CheckLine& vertical = lineOf(lines, CheckKind::verticalEquilibrium);
    EXPECT_EQ(termOf(vertical, "differenza"), "0");
    // Every end action typed to units: 0.5 + 0.5 + 0.001 * 120.
    EXPECT_EQ(termOf(vertical, "tolleranza"), "1,12");
    const CheckLine& moment = lineOf(lines, CheckKind::endMoment);
    EXPECT_EQ(termOf(moment, "Ts\u00b7L - Ms - Q\u00b7L\u00b2/2"), "-30");
    // 0.5 * 6 + 0.5 + 0.5 + 0.001 * 360.
    EXPECT_EQ(termOf(moment, "tolleranza"), "4,36");
    EXPECT_EQ(moment.verdict, Verdict::withinTolerance);
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "esatto"), "60");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "differenza"), "0");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxPosition), "esatto"), "3");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::firstZero), "esatto"), "0,5505");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::firstZero), "differenza"), "-0,0005");
    const CheckLine& last = lineOf(lines, CheckKind::lastZero);
    EXPECT_EQ(termOf(last, "esatto"), "5,4495");
    EXPECT_EQ(termOf(last, "campionato"), "5,45");
    EXPECT_EQ(termOf(last, "differenza"), "0,0005");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::shearRight), "V(L) = Ts - Q\u00b7L"), "-60");
}

TEST(Checks, NoLoadMakesTheMomentLinear) {
    // L 4, Q 0, Ms 10, Ts 5: M = 5x - 10, zero at 2 where the sagging part
    // begins (so "primo nullo"); M(4) = 10 against -Md = -10: 20 apart, the
    // tolerance 0.5 * 4 + 0.5 + 0.5 * 8 + 0.5 + 0.001 * 20 = 7.02. Ts + Td =
    // 0 = Q*L within 0.5 + 0.5 + 0.5 * 4 + 0.001 * 5.
    const TypedTexts fields = texts("4", "0", "10", "5", "10", "-5");
    const auto lines = runChecks(fields, ',', std::nullopt);
    const CheckLine& vertical = lineOf(lines, CheckKind::verticalEquilibrium);
    EXPECT_EQ(termOf(vertical, "tolleranza"), "1,005");  // Q typed "0" is exact
    EXPECT_EQ(vertical.verdict, Verdict::withinTolerance);
    const CheckLine& moment = lineOf(lines, CheckKind::endMoment);
    EXPECT_EQ(termOf(moment, "Ts\u00b7L - Ms - Q\u00b7L\u00b2/2"), "10");
    EXPECT_EQ(termOf(moment, "differenza"), "20");
    EXPECT_EQ(termOf(moment, "tolleranza"), "3,02");
    EXPECT_EQ(moment.verdict, Verdict::beyondTolerance);

    const CheckLine& max = lineOf(lines, CheckKind::maxMoment);
    EXPECT_EQ(max.verdict, Verdict::notChecked);
    EXPECT_NE(max.note.find("Q = 0"), std::string::npos);
    EXPECT_EQ(lineOf(lines, CheckKind::lastZero).verdict, Verdict::notChecked);
    const CheckLine& first = lineOf(lines, CheckKind::firstZero);
    EXPECT_EQ(termOf(first, "esatto"), "2");
    EXPECT_FALSE(termOf(first, "campionato"));  // no labels given
    EXPECT_EQ(lineOf(lines, CheckKind::shearZero).verdict, Verdict::notChecked);
}

TEST(Checks, MaximumOutsideTheSpan) {
    // L 2, Q 10, Ms 0, Ts 30: Ts/Q = 3 lies past the end; the zeros of
    // 30x - 5x^2 are 0 and 6, only 0 in the span (before mid-span).
    const TypedTexts fields = texts("2", "10", "0", "30", std::nullopt, std::nullopt);
    const auto lines = runChecks(fields, ',', sampled("0", "000,00", "40", "2,01"));
    const CheckLine& max = lineOf(lines, CheckKind::maxMoment);
    EXPECT_EQ(max.verdict, Verdict::notChecked);
    EXPECT_NE(max.note.find("x = Ts/Q = 3 m fuori dalla campata"), std::string::npos) << max.note;
    EXPECT_EQ(lineOf(lines, CheckKind::maxPosition).verdict, Verdict::notChecked);
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::firstZero), "esatto"), "0");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::firstZero), "differenza"), "0");
    EXPECT_EQ(lineOf(lines, CheckKind::lastZero).verdict, Verdict::notChecked);
    const CheckLine& shearZero = lineOf(lines, CheckKind::shearZero);
    EXPECT_EQ(termOf(shearZero, "x = Ts/Q"), "3");
    EXPECT_EQ(shearZero.note, "fuori dalla campata");
    // Md and Td not given: the equilibrium checks say so.
    EXPECT_EQ(lineOf(lines, CheckKind::verticalEquilibrium).note, "Td non indicato");
    EXPECT_EQ(lineOf(lines, CheckKind::endMoment).note, "Md non indicato");
}

TEST(Checks, NoRealZero) {
    // L 4, Q 10, Ms 100, Ts 10: 5x^2 - 10x + 100 has discriminant 100 - 2000.
    const auto lines = runChecks(texts("4", "10", "100", "10", "0", "0"), ',', std::nullopt);
    EXPECT_EQ(lineOf(lines, CheckKind::firstZero).verdict, Verdict::notChecked);
    EXPECT_EQ(lineOf(lines, CheckKind::lastZero).verdict, Verdict::notChecked);
    // Ts/Q = 1, M(1) = 10 - 100 - 5 = -95.
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "esatto"), "-95");
    EXPECT_EQ(lineOf(lines, CheckKind::maxMoment).note,
              "il momento è negativo su tutta la campata: il campionamento parte da 0");
}

TEST(Checks, BadFieldsStopOnlyTheirOwnChecks) {
    TypedTexts fields = initialFields;
    fields.Md = "191.59";  // a full stop where the separator is a comma
    auto lines = runChecks(fields, ',', initialLabels);
    const CheckLine& moment = lineOf(lines, CheckKind::endMoment);
    EXPECT_EQ(moment.verdict, Verdict::notChecked);
    EXPECT_EQ(moment.note, "Md: '191.59' is not a valid floating point value");
    EXPECT_TRUE(moment.terms.empty());
    EXPECT_EQ(lineOf(lines, CheckKind::verticalEquilibrium).verdict, Verdict::withinTolerance);
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "esatto"), "80,6409");

    fields = initialFields;
    fields.L = " ";
    lines = runChecks(fields, ',', initialLabels);
    for (CheckKind kind : {CheckKind::verticalEquilibrium, CheckKind::endMoment, CheckKind::maxMoment,
                           CheckKind::firstZero, CheckKind::shearRight})
        EXPECT_EQ(lineOf(lines, kind).note, "L: ' ' is not a valid floating point value");
    // V(0) = Ts needs no L.
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::shearLeft), "V(0) = Ts"), "129,19");
}

TEST(Checks, SeparatorOfTheTexts) {
    const auto lines = runChecks(texts("4.6", "70.75", "37.31", "129.19", "191.59", "196.26"), '.',
                                 sampled("0.31", "3.34", "80.6404", "1.83"));
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::endMoment), "differenza"), "0.019");
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "differenza"), "-0.0005");
}

TEST(Checks, ValuesBeyondTheCurrencyRangeAreNamedNotThrown) {
    // Ts^2 / (2Q) is about 4e28: no text form, but the list is still made.
    const auto lines =
        runChecks(texts("900000000000000", "10", "0", "900000000000000", "0", "0"), ',', std::nullopt);
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "esatto"), "fuori scala");
}

TEST(Checks, PlainText) {
    const auto lines = runChecks(initialFields, ',', initialLabels);
    const std::string text = checksText(lines);
    EXPECT_NE(text.find("momento all'estremo destro: Ts\u00b7L - Ms - Q\u00b7L\u00b2/2 = -191,571 "
                        "kN\u00b7m; -Md = -191,59 kN\u00b7m; differenza = 0,019 kN\u00b7m; tolleranza = "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" kN\u00b7m: entro la tolleranza\n"), std::string::npos);
    EXPECT_NE(
        text.find("controllo del primo nullo: esatto = 0,3162 m; campionato = 0,31 m; differenza = -0,0062 "
                  "m\n"),
        std::string::npos);
    TypedTexts noMd = initialFields;
    noMd.Md.reset();
    EXPECT_NE(checksText(runChecks(noMd, ',', initialLabels))
                  .find("momento all'estremo destro: non eseguito (Md non indicato)\n"),
              std::string::npos);
    // One text line per check line, after the verdict, and a title per part.
    std::size_t newlines = 0;
    for (char c : text) newlines += c == '\n';
    EXPECT_EQ(newlines, 1 + 3 + lines.size());
}

// The exact values lead the list, in their own part, before the equilibrium
// and the labels: as an engineer reads the results, not as the window samples.
TEST(Checks, ExactValuesLeadTheList) {
    // Uplift, L 5, Q -10, Ms 0, Ts -25: M = 5x^2 - 25x, hogging everywhere
    // inside, least -31.25 at 2.5; zero at both supports; no sagging moment.
    const auto lines = runChecks(texts("5", "-10", "0", "-25", "0", "25"), ',', std::nullopt);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].kind, CheckKind::largestSagging);
    EXPECT_EQ(termOf(lines[0], "M"), "\u2014");
    EXPECT_EQ(lines[0].note, "nessun momento positivo nella campata");
    EXPECT_EQ(lines[1].kind, CheckKind::largestHogging);
    EXPECT_EQ(termOf(lines[1], "M"), "-31,25");
    EXPECT_EQ(termOf(lines[1], "x"), "2,5");
    EXPECT_EQ(lines[1].terms[0].unit, "kN\u00b7m");
    EXPECT_EQ(lines[1].note, "in campata");
    EXPECT_EQ(lines[2].kind, CheckKind::momentZeros);
    ASSERT_EQ(lines[2].terms.size(), 2u);
    EXPECT_EQ(lines[2].terms[0].value, "0");
    EXPECT_EQ(lines[2].terms[1].value, "5");
    const CheckLine& left = lineOf(lines, CheckKind::shearLeft);
    EXPECT_EQ(termOf(left, "M(0) = -Ms"), "0");
    EXPECT_EQ(termOf(left, "V(0) = Ts"), "-25");
    const CheckLine& right = lineOf(lines, CheckKind::shearRight);
    EXPECT_EQ(termOf(right, "M(L)"), "0");
    EXPECT_EQ(termOf(right, "V(L) = Ts - Q\u00b7L"), "25");
    for (std::size_t k = 1; k < lines.size(); ++k)
        EXPECT_LE(groupOf(lines[k - 1].kind), groupOf(lines[k].kind)) << k;
    EXPECT_EQ(groupOf(lines.back().kind), CheckGroup::shownValues);
}

TEST(Checks, ExtremesAtTheEndsAndInside) {
    struct Case {
        TypedTexts typed;
        const char *sagging, *saggingAt, *saggingWhere, *hogging, *hoggingAt, *hoggingWhere;
    };
    const Case cases[] = {
        // Initial inputs: 80.6409265... inside at 1.8260070...; M(4.6) = -191.571.
        {initialFields, "80,6409", "1,826", "in campata", "-191,571", "4,6", "all'estremo destro"},
        // L 4, Q 0, Ms 10, Ts 5: M = 5x - 10 from -10 to 10.
        {texts("4", "0", "10", "5", "10", "-5"), "10", "4", "all'estremo destro", "-10", "0",
         "all'estremo sinistro"},
    };
    for (const Case& c : cases) {
        const auto lines = runChecks(c.typed, ',', std::nullopt);
        const CheckLine& sagging = lineOf(lines, CheckKind::largestSagging);
        EXPECT_EQ(termOf(sagging, "M"), c.sagging);
        EXPECT_EQ(termOf(sagging, "x"), c.saggingAt);
        EXPECT_EQ(sagging.note, c.saggingWhere);
        const CheckLine& hogging = lineOf(lines, CheckKind::largestHogging);
        EXPECT_EQ(termOf(hogging, "M"), c.hogging);
        EXPECT_EQ(termOf(hogging, "x"), c.hoggingAt);
        EXPECT_EQ(hogging.note, c.hoggingWhere);
    }
    // No real zero: said, not left empty.
    const auto noZero = runChecks(texts("4", "10", "100", "10", "0", "0"), ',', std::nullopt);
    const CheckLine& zeros = lineOf(noZero, CheckKind::momentZeros);
    EXPECT_EQ(termOf(zeros, "x"), "\u2014");
    EXPECT_EQ(zeros.note, "nessun nullo nella campata");
    // A field that does not read stops the exact values too, and says why.
    TypedTexts bad = initialFields;
    bad.Q = "?";
    const auto unread = runChecks(bad, ',', std::nullopt);
    EXPECT_EQ(lineOf(unread, CheckKind::largestSagging).note, "Q: '?' is not a valid floating point value");
}

TEST(Checks, VerdictSaysWhatFailedAndWhatWasNotChecked) {
    struct Case {
        TypedTexts typed;
        bool failed;
        const char* verdict;
    };
    const Case cases[] = {
        {initialFields, false, "esito: tutti i controlli entro la tolleranza"},
        // Fixed-pinned 6 m at 20 kN/m: Td 45 and Md 0 would balance.
        {texts("6", "20", "90", "75", "90", "70"), true,
         "esito: fuori tolleranza: equilibrio alla traslazione verticale, momento all'estremo destro"},
        {texts("6", "20", "90", "75", "90", std::nullopt), true,
         "esito: fuori tolleranza: momento all'estremo destro; non eseguiti: equilibrio alla traslazione "
         "verticale (Td non indicato)"},
        {texts("6", "20", "90", "75", std::nullopt, std::nullopt), false,
         "esito: nessun controllo fuori tolleranza; non eseguiti: equilibrio alla traslazione verticale (Td "
         "non indicato), momento all'estremo destro (Md non indicato)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verdict);
        const auto lines = runChecks(c.typed, ',', std::nullopt);
        EXPECT_EQ(anyCheckFailed(lines), c.failed);
        EXPECT_EQ(checksVerdict(lines), c.verdict);
        // The text leads with it, then each part under its title.
        const std::string text = checksText(lines);
        EXPECT_EQ(text.rfind(std::string(c.verdict) + "\nValori esatti\nmassimo momento positivo: ", 0), 0u)
            << text;
        const std::size_t equilibrium = text.find("\nEquilibrio delle azioni di estremit\u00e0\n");
        const std::size_t shown =
            text.find("\nValori mostrati nella finestra\ncontrollo del momento massimo");
        EXPECT_NE(equilibrium, std::string::npos);
        EXPECT_NE(shown, std::string::npos);
        EXPECT_LT(equilibrium, shown);
    }
}

// What the batch command and the dialog show: the checks against the labels
// the same texts give.
TEST(Checks, ChecksOfTypedTextsUseTheirLabels) {
    const auto lines = runChecksOn(initialFields, ',', Minus::sign);
    EXPECT_EQ(termOf(lineOf(lines, CheckKind::maxMoment), "campionato"), "80,6404");
}

// One minus sign in each output: the hyphen-minus everywhere in what the
// batch command prints, the true minus sign everywhere in what people read,
// numbers, labels and formulas alike.
TEST(Checks, OneMinusSignInEachOutput) {
    struct Case {
        Minus minus;
        const char* kept;
        const char* never;
    };
    const Case cases[] = {{Minus::hyphen, "-", "\u2212"}, {Minus::sign, "\u2212", "-"}};
    // Negative values, labels and an exact zero left of the span's start.
    const TypedTexts typed = texts("6", "25", "60", "70", "90", "80");
    ShownLabels labels = sampled("1,08", "4,52", "38", "2,8");
    labels.Mcamptxt = "-38";
    for (const Case& c : cases) {
        const std::string text = checksText(menutrave::runChecks(readForm(typed, ','), ',', labels, c.minus));
        EXPECT_EQ(text.find(c.never), std::string::npos) << text;
        for (const std::string& expected :
             {std::string("M(0) = ") + c.kept + "Ms = " + c.kept + "60 kN\u00b7m",
              std::string("campionato = ") + c.kept + "38 kN\u00b7m",
              std::string("Ts\u00b7L ") + c.kept + " Ms " + c.kept + " Q\u00b7L\u00b2/2 = " + c.kept +
                  "90 kN\u00b7m"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST(ExactResults, RootsStayAccurateWhenOneIsTiny) {
    // Q/2 x^2 - Ts x + Ms with Ts = 100000, Ms = 0,0001, Q = 0,0002: the small
    // root is close to Ms/Ts = 1e-9 and the large one to 2 Ts/Q = 1e9.
    BeamInputs in{2e9, 0.0002, 0.0001, 100000};
    const ExactResults p = exactResults(in);
    ASSERT_EQ(p.zeroCount, 2);
    EXPECT_NEAR(p.zeros[0].store(), 1e-9, 1e-20);
    EXPECT_NEAR(p.zeros[1].store(), 1e9, 1e-3);
}

TEST(ExactResults, SquareRootOfExtended) {
    // 2 as an extended square: the root's square is back within one rounding.
    const Ext r = squareRoot(Ext(2));
    const Ext error = r * r - Ext(2);
    EXPECT_LT(error.store() < 0 ? -error.store() : error.store(), 4.4e-19);
    EXPECT_EQ(squareRoot(Ext(6.25)).store(), 2.5);
    EXPECT_EQ(squareRoot(Ext(0.0)).store(), 0.0);
}

}  // namespace
}  // namespace menutrave
