// The five labels after a calculation: the sampling rules' own texts where
// they mean what the captions say, and sound ones where they did not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/calculate.h"
#include "support/default_inputs.h"

namespace menutrave {
namespace {

using testing::MemoryWindow;
using testing::spanTexts;

const std::string none = form::noResult;

struct LabelCase {
    const char* name;
    TypedTexts typed;
    std::string n, first, last, max, position;
    const char* before;  // what the rules alone showed, where it differs
};

// The rules' texts, kept where sound; the comments give the hand reasoning.
const LabelCase cases[] = {
    {"initial inputs", testing::defaultInputs, "459", "0,31", "3,34", "80,6404", "1,83", "unchanged"},
    // M = 10x - 10 - ... : L 10, Q 10, Ms 20, Ts 50, zeros 5 -+ sqrt(21).
    {"symmetric, both zeros found", spanTexts("10", "10", "20", "50"), "999", "0,41", "9,59", "105", "5",
     "unchanged"},
    // M = 60x - 30 - 10x^2, zeros 3 -+ sqrt(6) = 0,5505 and 5,4495; M(5,44) =
    // 0,464 > 0 >= M(5,45): the sagging part ends between them.
    {"symmetric, last zero below the first's moment", spanTexts("6", "20", "30", "60"), "599", "0,55", "5,45",
     "60", "3", "ultimo nullo 000,00"},
    // Uplift: M = 5x^2 - 25x is 0 at both ends and negative between: no
    // sagging part, so no zero bounds one; the largest M >= 0 is the 0 at
    // the right end.
    {"uplift", spanTexts("5", "-10", "0", "-25"), "499", none, none, "0", "5", "primo nullo 2,49"},
    // Q = 0 and hogging end moments: M = 2x - 20 < 0 everywhere.
    {"no load, hogging throughout", spanTexts("5", "0", "20", "2"), "499", none, none, "0", none,
     "primo nullo 2,49, ultimo nullo 5, posizione 0"},
    // Q = 0, M = 5x - 10: sagging from x = 2 (M(2) = 0) to the end, where
    // M(4) = 10 is no zero.
    {"no load, sagging from mid-span", spanTexts("4", "0", "10", "5"), "399", "2", none, "10", "4",
     "primo nullo 1,99, ultimo nullo 2"},
    // M = 10x - 40 - 2,5x^2 <= -30 everywhere.
    {"hogging throughout", spanTexts("4", "5", "40", "10"), "399", none, none, "0", none,
     "primo nullo 1,99, ultimo nullo 2, posizione 0"},
    // Ms = 0: the sagging part starts at the support; it ends at the zero
    // 129,19/35,375 = 3,652, between 3,65 (M = 0,26) and 3,66 (M = -1,03).
    {"initial inputs with Ms 0", spanTexts("4,6", "70,75", "0", "129,19"), "459", "0", "3,66", "117,9504",
     "1,83", "ultimo nullo 000,00"},
    // Simply supported: M(L) = 52,48*5,17 - 20,3*5,17^2/2 = 0,0233, zero
    // within the rounding of the typed Ts, Ms and Q: the support is the zero.
    {"simply supported, right zero a hair past the end", spanTexts("5,17", "20,3", "0", "52,48"), "516", "0",
     "5,17", "67,836", "2,59", "ultimo nullo 000,00"},
    // n = 320 = 100 L: the last sample, 3,21, lies past the end; the largest
    // moment within the span is M(3,2) = 10 at the end, where it is no zero.
    {"the sample past the end", spanTexts("3,2", "0", "0", "3,125"), "320", "0", none, "10", "3,2",
     "Momento in campata 10,0313 a 3,21, ultimo nullo 000,00"},
    // Everything 0: no sagging part; the maximum 0 at the last sample, 4,6.
    {"no moment", spanTexts("4,6", "0", "0", "0"), "459", none, none, "0", "4,6", "primo nullo 2,29"},
    {"no span", spanTexts("0", "70,75", "37,31", "129,19"), "0", none, none, "0", none, "posizione 0"},
    {"negative span", spanTexts("-0,01", "70,75", "37,31", "129,19"), "-1", none, none, "0", none,
     "posizione 0"},
    // A long span: the rules' first zero is the last non-positive sample
    // before mid-span, 4999,99, and their last zero never comes.
    {"long span", spanTexts("10000", "70,75", "37,31", "129,19"), "999999", "0,31", "3,34", "80,6404", "1,83",
     "primo nullo 4999,99, ultimo nullo 000,00"},
};

TEST(SoundLabels, IssueCasesThroughTheCommand) {
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryWindow window;
        const Results results = calculate(c.typed, ',', window);
        EXPECT_EQ(window.labels.ntxt, c.n);
        EXPECT_EQ(window.labels.pntxt, c.first);
        EXPECT_EQ(window.labels.untxt, c.last);
        EXPECT_EQ(window.labels.Mcamptxt, c.max);
        EXPECT_EQ(window.labels.xmaxtxt, c.position);
        EXPECT_EQ(results.sampled.firstZero.has_value(), c.first != none);
        EXPECT_EQ(results.sampled.lastZero.has_value(), c.last != none);
        EXPECT_EQ(results.sampled.hasMaxPosition, c.position != none);
    }
}

// Each label is set by every calculation: nothing is left from the one before.
TEST(SoundLabels, NoTextOutlivesItsCalculation) {
    const auto quick = [](const LabelCase& c) { return *c.typed.L != "10000"; };
    for (const LabelCase& earlier : cases) {
        if (!quick(earlier)) continue;
        MemoryWindow window;
        calculate(earlier.typed, ',', window);
        for (const LabelCase& c : cases) {
            if (!quick(c)) continue;
            SCOPED_TRACE(std::string(earlier.name) + " then " + c.name);
            MemoryWindow fresh;
            calculate(c.typed, ',', fresh);
            calculate(c.typed, ',', window);
            for (const form::Result& r : form::results)
                EXPECT_EQ(window.labels.*r.text, fresh.labels.*r.text) << r.name;
        }
    }
}

// The window's case: "calcola" with the initial inputs, then 6/20/30/60.
TEST(SoundLabels, TheLastZeroOfTheSecondCalculation) {
    struct Recorder final : CalculationEffects {
        std::vector<std::string> shown;
        MemoryWindow window;
        void showIntervalCount(const std::string& t) override { shown.push_back("ntxt " + t); }
        void showFirstZero(const std::string& t) override { shown.push_back("pntxt " + t); }
        void showLastZero(const std::string& t) override { shown.push_back("untxt " + t); }
        void showMaxMoment(const std::string& t) override { shown.push_back("Mcamptxt " + t); }
        void showMaxPosition(const std::string& t) override { shown.push_back("xmaxtxt " + t); }
        void setBarMaximum(std::int32_t) override {}
        void setBarPosition(std::int32_t) override {}
        Surface& surface() override { return window.surface(); }
        DxfDocument& document() override { return window.doc; }
    } effects;
    calculate(testing::defaultInputs, ',', effects);
    effects.shown.clear();
    calculate(spanTexts("6", "20", "30", "60"), ',', effects);
    EXPECT_EQ(effects.shown,
              (std::vector<std::string>{"ntxt 599", "pntxt 0,55", "untxt 5,45", "Mcamptxt 60", "xmaxtxt 3"}));
}

// A run that fails among the samples shows no partial result.
TEST(SoundLabels, AFailedRunShowsNoResult) {
    MemoryWindow window;
    calculate(testing::defaultInputs, ',', window);
    TypedTexts typed = testing::defaultInputs;
    typed.Q = "900000000000000";
    EXPECT_THROW(calculate(typed, ',', window), Error);
    EXPECT_EQ(window.labels.ntxt, "459");
    for (const auto member :
         {&ShownLabels::pntxt, &ShownLabels::untxt, &ShownLabels::Mcamptxt, &ShownLabels::xmaxtxt})
        EXPECT_EQ(window.labels.*member, none);
}

// The same labels in the other separator.
TEST(SoundLabels, FullStop) {
    MemoryWindow window;
    calculate(spanTexts("5.17", "20.3", "0", "52.48"), '.', window);
    EXPECT_EQ(window.labels.untxt, "5.17");
    EXPECT_EQ(window.labels.Mcamptxt, "67.836");
}

}  // namespace
}  // namespace menutrave
