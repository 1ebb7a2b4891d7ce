#include "calc/moment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>

#include "calc/currency.h"
#include "calc/error.h"
#include "command/form.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

BeamInputs inputs(const char* L, const char* Q, const char* Ms, const char* Ts) {
    return BeamInputs{currencyToDouble(ParseCurrency(L, ',')), currencyToDouble(ParseCurrency(Q, ',')),
                      currencyToDouble(ParseCurrency(Ms, ',')), currencyToDouble(ParseCurrency(Ts, ','))};
}

const BeamInputs initialInputs = readForm(form::initialTexts(), ',').beamInputs();

struct Calculation {
    std::int32_t n = 0;
    MomentTracker tracker;
    std::optional<double> firstZero, lastZero;
    MomentSample last;
    std::int64_t samples = 0;
};

Calculation run(const BeamInputs& in) {
    Calculation r;
    r.n = intervalCount(in.L);
    r.tracker.reset();
    for (std::int64_t i = 0; i <= std::int64_t{r.n} + 1; ++i) {
        const MomentSample s = sampleAt(in, static_cast<std::int32_t>(i));
        switch (r.tracker.observe(in, s)) {
            case ZeroReport::firstZero:
                r.firstZero = s.x;
                break;
            case ZeroReport::lastZero:
                r.lastZero = s.x;
                break;
            case ZeroReport::none:
                break;
        }
        r.last = s;
        ++r.samples;
    }
    return r;
}

TEST(Step, IsTheDoubleNearestToOneHundredth) {
    std::uint64_t bits;
    std::memcpy(&bits, &dx, sizeof bits);
    EXPECT_EQ(bits, 0x3F847AE147AE147BULL);
}

TEST(IntervalCount, TruncatesTheExtendedQuotient) {
    struct Case {
        const char* L;
        std::int32_t n;
    };
    // A quotient rounded to double first would give 450, 300 and 100 for 4.5, 3 and 1.
    const Case cases[] = {{"4,6", 459},    {"4,5", 449},
                          {"3", 299},      {"1", 99},
                          {"0,5", 49},     {"0,3", 29},
                          {"0,1", 10},     {"3,2", 320},
                          {"0,01", 1},     {"0", 0},
                          {"-0,01", -1},   {"-0,02", -2},
                          {"1000", 99999}, {"21474836,475", 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.L);
        EXPECT_EQ(intervalCount(currencyToDouble(ParseCurrency(c.L, ','))), c.n);
    }
}

TEST(IntervalCount, FailsBeyondTheIntegerRange) {
    const auto message = [](const char* L) {
        return testing::failureOf([&] { intervalCount(currencyToDouble(ParseCurrency(L, ','))); });
    };
    EXPECT_EQ(message("30000000"), "'2999999999' is not a valid integer value");
    EXPECT_EQ(message("-30000000"), "'-2999999999' is not a valid integer value");
    EXPECT_EQ(message("922337203685477"), "Invalid floating point operation");
}

TEST(Sampling, DefaultInputs) {
    const Calculation r = run(initialInputs);
    EXPECT_EQ(r.n, 459);
    EXPECT_EQ(r.samples, 461);
    EXPECT_EQ(r.last.x, 4.6000000000000005);
    EXPECT_EQ(r.tracker.Mmax, 80.64036249999999484);
    EXPECT_EQ(r.tracker.xmax, 1.83);
    EXPECT_EQ(RealText(Ext(r.tracker.Mmax), ','), "80,6404");
    ASSERT_TRUE(r.firstZero && r.lastZero);
    EXPECT_EQ(*r.firstZero, 0.31);
    EXPECT_EQ(r.tracker.xpn, 0.31);
    EXPECT_EQ(r.tracker.Mpn, -0.6606375000000032);
    EXPECT_EQ(*r.lastZero, 3.34);
    EXPECT_GT(sampleAt(initialInputs, 32).M, 0);
    EXPECT_EQ(sampleAt(initialInputs, 334).M, -0.44474999999999465);
    EXPECT_EQ(sampleAt(initialInputs, 335).M, -1.5194375000000195);
}

TEST(Sampling, AbscissasAreComputedFromTheIndex) {
    EXPECT_EQ(run(inputs("1", "70,75", "37,31", "129,19")).last.x, 1.0);
    const Calculation tenth = run(inputs("0,1", "70,75", "37,31", "129,19"));
    EXPECT_EQ(tenth.n, 10);
    EXPECT_EQ(tenth.last.x, 0.11);
    // Accumulating the step instead would drift away from i * dx.
    double accumulated = 0;
    for (int i = 0; i < 460; ++i) accumulated += dx;
    EXPECT_NE(accumulated, sampleAt(initialInputs, 460).x);
}

// The software type takes the samples two at a time, and the general
// steps for those its prepared steps hand back: every sample must be
// sampleAt's, from any start, odd or even, to the index range's end, and
// none may follow the one where the caller stops.
TEST(Sampling, ForEachSampleGivesEverySampleAsSampleAtDoes) {
    const BeamInputs beams[] = {
        initialInputs,           {10, 20, 30, 60},  // b = 0 exactly at x = 0.5, handed back
        {10, 2, 0, 1},                              // M = 0 exactly at x = 1, handed back
        {10, 0, 37.31, 129.19},                     // no load: no run prepared
        {10, 70.75, 0, -129.19},
    };
    const auto same = [](const MomentSample& a, const MomentSample& b) {
        return a.i == b.i && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 &&
               std::memcmp(&a.M, &b.M, sizeof a.M) == 0;
    };
    for (const BeamInputs& in : beams) {
        const SampleTerms terms(in);
        for (const std::int64_t first : {0, 1, 2, 49, 50, 99, INT32_MAX - 3}) {
            const std::int64_t end = std::min<std::int64_t>(first + 1201, std::int64_t{INT32_MAX} + 1);
            for (const std::int64_t stop : {first, first + 1, end - 1}) {
                std::int64_t next = first;
                forEachSample(terms, first, end, [&](const MomentSample& got) {
                    const MomentSample want = sampleAt(terms, static_cast<std::int32_t>(next));
                    EXPECT_TRUE(same(got, want))
                        << "Q " << in.Q << " Ts " << in.Ts << " Ms " << in.Ms << " from " << first << " at "
                        << next << ": M " << got.M << ", not " << want.M;
                    return next++ != stop;
                });
                EXPECT_EQ(next, stop + 1) << "from " << first;
            }
        }
    }
}

TEST(Sampling, ZeroPointRules) {
    struct Case {
        const char *L, *Q, *Ms, *Ts;
        std::int64_t samples;
        std::optional<double> firstZero, lastZero;
        double Mpn;
        std::optional<double> Mmax, xmax;
    };
    const Case cases[] = {
        // No sample in the left half when L/2 = 0.
        {"0", "70,75", "37,31", "129,19", 2, {}, {}, 0, {}, {}},
        {"-0,01", "70,75", "37,31", "129,19", 1, {}, {}, 0, {}, {}},
        // M(0) = 0 is a first zero; with Mpn = 0 no last zero can follow.
        {"4,6", "70,75", "0", "129,19", 461, 0.0, {}, 0, {}, {}},
        // Every moment negative: the maximum stays at its start.
        {"4,6",
         "70,75",
         "37,31",
         "0",
         461,
         2.29,
         {},
         sampleAt(inputs("4,6", "70,75", "37,31", "0"), 229).M,
         0.0,
         0.0},
        // All zero: ties go to the later sample.
        {"4,6", "0", "0", "0", 461, 2.29, {}, 0, 0.0, 4.6000000000000005},
        // Symmetric span: at 5.45 the moment is just below Mpn, so no last zero.
        {"6", "20", "30", "60", 601, 0.55, {}, -0.024999999999997823, {}, {}},
        {"10", "10", "20", "50", 1001, 0.41000000000000003, 9.59, -0.3404999999999986, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.L) + " " + c.Q + " " + c.Ms + " " + c.Ts);
        const Calculation r = run(inputs(c.L, c.Q, c.Ms, c.Ts));
        EXPECT_EQ(r.samples, c.samples);
        EXPECT_EQ(r.firstZero, c.firstZero);
        EXPECT_EQ(r.lastZero, c.lastZero);
        EXPECT_EQ(r.tracker.Mpn, c.Mpn);
        if (c.Mmax) {
            EXPECT_EQ(r.tracker.Mmax, *c.Mmax);
        }
        if (c.xmax) {
            EXPECT_EQ(r.tracker.xmax, *c.xmax);
        }
    }
    EXPECT_EQ(sampleAt(inputs("6", "20", "30", "60"), 545).M, -0.025000000000008682);
    EXPECT_EQ(sampleAt(inputs("10", "10", "20", "50"), 959).M, -0.3404999999999935);
}

TEST(DiagramPoint, IsHundredTimesXAndMinusM) {
    const DiagramPoint first = diagramPoint(sampleAt(initialInputs, 0));
    EXPECT_EQ(first.X, 0);
    EXPECT_EQ(first.Y, 37.31);
    // The stored 2.07 times 100 in extended, stored: not 207.
    EXPECT_EQ(diagramPoint(sampleAt(initialInputs, 207)).X, 206.99999999999997);
    EXPECT_EQ(RealText(Ext(diagramPoint(sampleAt(initialInputs, 2)).Y), '.'), "34.7403");
    const DiagramPoint zero = diagramPoint(sampleAt(inputs("4,6", "70,75", "0", "129,19"), 0));
    EXPECT_EQ(zero.Y, 0);
    EXPECT_EQ(RealText(Ext(zero.Y), '.'), "0");
}

// X is the extended product stored, for every sample abscissa of long spans
// and for doubles of every size, subnormals and overflow included.
TEST(DiagramPoint, AbscissaIsTheStoredExtendedProduct) {
    const auto check = [](double x) {
        const double want = (Ext(x) * Ext(100)).store();
        const double got = diagramPoint(MomentSample{0, x, 0}).X;
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << std::hexfloat << x;
    };
    for (std::int32_t i = 0; i <= 3000000; i += 7) check(sampleAt(initialInputs, i).x);
    std::mt19937_64 rng(17);
    for (int k = 0; k < 200000; ++k) {
        std::uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isnan(x)) check(x);
    }
    for (const double x : {0x1p-1074, 0x1.8p-1070, 0x1p-1022, 0x1.fffffffffffffp+1023, 1.8e306, -0.0})
        check(x);
}

}  // namespace
}  // namespace menutrave
