// What a calculation leaves in the window, step by step, when it succeeds and
// when it fails.
#include "command/calculate.h"

#include <gtest/gtest.h>

#include <regex>

#include "calc/error.h"
#include "support/default_inputs.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

using testing::defaultInputs;
using testing::MemoryWindow;

std::string failure(const TypedTexts& typed, MemoryWindow& fx, char separator = ',') {
    return testing::failureOf([&] { calculate(typed, separator, fx); });
}

TypedTexts withL(const char* L) {
    TypedTexts t = defaultInputs;
    t.L = L;
    return t;
}

std::vector<std::uint8_t> pixels(const Surface& s) {
    return std::vector<std::uint8_t>(s.data(), s.data() + std::size_t(s.width()) * std::size_t(s.height()));
}

std::int64_t blackCount(const Surface& s) {
    std::int64_t count = 0;
    for (std::int32_t row = 0; row < s.height(); ++row)
        for (std::int32_t col = 0; col < s.width(); ++col) count += s.isBlack(col, row);
    return count;
}

TEST(Calculate, DefaultInputsWithACommaSeparator) {
    MemoryWindow fx;
    ASSERT_EQ(failure(defaultInputs, fx), "(no error)");
    EXPECT_EQ(fx.labels.ntxt, "459");
    EXPECT_EQ(fx.labels.pntxt, "0,31");
    EXPECT_EQ(fx.labels.untxt, "3,34");
    EXPECT_EQ(fx.labels.Mcamptxt, "80,6404");
    EXPECT_EQ(fx.labels.xmaxtxt, "1,83");
    EXPECT_EQ(fx.barMaximum, 460);
    EXPECT_EQ(fx.barPosition, 460);
    EXPECT_EQ(fx.doc.lineCount(), 7416);
    const auto lines = fx.doc.lines();
    EXPECT_EQ(lines.back(), "EOF");
    ASSERT_TRUE(fx.drawing);
    EXPECT_TRUE(fx.drawing->isBlack(0, 200));   // first segment, from the baseline
    EXPECT_TRUE(fx.drawing->isBlack(319, 67));  // closing line
    EXPECT_TRUE(fx.drawing->isBlack(319, 199));
}

TEST(Calculate, FullStopLocaleReadsTheSameNumbersAndWritesTheSameDocument) {
    MemoryWindow comma, stop;
    calculate(defaultInputs, ',', comma);
    calculate(testing::spanTexts("4.6", "70.75", "37.31", "129.19"), '.', stop);
    EXPECT_EQ(stop.labels.Mcamptxt, "80.6404");
    EXPECT_EQ(stop.labels.xmaxtxt, "1.83");
    EXPECT_EQ(stop.labels.pntxt, "0.31");
    EXPECT_EQ(comma.doc.text(), stop.doc.text());
    EXPECT_EQ(pixels(*comma.drawing), pixels(*stop.drawing));
}

// A window that has already shown one complete calculation.
struct AfterOneCalculation : ::testing::Test {
    MemoryWindow fx;
    std::string documentBefore;
    std::vector<std::uint8_t> drawingBefore;
    void SetUp() override {
        calculate(defaultInputs, ',', fx);
        documentBefore = fx.doc.text();
        drawingBefore = pixels(*fx.drawing);
    }
    void expectLabels(const char* n, const char* pn, const char* un, const char* M, const char* x) {
        EXPECT_EQ(fx.labels.ntxt, n);
        EXPECT_EQ(fx.labels.pntxt, pn);
        EXPECT_EQ(fx.labels.untxt, un);
        EXPECT_EQ(fx.labels.Mcamptxt, M);
        EXPECT_EQ(fx.labels.xmaxtxt, x);
    }
};

TEST_F(AfterOneCalculation, AnInvalidFieldChangesNothing) {
    struct Case {
        TypedTexts typed;
        char separator;
        const char* message;
    };
    const Case cases[] = {
        {defaultInputs, '.', "'4,6' is not a valid floating point value"},
        {testing::spanTexts("4,6", "", "x", "y"), ',', "'' is not a valid floating point value"},
        {testing::spanTexts("4,6", "70,75", " 1 000", "y"), ',',
         "' 1 000' is not a valid floating point value"},
        {testing::spanTexts("4,6", "70,75", "37,31", "129,19 kN"), ',',
         "'129,19 kN' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c.typed, fx, c.separator), c.message);
        expectLabels("459", "0,31", "3,34", "80,6404", "1,83");
        EXPECT_EQ(fx.barPosition, 460);
        EXPECT_EQ(fx.doc.text(), documentBefore);
        EXPECT_EQ(pixels(*fx.drawing), drawingBefore);
    }
}

TEST_F(AfterOneCalculation, AnIntervalCountOutOfRangeEmptiesOnlyTheBar) {
    const std::pair<const char*, const char*> cases[] = {
        {"30000000", "'2999999999' is not a valid integer value"},
        {"-30000000", "'-2999999999' is not a valid integer value"},
        {"922337203685477", "Invalid floating point operation"},
    };
    for (const auto& [L, message] : cases) {
        fx.barPosition = 460;
        EXPECT_EQ(failure(withL(L), fx), message);
        EXPECT_EQ(fx.barPosition, 0);
        EXPECT_EQ(fx.barMaximum, 460);
        expectLabels("459", "0,31", "3,34", "80,6404", "1,83");
        EXPECT_EQ(fx.doc.text(), documentBefore);
        EXPECT_EQ(pixels(*fx.drawing), drawingBefore);
    }
}

TEST_F(AfterOneCalculation, ANegativeBarMaximumLeavesTheHeaderAndAWhiteDrawing) {
    const std::pair<const char*, const char*> cases[] = {
        {"-0,02", "-2"}, {"-1", "-99"}, {"21474836,475", "2147483647"},  // n + 1 wraps in 32 bits
    };
    for (const auto& [L, n] : cases) {
        SCOPED_TRACE(L);
        EXPECT_EQ(failure(withL(L), fx), "TProgressBar property out of range");
        expectLabels(n, "0,31", "3,34", "80,6404", "1,83");
        EXPECT_EQ(fx.barPosition, 0);
        EXPECT_EQ(fx.barMaximum, 460);
        EXPECT_EQ(fx.doc.text(), "0\r\nSECTION\r\n2\r\nENTITIES\r\n");
        EXPECT_EQ(blackCount(*fx.drawing), 0);
    }
}

TEST_F(AfterOneCalculation, APixelOutOfRangeStopsInTheMiddleOfTheSamples) {
    // Sample 1's moment lands far beyond the 32-bit rows; the run stops
    // there, and a part of the span gives no result.
    TypedTexts typed = defaultInputs;
    typed.Q = "900000000000000";
    const std::string message = failure(typed, fx);
    EXPECT_TRUE(std::regex_match(message, std::regex("'[0-9]+' is not a valid integer value"))) << message;
    expectLabels("459", form::noResult, form::noResult, form::noResult, form::noResult);
    EXPECT_EQ(fx.barPosition, 1);
    EXPECT_EQ(fx.barMaximum, 460);
    EXPECT_EQ(fx.doc.lineCount(), 4 + 16);  // header and the first sample's record
    // Only the first segment, from the baseline up to the support moment.
    EXPECT_EQ(blackCount(*fx.drawing), 200 - 175);
    for (std::int32_t row = 176; row <= 200; ++row) EXPECT_TRUE(fx.drawing->isBlack(0, row)) << row;
}

TEST(Calculate, ADocumentNumberOutOfRangeLeavesAnIncompleteRecord) {
    // With a span this long the rows stay within 32 bits while -M passes the
    // Currency range.
    MemoryWindow fx;
    const std::string message = failure(testing::spanTexts("2000000", "900000000000000", "0", "0"), fx);
    EXPECT_EQ(message, "Invalid floating point operation");
    const auto lines = fx.doc.lines();
    ASSERT_GT(lines.size(), 4u + 16u);
    EXPECT_EQ((lines.size() - 4) % 16, 13u);  // up to the end point's Y group code
    EXPECT_EQ(lines.back(), "21");
    EXPECT_EQ(fx.labels.Mcamptxt, form::noResult);
    EXPECT_EQ(fx.labels.xmaxtxt, form::noResult);
    // |M| = Q x^2 / 2 first passes 922337203685477.5807 at x = 1.44.
    EXPECT_EQ((lines.size() - 4) / 16, 144u);
    EXPECT_EQ(fx.barPosition, 144);
    EXPECT_EQ(fx.labels.pntxt, form::noResult);  // a part of the span gives no result
}

TEST_F(AfterOneCalculation, AZeroSpanShowsNoZeroAndNoPosition) {
    TypedTexts typed = defaultInputs;
    typed.L = "0";
    ASSERT_EQ(failure(typed, fx), "(no error)");
    // Both moments are negative, and only the first lies within the span:
    // the maximum stays at its start, with no position, and no zero bounds
    // a sagging part; nothing is left from the calculation before.
    expectLabels("0", form::noResult, form::noResult, "0", form::noResult);
    EXPECT_EQ(fx.barMaximum, 1);
    EXPECT_EQ(fx.barPosition, 1);
    EXPECT_EQ(fx.doc.lineCount(), 72);
}

TEST(Calculate, ASecondCalculationStartsFromAWhiteDrawing) {
    MemoryWindow once, twice;
    calculate(withL("1"), ',', once);
    calculate(defaultInputs, ',', twice);
    calculate(withL("1"), ',', twice);
    EXPECT_EQ(pixels(*once.drawing), pixels(*twice.drawing));
    EXPECT_EQ(once.doc.text(), twice.doc.text());
}

// A drawing made by the pass itself, with neither surface nor document kept,
// is byte for byte the document a window keeps, and the labels are the same.
TEST(Calculate, TheDrawingMadeInThePassIsTheDocument) {
    const TypedTexts beams[] = {
        defaultInputs, testing::spanTexts("12,34", "-10", "0", "-25"), testing::spanTexts("5", "0", "0", "0"),
        testing::spanTexts("0,03", "7", "-3", "0"), testing::spanTexts("250", "70,75", "37,31", "129,19")};
    for (const TypedTexts& typed : beams) {
        const FormReading reading = readForm(typed, ',');
        ASSERT_TRUE(samplesSurelySucceed(reading)) << *typed.L;
        MemoryWindow kept;
        const Results expected = calculate(reading, ',', kept);
        MemoryWindow bare;
        bare.surfaceWanted = bare.documentWanted = false;
        std::string text;
        DxfStream stream(
            [](void* context, const char* data, std::size_t size) {
                static_cast<std::string*>(context)->append(data, size);
                return true;
            },
            &text);
        const Results streamed = calculate(reading, ',', bare, nullptr, &stream);
        EXPECT_TRUE(stream.ok());
        EXPECT_EQ(text, kept.doc.text()) << *typed.L;
        for (const form::Result& label : form::results)
            EXPECT_EQ(streamed.labels.*label.text, expected.labels.*label.text) << *typed.L;
        EXPECT_EQ(bare.drawing, nullptr);
        EXPECT_TRUE(bare.doc.empty());
    }
}

// The inputs whose pass fails halfway are never taken for sure ones.
TEST(Calculate, APassThatCanFailIsNotSure) {
    const TypedTexts failing[] = {testing::spanTexts("2000000", "900000000000000", "0", "0"),
                                  testing::spanTexts("4,6", "900000000000000", "37,31", "129,19"),
                                  testing::spanTexts("1e12", "1", "0", "0"), withL("abc")};
    for (const TypedTexts& typed : failing) {
        MemoryWindow fx;
        EXPECT_NE(testing::failureOf([&] { calculate(typed, ',', fx); }), "(no error)") << *typed.L;
        EXPECT_FALSE(samplesSurelySucceed(readForm(typed, ','))) << *typed.L;
    }
}

}  // namespace
}  // namespace menutrave
