/*
 * Compares what the drawing functions leave on a Surface, pixel by pixel, with sets worked out
 * separately. The tests go up in layers: single lines against a hand table and two reference
 * walkers, then scale, baseline and the conversion of diagram points to pixels, then the closing
 * line and axis, and last whole diagrams made by calculate. The references use 64-bit coordinates
 * with a 128-bit product, so ends anywhere in 32 bits do not overflow them. blackPixels turns a
 * surface into a set, and a mismatch shows up as missing or extra points.
 */
#include "diagram/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calc/error.h"
#include "calc/extended.h"
#include "calc/moment.h"
#include "command/calculate.h"
#include "support/default_inputs.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

using i64 = std::int64_t;
using i128 = __int128;
using Point = std::pair<i64, i64>;  // column, row
using PointSet = std::set<Point>;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// The same four values that the default texts spell with a decimal comma, so pixels worked out for
// the samples here also hold for the diagrams that calculate draws.
const BeamInputs defaults{4.6, 70.75, 37.31, 129.19};

// Zero counts as positive. That does no harm in the walkers: with a zero distance either there are
// no steps at all or the offset it multiplies is 0.
i64 sign(i64 v) { return v < 0 ? -1 : 1; }

// k*d/D to the nearest integer, an exact half toward 0, by quotient and
// remainder.
i64 minorOffset(i128 k, i128 d, i128 D) {
    // Both factors can come close to 2^32 when the ends span the 32-bit range, so the product can
    // pass 2^63 and needs the wide type. The callers ask only for 0 <= k < D, so D is never 0 here
    // and the division rounds down.
    const i128 product = k * d;
    const i128 q = product / D;
    const i128 rem = product % D;
    // Only a remainder above one half moves the offset on. For a line of 4 columns and 1 row, k =
    // 2 leaves remainder 2, and 4 > 4 fails, so the offset is 0; k = 3 leaves 3, and 6 > 4 gives
    // 1.
    return static_cast<i64>(2 * rem > D ? q + 1 : q);
}

// Every pixel of the line on an unbounded plane, kept where it lies on a
// width x height surface.
PointSet unboundedLine(i64 c0, i64 r0, i64 c1, i64 r1, i64 width, i64 height) {
    PointSet out;
    const i64 dc = c1 - c0, dr = r1 - r0;
    const i64 adc = std::abs(dc), adr = std::abs(dr);
    // The longer distance is the major axis and advances one pixel per step. A tie goes to
    // columns, but on an exact diagonal either choice gives the same pixels.
    const bool columnMajor = adc >= adr;
    const i64 D = columnMajor ? adc : adr, d = columnMajor ? adr : adc;
    // Stops before k = D, so the end pixel is left out and a line from a point to itself is empty.
    // The work grows with the full length, visible or not, so this walker suits only moderate
    // distances.
    for (i64 k = 0; k < D; ++k) {
        const i64 off = minorOffset(k, d, D);
        const Point p = columnMajor ? Point{c0 + sign(dc) * k, r0 + sign(dr) * off}
                                    : Point{c0 + sign(dc) * off, r0 + sign(dr) * k};
        if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height) out.insert(p);
    }
    return out;
}

// The same line restricted to the surface, for ends of any size: walks the
// major coordinates that lie on the surface and works out the minor one.
PointSet visibleLine(i64 c0, i64 r0, i64 c1, i64 r1, i64 width, i64 height) {
    PointSet out;
    const i64 dc = c1 - c0, dr = r1 - r0;
    const i64 adc = std::abs(dc), adr = std::abs(dr);
    const bool columnMajor = adc >= adr;
    const i64 D = columnMajor ? adc : adr, d = columnMajor ? adr : adc;
    const i64 majorSize = columnMajor ? width : height;
    const i64 majorStart = columnMajor ? c0 : r0;
    const i64 majorSign = sign(columnMajor ? dc : dr);
    for (i64 v = 0; v < majorSize; ++v) {
        // Turns a surface coordinate back into the step that reaches it. For a line from row 200
        // up to int32Min the start is 200 and the sign -1: row 0 is step 200, while row 201 is
        // step -1 and is skipped as lying behind the start.
        const i64 k = (v - majorStart) * majorSign;
        if (k < 0 || k >= D) continue;
        const i64 off = minorOffset(k, d, D);
        const Point p = columnMajor ? Point{v, r0 + sign(dr) * off} : Point{c0 + sign(dc) * off, v};
        if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height) out.insert(p);
    }
    return out;
}

PointSet blackPixels(const Surface& s) {
    PointSet out;
    for (std::int32_t row = 0; row < s.height(); ++row) {
        for (std::int32_t column = 0; column < s.width(); ++column) {
            if (s.isBlack(column, row)) out.insert({column, row});
        }
    }
    return out;
}

// Clears first, so pixels of an earlier line cannot leak into the set and one surface can serve a
// whole table of lines.
PointSet drawnAlone(Surface& s, Pixel from, Pixel to) {
    clearSurface(s);
    drawLine(s, from, to);
    return blackPixels(s);
}

std::string describe(Pixel a, Pixel b) {
    return "(" + std::to_string(a.column) + "," + std::to_string(a.row) + ")-(" + std::to_string(b.column) +
           "," + std::to_string(b.row) + ")";
}

// ---------------------------------------------------------------- surface

TEST(SurfaceTest, ComesIntoBeingWhiteAndClearingRemovesEverything) {
    Surface s(320, 300);
    EXPECT_TRUE(blackPixels(s).empty());
    drawLine(s, {-5, -5}, {400, 350});
    drawLine(s, {0, 299}, {320, 299});
    // If nothing were black here, the check after clearing would pass even with a clearSurface
    // that did nothing.
    ASSERT_FALSE(blackPixels(s).empty());
    clearSurface(s);
    EXPECT_TRUE(blackPixels(s).empty());
}

// ---------------------------------------------------------------- lines

struct HandLine {
    Pixel from, to;
    // Holds the start pixel but not the end pixel; equal ends expect an empty set.
    PointSet expected;
};

// Swapping the ends does not give the same pixels. Between (10,10) and (14,11) the line is exactly
// half a row down at column 12, so it stays on row 10 going right and on row 11 going left.
TEST(LineTest, EndsAndHalfStepsGoTowardTheStart) {
    const std::vector<HandLine> table = {
        {{10, 10}, {14, 11}, {{10, 10}, {11, 10}, {12, 10}, {13, 11}}},
        {{14, 11}, {10, 10}, {{14, 11}, {13, 11}, {12, 11}, {11, 10}}},
        {{10, 10}, {11, 14}, {{10, 10}, {10, 11}, {10, 12}, {11, 13}}},
        {{11, 14}, {10, 10}, {{11, 14}, {11, 13}, {11, 12}, {10, 11}}},
        {{12, 10}, {10, 11}, {{12, 10}, {11, 10}}},
        {{10, 10}, {13, 13}, {{10, 10}, {11, 11}, {12, 12}}},
        {{13, 10}, {10, 13}, {{13, 10}, {12, 11}, {11, 12}}},
        {{10, 10}, {10, 13}, {{10, 10}, {10, 11}, {10, 12}}},
        {{10, 13}, {10, 10}, {{10, 13}, {10, 12}, {10, 11}}},
        {{13, 10}, {10, 10}, {{13, 10}, {12, 10}, {11, 10}}},
        {{10, 10}, {11, 10}, {{10, 10}}},
        {{10, 10}, {10, 10}, {}},
        {{10, 10}, {16, 12}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 11}, {15, 12}}},
    };
    Surface s(40, 30);
    for (const auto& c : table) {
        EXPECT_EQ(drawnAlone(s, c.from, c.to), c.expected) << describe(c.from, c.to);
    }
}

TEST(LineTest, ShortLinesInAllOctantsMatchTheUnboundedReference) {
    // A small surface so that many lines start, end or pass outside it.
    Surface s(64, 48);
    // The engine yields the same numbers for this seed everywhere, but the standard leaves the
    // mapping done by uniform_int_distribution open, so the lines tried can differ between
    // standard libraries.
    std::mt19937_64 rng(20240517);
    std::uniform_int_distribution<int> start(-16, 80);
    std::uniform_int_distribution<int> delta(-50, 50);
    std::set<int> octantsSeen;
    for (int n = 0; n < 4000; ++n) {
        const Pixel from{start(rng), start(rng) - 8};
        const Pixel to{from.column + delta(rng), from.row + delta(rng)};
        const i64 dc = to.column - from.column, dr = to.row - from.row;
        // Packs the two directions and the choice of major axis into 0 to 7: dc = -3, dr = 5 gives
        // 4 + 0 + 1 = 5. The size check after the loop shows that the random ends reached all
        // eight cases.
        octantsSeen.insert((dc < 0) * 4 + (dr < 0) * 2 + (std::abs(dc) < std::abs(dr)));
        const PointSet expected =
            unboundedLine(from.column, from.row, to.column, to.row, s.width(), s.height());
        ASSERT_EQ(drawnAlone(s, from, to), expected) << describe(from, to);
    }
    EXPECT_EQ(octantsSeen.size(), 8u);
}

TEST(LineTest, LongLinesMatchTheUnboundedReferenceWhereBruteForceIsCheap) {
    Surface s(320, 300);
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> inside(0, 319);
    std::uniform_int_distribution<int> far(-100000, 100000);
    for (int n = 0; n < 150; ++n) {
        // Through a point of the surface, ends well off it on both sides.
        const i64 pc = inside(rng), pr = inside(rng) % 300;
        const i64 ac = far(rng), ar = far(rng);
        const Pixel from{static_cast<std::int32_t>(ac), static_cast<std::int32_t>(ar)};
        // Mirrors the first end through the chosen point, then shifts the result by up to 2
        // columns and 4 rows. The middle of the line moves by half of that at most, and the
        // distances are no longer always even.
        const Pixel to{static_cast<std::int32_t>(2 * pc - ac + n % 3),
                       static_cast<std::int32_t>(2 * pr - ar - n % 5)};
        const PointSet expected =
            unboundedLine(from.column, from.row, to.column, to.row, s.width(), s.height());
        ASSERT_FALSE(expected.empty()) << describe(from, to);
        ASSERT_EQ(drawnAlone(s, from, to), expected) << describe(from, to);
        // The restricted reference used for huge lines agrees here.
        ASSERT_EQ(visibleLine(from.column, from.row, to.column, to.row, s.width(), s.height()), expected);
    }
}

// unboundedLine could need 2^32 - 1 steps for such ends, so visibleLine supplies the expected set:
// it looks at no more than 320 columns or 300 rows whatever the length.
TEST(LineTest, HugeLinesAreClippedToExactlyTheirVisiblePixels) {
    Surface s(320, 300);
    const std::vector<std::pair<Pixel, Pixel>> table = {
        {{0, 200}, {0, int32Min}},
        {{0, 200}, {0, int32Max}},
        {{int32Min, 150}, {int32Max, 150}},
        {{int32Max, 150}, {int32Min, 150}},
        {{int32Min, int32Min}, {int32Max, int32Max}},
        {{int32Max, int32Min}, {int32Min, int32Max}},
        {{5, 200}, {319, int32Min}},
        {{319, int32Max}, {5, 200}},
        {{int32Min, 100}, {int32Max, 101}},
        {{-1000000000, int32Min}, {1000000300, int32Max}},
        {{100, 100}, {int32Max, int32Max - 5}},
        {{int32Min, int32Max}, {300, 3}},
    };
    for (const auto& [from, to] : table) {
        const PointSet expected =
            visibleLine(from.column, from.row, to.column, to.row, s.width(), s.height());
        EXPECT_EQ(drawnAlone(s, from, to), expected) << describe(from, to);
    }

    // Lines through a point of the surface with ends anywhere in 32 bits.
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<i64> any(int32Min, int32Max);
    std::uniform_int_distribution<int> inside(0, 299);
    int crossing = 0;
    for (int n = 0; n < 400; ++n) {
        const i64 pc = inside(rng), pr = inside(rng);
        const i64 ac = any(rng), ar = any(rng);
        const auto clamp = [](i64 v) {
            return static_cast<std::int32_t>(std::clamp<i64>(v, int32Min, int32Max));
        };
        const Pixel from{clamp(ac), clamp(ar)};
        // Mirroring can leave 32 bits: ac = int32Min with pc = 10 would put the other end at
        // 2147483668. Clamping then shifts the line off the chosen point, so crossing the surface
        // is counted rather than required of each line.
        const Pixel to{clamp(2 * pc - ac), clamp(2 * pr - ar)};
        const PointSet expected =
            visibleLine(from.column, from.row, to.column, to.row, s.width(), s.height());
        crossing += !expected.empty();
        ASSERT_EQ(drawnAlone(s, from, to), expected) << describe(from, to);
    }
    // Guards against a run that mostly compares one empty set with another.
    EXPECT_GT(crossing, 100);
}

// ---------------------------------------------------------------- scale

TEST(ScaleTest, DrawingScaleFromTheStoredSpan) {
    const std::vector<std::pair<double, double>> table = {
        {4.6, 0.6956521739130436},
        {1, 1},
        {3.19, 1},
        {3.2, 1},  // 100*L exceeds 320, but the quotient stores as 1
        {3.21, 0.9968847352024922},
        {0, 1},
        // Worked out with exact rationals rounded to 64 bits, then to 53: a
        // quotient taken from a double 100*L differs in the last bit.
        {3.26, 0.98159509202454},
        {3.36, 0.9523809523809524},
    };
    // EXPECT_EQ on doubles demands equality to the last bit. A tolerance would let through the
    // quotient taken from an already rounded 100*L, which is what the last two rows tell apart.
    for (const auto& [L, r] : table) EXPECT_EQ(drawingScale(L, 320), r) << L;
}

// 301 gives 200.67 and 299 gives 199.33, so dropping the fraction yields 200 and 199; rounding to
// nearest would turn the first into 201.
TEST(ScaleTest, BaselineIsTwoThirdsDownTruncated) {
    const std::vector<std::pair<double, std::int32_t>> table = {{300, 200}, {301, 200}, {299, 199},
                                                                {0, 0},     {1, 0},     {2, 1}};
    for (const auto& [H, b] : table) EXPECT_EQ(baselineRow(H), b) << H;
}

// ---------------------------------------------------------------- pixels

DiagramPoint defaultPoint(std::int32_t i) { return diagramPoint(sampleAt(defaults, i)); }

TEST(PixelTest, ColumnsComeFromTheExtendedProduct) {
    const double r = drawingScale(4.6, 320);
    ASSERT_EQ(r, 0.6956521739130436);
    const DiagramPoint p207 = defaultPoint(207);
    ASSERT_EQ(p207.X, 206.99999999999997);
    // Rounded to a double first the product would be 144.
    ASSERT_EQ(static_cast<std::int32_t>(p207.X * r), 144);
    // The extended product stays a little below 144, so truncation gives 143 and samples 206 and
    // 207 share a column. Sample 414 below shows the same effect, landing on 287 instead of 288.
    EXPECT_EQ(pixelOf(p207, r, 200).column, 143);
    EXPECT_EQ(pixelOf(defaultPoint(206), r, 200), (Pixel{143, 254}));
    EXPECT_EQ(pixelOf(defaultPoint(414), r, 200).column, 287);
}

TEST(PixelTest, DefaultDiagramPoints) {
    const double r = drawingScale(4.6, 320);
    const std::int32_t b = baselineRow(300);
    EXPECT_EQ(pixelOf(DiagramPoint{0, 0}, r, b), (Pixel{0, 200}));
    EXPECT_EQ(pixelOf(defaultPoint(0), r, b), (Pixel{0, 175}));
    EXPECT_EQ(pixelOf(defaultPoint(459), r, b), (Pixel{319, 69}));
    EXPECT_EQ(pixelOf(defaultPoint(460), r, b), (Pixel{320, 67}));
    std::int32_t lowest = int32Min;
    // Rows grow downward, so the lowest point of the curve is the largest row; starting from
    // int32Min lets any first row replace it.
    for (std::int32_t i = 0; i <= 460; ++i) lowest = std::max(lowest, pixelOf(defaultPoint(i), r, b).row);
    EXPECT_EQ(lowest, 256);
}

// The column is X*r and the row is the baseline minus Y*r, with each product truncated toward zero
// before the subtraction. Both 0.9 and -0.9 therefore land on row 200, and -56.1 gives 200 + 56 =
// 256. Truncating after the subtraction would put 0.9 on row 199.
TEST(PixelTest, TruncationPullsTowardTheBaselineAndTheLeftEdge) {
    struct Case {
        DiagramPoint p;
        double r;
        Pixel expected;
    };
    const std::vector<Case> table = {
        {{0, 0.9}, 1, {0, 200}},        {{0, -0.9}, 1, {0, 200}},      {{0, 1}, 1, {0, 199}},
        {{0, -1}, 1, {0, 201}},         {{-0.9, 0}, 1, {0, 200}},      {{-1.5, 0}, 1, {-1, 200}},
        {{99.99, -56.1}, 1, {99, 256}}, {{100, 1000}, 1, {100, -800}}, {{100, 1000}, 0.5, {50, -300}},
    };
    for (const auto& c : table) EXPECT_EQ(pixelOf(c.p, c.r, 200), c.expected) << c.p.X << " " << c.p.Y;
}

// The truncated product has to fit 32 bits itself; only the subtraction from the baseline
// saturates. With baseline 200, -2147483448 would give row 2147483648 and is held at int32Max. A
// positive product cannot pass the other limit, as the last entry shows: 200 - 2147483647 is still
// in range.
TEST(PixelTest, RowsBeyondTheLowestInt32AreSaturated) {
    struct Case {
        double Y;
        std::int32_t row;
    };
    const std::vector<Case> table = {
        {-2147483447, 2147483647},  // exactly the largest row
        {-2147483446, 2147483646}, {-2147483448, int32Max},        {-2147483648, int32Max},
        {-2147483648.9, int32Max}, {2147483647, 200 - 2147483647},
    };
    for (const auto& c : table) EXPECT_EQ(pixelOf(DiagramPoint{1, c.Y}, 1, 200).row, c.row) << c.Y;
}

// Two limits give two messages. A truncated product outside 32 bits is named in the message, after
// scaling: 6e9 at 0.5 reports 3000000000. Past 922337203685477 the operation itself is invalid.
// Truncation comes before that second limit, so a fraction of .875 on the largest whole number
// still gets the first message.
TEST(PixelTest, FailuresCarryTheConversionMessage) {
    struct Case {
        DiagramPoint p;
        double r;
        std::string message;
    };
    const std::vector<Case> table = {
        {{0, 3e9}, 1, "'3000000000' is not a valid integer value"},
        {{0, -3e9}, 1, "'-3000000000' is not a valid integer value"},
        {{0, 6e9}, 0.5, "'3000000000' is not a valid integer value"},
        {{0, 2147483648.0}, 1, "'2147483648' is not a valid integer value"},
        {{0, -2147483649.0}, 1, "'-2147483649' is not a valid integer value"},
        {{0, 922337203685477.875}, 1, "'922337203685477' is not a valid integer value"},
        {{0, 922337203685478.0}, 1, "Invalid floating point operation"},
        {{0, -1e300}, 1, "Invalid floating point operation"},
        // The column is worked out first.
        {{1e15, 3e9}, 1, "Invalid floating point operation"},
        {{3e9, 1e15}, 1, "'3000000000' is not a valid integer value"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::to_string(c.p.X) + " " + std::to_string(c.p.Y));
        EXPECT_ERROR_MESSAGE(pixelOf(c.p, c.r, 200), c.message);
    }
}

TEST(PixelTest, MomentFarOffTheSurfaceIsClippedNotScaled) {
    Surface s(320, 300);
    const Pixel start = pixelOf(DiagramPoint{0, 0}, 1, 200);
    const Pixel end = pixelOf(DiagramPoint{50, 1e6}, 1, 200);
    ASSERT_EQ(end, (Pixel{50, 200 - 1000000}));
    // Over the 201 visible rows the line drifts by 50/1e6 of a column per row.
    PointSet expected;
    // At row 0 the drift has added up to 200 * 50 / 1e6 = 0.01 of a column, which still rounds to
    // column 0. Scaling the end onto the surface instead would tilt the line visibly.
    for (i64 row = 0; row <= 200; ++row) expected.insert({0, row});
    EXPECT_EQ(drawnAlone(s, start, end), expected);

    // Sagging, below the surface, steeper than the surface is tall.
    const Pixel low = pixelOf(DiagramPoint{300, -2e9}, 1, 200);
    EXPECT_EQ(drawnAlone(s, {10, 200}, low), visibleLine(10, 200, low.column, low.row, 320, 300));
}

// ---------------------------------------------------------------- closing and axis

struct Ending {
    double L;
    std::int32_t lastColumn;
    // One less than lastColumn; at 320 or above the closing line is off the surface.
    std::int32_t closingColumn;
    std::optional<std::int32_t> lastRow;  // where worked out by hand
    std::optional<std::int32_t> axisEnd;  // the axis covers columns below it
};

TEST(EndingTest, ClosingLineAndAxisPerSpan) {
    const std::vector<Ending> table = {
        {4.6, 320, 319, 67, 320},
        {4.5, 320, 319, 78, std::nullopt},
        {1, 100, 99, std::nullopt, 100},
        {3.19, 319, 318, std::nullopt, 318},
        {3.2, 321, 320, std::nullopt, 320},
        {3.21, 319, 318, std::nullopt, 319},
        {0, 1, 0, 164, 0},
    };
    Surface s(320, 300);
    const std::int32_t b = baselineRow(300);
    for (const auto& e : table) {
        SCOPED_TRACE(e.L);
        BeamInputs in = defaults;
        in.L = e.L;
        const double r = drawingScale(e.L, 320);
        // The last sample is n + 1, n the extended quotient truncated.
        const auto last = static_cast<std::int32_t>((Ext(e.L) / Ext(dx)).truncToInt64()) + 1;
        const DiagramPoint p = diagramPoint(sampleAt(in, last));
        const std::int64_t column = (Ext(p.X) * Ext(r)).truncToInt64();
        ASSERT_EQ(column, e.lastColumn);
        const i64 lastRow = b - (Ext(p.Y) * Ext(r)).truncToInt64();
        // The table row is only a cross-check. Where it is absent, the computed lastRow alone
        // fixes the expected closing line.
        if (e.lastRow) {
            ASSERT_EQ(lastRow, *e.lastRow);
        }

        clearSurface(s);
        drawClosingLine(s, p, r, b);
        PointSet closing;
        const i64 step = lastRow < b ? 1 : -1;
        // Runs from the curve's last row toward the baseline and leaves the baseline row out, as
        // the line rule does with its end. If both rows are equal, nothing is expected.
        for (i64 row = lastRow; row != b; row += step) {
            if (e.closingColumn < 320 && row >= 0 && row < 300) closing.insert({e.closingColumn, row});
        }
        EXPECT_EQ(blackPixels(s), closing);

        if (e.axisEnd) {
            // Removes the closing line so that the axis is compared alone.
            clearSurface(s);
            drawAxis(s, e.L, r, b);
            PointSet axis;
            // The axis also leaves out its end column, so span 0 with end 0 expects no pixels at
            // all.
            for (i64 column = 0; column < std::min(*e.axisEnd, 320); ++column) axis.insert({column, b});
            EXPECT_EQ(blackPixels(s), axis);
        }
    }
}

TEST(EndingTest, ClosingLineStartsOneColumnLeftEvenAtTheLowestColumn) {
    Surface s(320, 300);
    // Column int32Min would step below 32 bits; nothing is visible and nothing fails.
    drawClosingLine(s, DiagramPoint{-2147483648.0, 50}, 1, 200);
    EXPECT_TRUE(blackPixels(s).empty());
    // Column 1 puts the closing line on column 0, from row 150 down to 199.
    drawClosingLine(s, DiagramPoint{1.5, 50}, 1, 200);
    PointSet expected;
    for (i64 row = 150; row < 200; ++row) expected.insert({0, row});
    EXPECT_EQ(blackPixels(s), expected);
}

TEST(EndingTest, ClosingLineAndAxisFailLikePixels) {
    Surface s(320, 300);
    EXPECT_ERROR_MESSAGE(drawClosingLine(s, DiagramPoint{100, -3e9}, 1, 200),
                         "'-3000000000' is not a valid integer value");
    EXPECT_ERROR_MESSAGE(drawAxis(s, 1e13, 1, 200), "Invalid floating point operation");
    // Both calls must fail before they draw, so a refused point leaves no partial line behind.
    EXPECT_TRUE(blackPixels(s).empty());
}

// ---------------------------------------------------------------- through a calculation

std::set<i64> blackRowsOf(const Surface& s, std::int32_t column) {
    std::set<i64> rows;
    for (std::int32_t row = 0; row < s.height(); ++row) {
        if (s.isBlack(column, row)) rows.insert(row);
    }
    return rows;
}

// Both ends are included, unlike the end of a drawn line; first > last gives an empty set.
std::set<i64> rowRange(i64 first, i64 last) {
    std::set<i64> rows;
    for (i64 row = first; row <= last; ++row) rows.insert(row);
    return rows;
}

TEST(DiagramTest, DefaultDiagramEdges) {
    testing::MemoryWindow fx;
    calculate(testing::defaultInputs, ',', fx);
    const Surface& s = *fx.drawing;
    // First segment (0,200)-(0,175); the third one starts on (0,175).
    EXPECT_EQ(blackRowsOf(s, 0), rowRange(175, 200));
    // Last segment (319,69)-(320,67) and the closing line (319,67)-(319,200),
    // with the axis on row 200.
    EXPECT_EQ(blackRowsOf(s, 319), rowRange(67, 200));
    for (std::int32_t column = 0; column < 320; ++column) EXPECT_TRUE(s.isBlack(column, 200)) << column;
    i64 lowest = -1;
    for (std::int32_t column = 0; column < 320; ++column) {
        const auto rows = blackRowsOf(s, column);
        // The set is ordered, so its last element is the largest row; rbegin on an empty set must
        // not be dereferenced, hence the test before it.
        if (!rows.empty()) lowest = std::max(lowest, *rows.rbegin());
    }
    EXPECT_EQ(lowest, 256);
}

TEST(DiagramTest, ShorterSpanClosesLowerAndReplacesThePreviousDiagram) {
    testing::MemoryWindow fx;
    calculate(testing::defaultInputs, ',', fx);
    TypedTexts typed = testing::defaultInputs;
    typed.L = "4,5";
    calculate(typed, ',', fx);
    // The first diagram reached up to row 67 in this column. Had it not been cleared, rows 67 to
    // 77 would still be black and the comparison would fail.
    EXPECT_EQ(blackRowsOf(*fx.drawing, 319), rowRange(78, 200));

    typed.L = "1";
    calculate(typed, ',', fx);
    // Span 1 ends at column 100, so anything black further right could only be left over from the
    // wider diagrams before it.
    for (std::int32_t column = 101; column < 320; ++column) {
        EXPECT_TRUE(blackRowsOf(*fx.drawing, column).empty()) << column;
    }
}

}  // namespace
}  // namespace menutrave
