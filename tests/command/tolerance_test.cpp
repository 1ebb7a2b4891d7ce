// Tolerances from the rounding of the typed values, and a support's zero
// within that rounding.
#include "command/tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "command/checks.h"
#include "support/default_inputs.h"

namespace menutrave {
namespace {

TEST(TypedHalfUnit, HalfTheLastDigit) {
    struct Case {
        const char* text;
        char separator;
        double half;
    };
    const Case cases[] = {
        {"52,48", ',', 0.005},
        {"90", ',', 0.5},
        {"0", ',', 0},  // a bare zero is exact
        {"0,0", ',', 0.05},
        {"0,00", ',', 0.005},
        {"-7,25", ',', 0.005},
        {" 20,3 ", ',', 0.05},
        {"+,5", ',', 0.05},
        {"1,5e-2", ',', 0.0005},
        {"1E3", ',', 500},
        {"2,50E+1", ',', 0.05},
        {"52.48", '.', 0.005},
        {"52.48", ',', 0},
        {"4,6000", ',', 0.00005},
        // Past the fourth decimal the reading rounds, which adds its own 0,00005.
        {"1,23456", ',', 0.000055},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(typedHalfUnit(c.text, c.separator), c.half, c.half * 1e-12);
    }
}

TEST(TypedHalfUnit, IsReadWithTheField) {
    const FormReading r = readForm(testing::defaultInputs, ',');
    EXPECT_NEAR(r.L.halfUnit, 0.05, 1e-15);    // "4,6"
    EXPECT_NEAR(r.Md.halfUnit, 0.005, 1e-15);  // "191,59"
    TypedTexts t = testing::defaultInputs;
    t.Ms = "x";
    EXPECT_EQ(readForm(t, ',').Ms.halfUnit, 0);
}

const CheckLine& lineOf(const std::vector<CheckLine>& lines, CheckKind kind) {
    for (const CheckLine& line : lines)
        if (line.kind == kind) return line;
    throw std::runtime_error("no such check line");
}

std::vector<CheckLine> checksOf(const char* L, const char* Q, const char* Ms, const char* Md, const char* Ts,
                                const char* Td) {
    return runChecks(readForm(TypedTexts{L, Q, Ms, Md, Ts, Td}, ','), ',', std::nullopt, Minus::hyphen);
}

TEST(EquilibriumTolerance, WhatRoundingExplainsPasses) {
    struct Case {
        const char* name;
        const char *L, *Q, *Ms, *Md, *Ts, *Td;
    };
    const Case cases[] = {
        // M(L) = 0,0233 against 0: the old 0,01 called it out of tolerance.
        {"simply supported 5,17 m", "5,17", "20,3", "0", "0", "52,48", "52,47"},
        {"the same, ends typed 0,00", "5,17", "20,3", "0,00", "0,00", "52,48", "52,47"},
        {"initial inputs", "4,6", "70,75", "37,31", "191,59", "129,19", "196,26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = checksOf(c.L, c.Q, c.Ms, c.Md, c.Ts, c.Td);
        EXPECT_EQ(lineOf(lines, CheckKind::verticalEquilibrium).verdict, Verdict::withinTolerance);
        EXPECT_EQ(lineOf(lines, CheckKind::endMoment).verdict, Verdict::withinTolerance);
        EXPECT_FALSE(anyCheckFailed(lines));
    }
}

TEST(EquilibriumTolerance, InconsistentEndActionsStillFail) {
    // Fixed-pinned 6 m at 20 kN/m: Ms 90, Ts 75 (Md 0, Td 45). Md 90 and Td
    // 70 typed instead: Ts + Td = 145 against 120 (tolerance 0,5 + 0,5 +
    // 0,12 = 1,12); M(L) = 0 against -90 (tolerance 0,5*6 + 0,5 + 0,5 +
    // 0,45 = 4,45).
    const auto lines = checksOf("6", "20", "90", "90", "75", "70");
    EXPECT_EQ(lineOf(lines, CheckKind::verticalEquilibrium).verdict, Verdict::beyondTolerance);
    EXPECT_EQ(lineOf(lines, CheckKind::endMoment).verdict, Verdict::beyondTolerance);
    const FormReading r = readForm(TypedTexts{"6", "20", "90", "90", "75", "70"}, ',');
    EXPECT_NEAR(verticalTolerance(r).store(), 1.12, 1e-12);
    EXPECT_NEAR(endMomentTolerance(r).store(), 4.45, 1e-12);
    // The consistent actions of the same span pass.
    EXPECT_FALSE(anyCheckFailed(checksOf("6", "20", "90", "0", "75", "45")));
}

TEST(EquilibriumTolerance, EachTypedDigitCounts) {
    // L 4, Q 10, Ts 20 + e, Td 20, Ms 0, Md 0 + ...: the tolerance of the
    // vertical check is hTs + hTd + 0,001*40; one more decimal in every end
    // action makes it ten times smaller in its rounding part.
    const FormReading coarse = readForm(TypedTexts{"4", "10", "0", "0", "20", "20"}, ',');
    const FormReading fine = readForm(TypedTexts{"4", "10,0", "0,0", "0,0", "20,0", "20,0"}, ',');
    EXPECT_NEAR(verticalTolerance(coarse).store(), 0.5 + 0.5 + 0.04, 1e-12);
    EXPECT_NEAR(verticalTolerance(fine).store(), 0.05 + 0.05 + 0.04, 1e-12);
    // M(L) scale: max(0, 0, 80, 10*16/8 = 20) = 80.
    // Ms and Md typed "0" are exact.
    EXPECT_NEAR(endMomentTolerance(coarse).store(), 0.5 * 4 + 0.08, 1e-12);
    EXPECT_NEAR(endMomentTolerance(fine).store(), 0.05 * 4 + 0.05 + 0.05 + 0.08, 1e-12);
}

TEST(EquilibriumTolerance, LAndQAreExactHoweverTyped) {
    // L 6, Q 25, Ms 60, Ts 70 give M(L) = 420 - 60 - 450 = -90 and Td = 80:
    // an Md of 100 is 11 % off. The tolerance, hTs*6 + hMs + hMd + 0,001*420
    // = 4,42, is less than the 10 whatever the digits of L and Q.
    struct Case {
        const char *L, *Q;
    };
    const Case cases[] = {{"6", "25"}, {"6", "25,00"}, {"6,000", "25,0"}, {"6", "2,5e1"}, {"6,0", "25,0000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.L) + " " + c.Q);
        const FormReading r = readForm(TypedTexts{c.L, c.Q, "60", "100", "70", "80"}, ',');
        EXPECT_NEAR(endMomentTolerance(r).store(), 0.5 * 6 + 0.5 + 0.5 + 0.42, 1e-12);
        EXPECT_NEAR(verticalTolerance(r).store(), 0.5 + 0.5 + 0.15, 1e-12);
        const auto lines = runChecks(r, ',', std::nullopt, Minus::hyphen);
        EXPECT_EQ(lineOf(lines, CheckKind::endMoment).verdict, Verdict::beyondTolerance);
        EXPECT_EQ(lineOf(lines, CheckKind::verticalEquilibrium).verdict, Verdict::withinTolerance);
        // Md 90, as the load gives it, passes.
        EXPECT_FALSE(anyCheckFailed(checksOf(c.L, c.Q, "60", "90", "70", "80")));
    }
}

TEST(EquilibriumTolerance, OneSentenceWithTheSeparator) {
    for (const bool workedOut : {false, true}) {
        const std::string comma = toleranceRule(',', workedOut);
        EXPECT_NE(comma.find("0,1 %"), std::string::npos);
        EXPECT_NE(toleranceRule('.', workedOut).find("0.1 %"), std::string::npos);
        EXPECT_EQ(comma.find('.'), comma.size() - 1);  // one sentence
        // L and Q are data, not rounded results.
        EXPECT_NE(comma.find("L e Q sono i dati del problema e sono presi come esatti"), std::string::npos);
        EXPECT_EQ(comma.find("Td e Q"), std::string::npos);
        EXPECT_EQ(comma.find("dall'equilibrio") != std::string::npos, workedOut);
    }
}

struct SupportCase {
    const char* name;
    const char *L, *Q, *Ms, *Ts;
    std::vector<double> zeros;
    std::vector<double> zerosWithoutTexts;
};

// The roots of Ts*x - Ms - Q*x^2/2, the smaller first.
double rootOf(double Q, double Ms, double Ts, int which) {
    const long double s = std::sqrt(static_cast<long double>(Ts) * Ts - 2.0L * Q * Ms);
    return static_cast<double>((Ts + (which == 0 ? -s : s)) / Q);
}

TEST(SupportZero, WithinTheTypedRoundingItIsTheSupport) {
    const SupportCase cases[] = {
        // Roots 0 and 2*52,48/20,3 = 5,17044: a hair past the end.
        {"just past a pinned end", "5,17", "20,3", "0", "52,48", {0, 5.17}, {0}},
        // Roots 0 and 2*52,47/20,3 = 5,16946: a hair inside, but Ts = Q*L/2
        // = 52,4755 truncated: M(L) = -0,0284 is more than hTs*L = 0,02585.
        {"a truncated shear", "5,17", "20,3", "0", "52,47", {0, 2 * 52.47 / 20.3}, {0, 2 * 52.47 / 20.3}},
        // V(L) = -1,111: the root lies 2 cm past the end, and M(L) = 0,0244
        // is within hTs*L + hMs = 0,0315 all the way there.
        {"small shear at a pinned end",
         "5,30",
         "7,17",
         "94,79",
         "36,89",
         {rootOf(7.17, 94.79, 36.89, 0), 5.30},
         {rootOf(7.17, 94.79, 36.89, 0)}},
        // M(L) = 0,018 within 0,031: the root 1,5 cm inside is the support's.
        {"a root just inside with little shear",
         "5,20",
         "5,55",
         "81,05",
         "30,02",
         {5.20},
         {rootOf(5.55, 81.05, 30.02, 0)}},
        // Root 10,008, within a step of the end, but M(L) = 0,04 is more than
        // hTs*L + hMs = 0,0005 + 0,00005.
        {"beyond the rounding", "10", "1,0000", "0,0000", "5,0040", {0}, {0}},
        // M = x/1000: M(4) = 0,004 is within the rounding, but its one root is
        // at the other end.
        {"the root at the other end", "4", "0", "0", "0,001", {0}, {0}},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FormReading r = readForm(testing::spanTexts(c.L, c.Q, c.Ms, c.Ts), ',');
        const BeamInputs in = r.beamInputs();
        const ExactResults snapped = exactResults(in, r);
        ASSERT_EQ(snapped.zeroCount, static_cast<int>(c.zeros.size()));
        for (int k = 0; k < snapped.zeroCount; ++k)
            EXPECT_NEAR(snapped.zeros[k].store(), c.zeros[std::size_t(k)], 1e-12);
        const ExactResults plain = exactResults(in);
        ASSERT_EQ(plain.zeroCount, static_cast<int>(c.zerosWithoutTexts.size()));
        for (int k = 0; k < plain.zeroCount; ++k)
            EXPECT_NEAR(plain.zeros[k].store(), c.zerosWithoutTexts[std::size_t(k)], 1e-12);
    }
}

TEST(SupportZero, APartWithinTheRoundingIsNoResult) {
    struct Case {
        const char* name;
        const char *L, *Q, *Ms, *Ts;
        bool sagging, saggingRounding, hogging, hoggingRounding;
    };
    const Case cases[] = {
        // Sagging only from 5,1845 to the support, at most M(L) = 0,018.
        {"sagging made by rounding", "5,20", "5,55", "81,05", "30,02", false, true, true, false},
        // Sagging from 4,9695 to 5,30, up to 0,1104 at 5,145: beyond the
        // 0,005 + 0,005*5,145 there, a result.
        {"sagging beyond the rounding", "5,30", "7,17", "94,79", "36,89", true, false, true, false},
        // Simply supported, M(L) = +0,0233 (root past the end) then one with
        // M(L) = -0,0026 (root inside): that is no hogging but rounding.
        {"pinned end, root past it", "5,17", "20,3", "0", "52,48", true, false, false, false},
        {"pinned end, root inside it", "5,17", "20,3", "0,00", "52,475", true, false, false, true},
        // Fixed ends: plainly hogging.
        {"fixed ends", "6", "10", "30", "30", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypedTexts typed = testing::spanTexts(c.L, c.Q, c.Ms, c.Ts);
        const FormReading r = readForm(typed, ',');
        const ExactResults p = exactResults(r.beamInputs(), r);
        EXPECT_EQ(p.sagging.has_value(), c.sagging);
        EXPECT_EQ(p.saggingWithinRounding, c.saggingRounding);
        EXPECT_EQ(p.hogging.has_value(), c.hogging);
        EXPECT_EQ(p.hoggingWithinRounding, c.hoggingRounding);
        const auto lines = runChecks(r, ',', std::nullopt, Minus::hyphen);
        const CheckLine& sagging = lineOf(lines, CheckKind::largestSagging);
        const CheckLine& hogging = lineOf(lines, CheckKind::largestHogging);
        EXPECT_EQ(sagging.terms.at(0).value == "entro l'arrotondamento", c.saggingRounding);
        EXPECT_EQ(hogging.terms.at(0).value == "entro l'arrotondamento", c.hoggingRounding);
    }
}

TEST(SupportZero, NoZeroLabelIsMatchedToARoundingPart) {
    // The labels sample the typed values and show a zero at 5,18; the exact
    // values have no sagging part for it to stand for.
    const TypedTexts typed{"5,20", "5,55", "81,05", "0,00", "30,02", "-1,16"};
    const std::string text = checksText(runChecksOn(typed, ',', Minus::hyphen));
    EXPECT_NE(text.find("massimo momento positivo: M = entro l'arrotondamento"), std::string::npos) << text;
    EXPECT_NE(text.find("controllo del primo nullo: non eseguito (il momento positivo è entro "
                        "l'arrotondamento dei dati digitati)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("fuori tolleranza:"), std::string::npos) << text;
}

TEST(SupportZero, TheChecksShowTheSupportBesideTheLabel) {
    MemoryWindow window;
    const TypedTexts typed{"5,17", "20,3", "0", "0", "52,48", "52,47"};
    calculate(typed, ',', window);
    const auto lines = runChecks(readForm(typed, ','), ',', window.labels, Minus::hyphen);
    const CheckLine& last = lineOf(lines, CheckKind::lastZero);
    ASSERT_FALSE(last.terms.empty());
    EXPECT_EQ(last.terms[0].value, "5,17");  // the exact zero, on the support
    const CheckLine& first = lineOf(lines, CheckKind::firstZero);
    ASSERT_FALSE(first.terms.empty());
    EXPECT_EQ(first.terms[0].value, "0");
}

}  // namespace
}  // namespace menutrave
