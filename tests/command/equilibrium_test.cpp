// Ts and Td worked out from L, Q, Ms and Md. The expected texts come from
// exact fractions of the decimal inputs, rounded to four decimals by hand
// (halves to even; none of these lies near a half).
#include "command/equilibrium.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "calc/error.h"
#include "command/checks.h"
#include "command/form.h"

namespace menutrave {
namespace {

TypedTexts texts(std::optional<std::string> L, std::optional<std::string> Q, std::optional<std::string> Ms,
                 std::optional<std::string> Md) {
    return TypedTexts{std::move(L), std::move(Q), std::move(Ms), std::move(Md), "0", "0"};
}

struct Case {
    const char* name;
    char separator;
    const char *L, *Q, *Ms, *Md;
    const char *Ts, *Td;
};

const Case cases[] = {
    // 162.725 - 154.28/4.6 = 129.18586956...; 325.45 - 129.1859.
    {"initial inputs", ',', "4,6", "70,75", "37,31", "191,59", "129,1859", "196,2641"},
    // Fixed at the left, pinned at the right: 60 + 90/6.
    {"fixed-pinned", ',', "6", "20", "90", "0", "75", "45"},
    // Simply supported: Q·L/2 = 52.4755 on both sides.
    {"full stop", '.', "5.17", "20.3", "0", "0", "52.4755", "52.4755"},
    // 15 - 10/3 = 11.6666...: Td from the Ts written, 30 - 11.6667.
    {"repeating decimal", ',', "3", "10", "0", "10", "11,6667", "18,3333"},
    // No load: the end moments alone, 20/4.
    {"no load", ',', "4", "0", "10", "-10", "5", "-5"},
    // Uplift and negative moments: -45.625 + (-37.53)/7.3 = -50.76609589...
    {"negatives", '.', "7.3", "-12.5", "-4.2", "33.33", "-50.7661", "-40.4839"},
};

TEST(ShearsFromEquilibrium, TableOfCases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShearsFromEquilibrium s =
            shearsFromEquilibrium(readForm(texts(c.L, c.Q, c.Ms, c.Md), c.separator), c.separator);
        EXPECT_EQ(s.Ts, c.Ts);
        EXPECT_EQ(s.Td, c.Td);
    }
}

// Typed into the fields, the two texts balance the load: the vertical
// equilibrium check passes with no difference at all.
TEST(ShearsFromEquilibrium, FilledShearsPassTheVerticalCheck) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedTexts t = texts(c.L, c.Q, c.Ms, c.Md);
        const ShearsFromEquilibrium s = shearsFromEquilibrium(readForm(t, c.separator), c.separator);
        t.Ts = s.Ts;
        t.Td = s.Td;
        const std::vector<CheckLine> lines =
            runChecks(readForm(t, c.separator), c.separator, std::nullopt, Minus::hyphen);
        EXPECT_FALSE(anyCheckFailed(lines)) << checksText(lines);
    }
}

TEST(ShearsFromEquilibrium, WhatIsMissingIsNamed) {
    struct Refusal {
        TypedTexts typed;
        const char* message;
    };
    const Refusal refusals[] = {
        {texts("6", "20", "90", std::nullopt), "Ts e Td non ricavabili dall'equilibrio: Md non indicato"},
        {texts("6", "20", "90", "9.5"),
         "Ts e Td non ricavabili dall'equilibrio: Md: '9.5' is not a valid floating point value"},
        {texts("", "20", "90", "0"),
         "Ts e Td non ricavabili dall'equilibrio: L: '' is not a valid floating point value"},
        {texts("0", "20", "90", "0"),
         "Ts e Td non ricavabili dall'equilibrio: la luce L deve essere maggiore di zero"},
        {texts("-2", "20", "90", "0"),
         "Ts e Td non ricavabili dall'equilibrio: la luce L deve essere maggiore di zero"},
        // (Ms - Md)/L beyond the text forms' range.
        {texts("0,0001", "0", "900000000000", "-900000000000"), "Invalid floating point operation"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        try {
            shearsFromEquilibrium(readForm(r.typed, ','), ',');
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
}

// Ts and Td the tool worked out carry no typing rounding: "75" written by
// the equilibrium is not a value rounded to units. Changed since, in
// themselves or through L, Q, Ms or Md, they are typed values again.
TEST(ShearsFromEquilibrium, WorkedOutShearsCarryNoTypingRounding) {
    const TypedTexts worked{"6", "20", "90", "0", "75", "45"};  // fixed-pinned, as written
    struct Case {
        const char* name;
        TypedTexts typed;
        ShearsOrigin origin;
        bool workedOut;
    };
    TypedTexts editedTs = worked, editedQ = worked;
    editedTs.Ts = "75,0";
    editedQ.Q = "21";
    const Case cases[] = {
        {"as written", worked, ShearsOrigin::equilibrium, true},
        {"typed alike", worked, ShearsOrigin::typed, false},
        {"Ts edited", editedTs, ShearsOrigin::equilibrium, false},
        {"Q changed", editedQ, ShearsOrigin::equilibrium, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shearsWorkedOut(c.typed, ',', c.origin), c.workedOut);
        const FormReading r = readFields(c.typed, ',', c.origin);
        const FormReading typed = readForm(c.typed, ',');
        EXPECT_EQ(r.Ts.halfUnit, c.workedOut ? workedOutHalfUnit : typed.Ts.halfUnit);
        EXPECT_EQ(r.Td.halfUnit, c.workedOut ? workedOutHalfUnit : typed.Td.halfUnit);
        EXPECT_EQ(r.Ms.halfUnit, typed.Ms.halfUnit);
    }
    // Ts + Td against Q·L: 0,00005 twice and 0,1 % of 120, not 0,5 twice.
    const auto vertical = [](const std::vector<CheckLine>& lines) {
        for (const CheckLine& line : lines)
            if (line.kind == CheckKind::verticalEquilibrium) return termText(line.terms.at(3));
        return std::string();
    };
    EXPECT_EQ(vertical(runChecksOn(worked, ',', Minus::hyphen, ShearsOrigin::equilibrium)),
              "tolleranza = 0,1201 kN");
    EXPECT_EQ(vertical(runChecksOn(worked, ',', Minus::hyphen)), "tolleranza = 1,12 kN");
}

}  // namespace
}  // namespace menutrave
