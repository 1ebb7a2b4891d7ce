// Tolerances from the rounding of the typed values, and a support's zero
// within that rounding.
#include "command/tolerance.h"

#include <gtest/gtest.h>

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
    return runChecks(readForm(TypedTexts{L, Q, Ms, Md, Ts, Td}, ','), ',', std::nullopt);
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
    // 0,5*6 + 0,12 = 4,12); M(L) = 0 against -90 (tolerance 0,5*6 + 0,5 +
    // 0,5*18 + 0,5 + 0,45 = 13,45).
    const auto lines = checksOf("6", "20", "90", "90", "75", "70");
    EXPECT_EQ(lineOf(lines, CheckKind::verticalEquilibrium).verdict, Verdict::beyondTolerance);
    EXPECT_EQ(lineOf(lines, CheckKind::endMoment).verdict, Verdict::beyondTolerance);
    const FormReading r = readForm(TypedTexts{"6", "20", "90", "90", "75", "70"}, ',');
    EXPECT_NEAR(verticalTolerance(r).store(), 4.12, 1e-12);
    EXPECT_NEAR(endMomentTolerance(r).store(), 13.45, 1e-12);
    // The consistent actions of the same span pass.
    EXPECT_FALSE(anyCheckFailed(checksOf("6", "20", "90", "0", "75", "45")));
}

TEST(EquilibriumTolerance, EachTypedDigitCounts) {
    // L 4, Q 10, Ts 20 + e, Td 20, Ms 0, Md 0 + ...: the tolerance of the
    // vertical check is hTs + hTd + hQ*4 + 0,001*40; one more decimal in every
    // field makes it ten times smaller in its rounding part.
    const FormReading coarse = readForm(TypedTexts{"4", "10", "0", "0", "20", "20"}, ',');
    const FormReading fine = readForm(TypedTexts{"4", "10,0", "0,0", "0,0", "20,0", "20,0"}, ',');
    EXPECT_NEAR(verticalTolerance(coarse).store(), 0.5 + 0.5 + 2 + 0.04, 1e-12);
    EXPECT_NEAR(verticalTolerance(fine).store(), 0.05 + 0.05 + 0.2 + 0.04, 1e-12);
    // M(L) scale: max(0, 0, 80, 10*16/8 = 20) = 80.
    // Ms and Md typed "0" are exact.
    EXPECT_NEAR(endMomentTolerance(coarse).store(), 0.5 * 4 + 0.5 * 8 + 0.08, 1e-12);
    EXPECT_NEAR(endMomentTolerance(fine).store(), 0.05 * 4 + 0.05 + 0.05 * 8 + 0.05 + 0.08, 1e-12);
}

TEST(EquilibriumTolerance, OneSentenceWithTheSeparator) {
    const std::string comma = toleranceRule(',');
    EXPECT_NE(comma.find("0,1 %"), std::string::npos);
    EXPECT_NE(toleranceRule('.').find("0.1 %"), std::string::npos);
    EXPECT_EQ(comma.find('.'), comma.size() - 1);  // one sentence
}

struct SupportCase {
    const char* name;
    const char *L, *Q, *Ms, *Ts;
    std::vector<double> zeros;
    std::vector<double> zerosWithoutTexts;
};

TEST(SupportZero, WithinTheTypedRoundingItIsTheSupport) {
    const SupportCase cases[] = {
        // Roots 0 and 2*52,48/20,3 = 5,17044: a hair past the end.
        {"just past a pinned end", "5,17", "20,3", "0", "52,48", {0, 5.17}, {0}},
        // Roots 0 and 2*52,47/20,3 = 5,16946: a hair inside.
        {"just inside a pinned end", "5,17", "20,3", "0", "52,47", {0, 5.17}, {0, 2 * 52.47 / 20.3}},
        // Root 10,008, within a step of the end, but M(L) = 0,04 is more than
        // hTs*L + hMs + hQ*L^2/2 = 0,0005 + 0,00005 + 0,0025.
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

TEST(SupportZero, TheChecksShowTheSupportBesideTheLabel) {
    MemoryWindow window;
    const TypedTexts typed{"5,17", "20,3", "0", "0", "52,48", "52,47"};
    calculate(typed, ',', window);
    const auto lines = runChecks(readForm(typed, ','), ',', window.labels);
    const CheckLine& last = lineOf(lines, CheckKind::lastZero);
    ASSERT_FALSE(last.terms.empty());
    EXPECT_EQ(last.terms[0].value, "5,17");  // the exact zero, on the support
    const CheckLine& first = lineOf(lines, CheckKind::firstZero);
    ASSERT_FALSE(first.terms.empty());
    EXPECT_EQ(first.terms[0].value, "0");
}

}  // namespace
}  // namespace menutrave
