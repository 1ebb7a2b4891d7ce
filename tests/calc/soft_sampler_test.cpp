// The software type's prepared sampler against the x87 FPU: x and M of
// every sample it answers must carry the FPU's bits through the same six
// steps. Its steps one by one must answer every sample except those they
// are built to hand back (x = 0, an exact zero, addends 64 or more places
// apart); the certified road, one sample or two at a time, at least those,
// as it falls back on the steps wherever it is unsure. The FPU side
// uses long double directly, so this runs whichever engine `Ext` was built
// with; sampleAt, which takes the sampler under the software engine, is
// checked against the FPU too.
#include "calc/soft_sampler.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calc/moment.h"
#include "x87.h"

namespace menutrave {
namespace {

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Beam {
    const char* name;
    double Q, Ts, Ms;
};

std::string describe(const Beam& beam, std::int32_t i) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s: Q %a, Ts %a, Ms %a, i %d", beam.name, beam.Q, beam.Ts, beam.Ms,
                  static_cast<int>(i));
    return buf;
}

// Counts disagreements and keeps the first few for the report.
class Checker {
public:
    void sample(const Beam& beam, std::int32_t i) {
        const soft::PreparedSampler sampler(dx, beam.Q, beam.Ts, beam.Ms);
        sample(sampler, beam, i);
    }
    // Sample i by each road: the steps, the certified road, and the pair
    // that starts at i (whose second sample is i + 1).
    void sample(const soft::PreparedSampler& sampler, const Beam& beam, std::int32_t i) {
        const x87::Sample want = x87::sample(beam.Q, beam.Ts, beam.Ms, i);
        double x = 0, M = 0;
        const bool stepped = sampler.sampleStepByStep(i, x, M);
        compare("steps", beam, i, stepped, x, M, want);
        if (stepped != want.answered)
            fail(describe(beam, i) +
                 (stepped ? ": steps answered where they should not" : ": steps handed back"));
        answeredCount += stepped;

        const bool certified = sampler.sample(i, x, M);
        check("certified", beam, i, certified, x, M, want);
        double xs[2] = {0, 0}, Ms[2] = {0, 0};
        const unsigned pair = sampler.samplePair(i, xs, Ms);
        check("pair", beam, i, (pair & 1u) != 0, xs[0], Ms[0], want);
        if (i < INT_MAX)
            check("pair's second", beam, i + 1, (pair & 2u) != 0, xs[1], Ms[1],
                  x87::sample(beam.Q, beam.Ts, beam.Ms, i + 1));
    }
    void finish() const {
        for (const std::string& m : messages_) ADD_FAILURE() << m;
        EXPECT_EQ(failures_, 0u);
    }
    std::uint64_t answeredCount = 0;

private:
    void compare(const char* road, const Beam& beam, std::int32_t i, bool answered, double x, double M,
                 const x87::Sample& want) {
        if (answered && (bitsOf(x) != bitsOf(want.x) || bitsOf(M) != bitsOf(want.M))) {
            char buf[160];
            std::snprintf(buf, sizeof buf, " (%s): x %a M %a, FPU x %a M %a", road, x, M, want.x, want.M);
            fail(describe(beam, i) + buf);
        }
    }
    void check(const char* road, const Beam& beam, std::int32_t i, bool answered, double x, double M,
               const x87::Sample& want) {
        compare(road, beam, i, answered, x, M, want);
        if (want.answered && !answered) fail(describe(beam, i) + " (" + road + "): handed back");
    }
    void fail(const std::string& m) {
        if (++failures_ <= 20) messages_.push_back(m);
    }
    std::uint64_t failures_ = 0;
    std::vector<std::string> messages_;
};

// Indices where x changes binade or the 31-bit integer ends, and every
// sample of a 1000 m span.
std::vector<std::int32_t> indices() {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 0; i <= 100001; ++i) v.push_back(i);
    for (int k = 17; k <= 30; ++k)
        for (const std::int32_t d : {-1, 0, 1}) v.push_back((std::int32_t{1} << k) + d);
    for (const std::int32_t i : {INT_MAX, INT_MAX - 1, 1000000000, 999999999, 429496729}) v.push_back(i);
    return v;
}

TEST(PreparedSampler, AgreesWithTheFpuOnATableOfBeams) {
    const Beam beams[] = {
        {"initial inputs", 70.75, 129.19, 37.31},
        // Every sign of the three terms: b adds or subtracts magnitudes,
        // M adds or subtracts, and b changes sign along the span.
        {"signs - + +", -70.75, 129.19, 37.31},
        {"signs + - +", 70.75, -129.19, 37.31},
        {"signs - - +", -70.75, -129.19, 37.31},
        {"signs + + -", 70.75, 129.19, -37.31},
        {"signs - + -", -70.75, 129.19, -37.31},
        {"signs + - -", 70.75, -129.19, -37.31},
        {"signs - - -", -70.75, -129.19, -37.31},
        {"no support moment", 70.75, 129.19, 0},
        {"negative zero support moment", 70.75, 129.19, -0.0},
        {"no support moment, negative shear", 70.75, -129.19, 0},
        // b = 60*0.5 - 30 = 0 exactly at i = 50, and M = x - x^2 = 0
        // exactly at x = 1: exact cancellations, handed back.
        {"b cancels", 20, 60, 30},
        {"M cancels", 2, 1, 0},
        {"b nearly cancels", 20, 60, 30.0001},
        {"symmetric span", 10, 50, 20},
        // Terms from the ends of the typed range: Ts*x and Ms drift 64
        // places apart, the moments come near the ends of the doubles' grid.
        {"largest typed", 922337203685477.5, 922337203685477.5, -922337203685477.5},
        {"smallest typed", 0.0001, 0.0001, 0.0001},
        {"large shear, small moment", 0.0001, 922337203685477.5, 0.0001},
        {"large moment, small shear", 0.0001, 0.0001, 922337203685477.5},
        {"large load", 922337203685477.5, 0.0001, 0.0001},
        // Significands of all ones and of one bit: carries in every
        // rounding, and ties.
        {"all ones", 0x1.fffffffffffffp+6, 0x1.fffffffffffffp+7, 0x1.fffffffffffffp+5},
        {"powers of two", 64, 128, 32},
        {"half ulp", 0x1.0000000000001p+6, 0x1.0000000000001p+7, 0x1.fffffffffffffp+4},
        // At the edges of the inputs the shortcut takes.
        {"near 2^400", 0x1.fffffffffffffp+400, 0x1p+400, -0x1p+400},
        {"near 2^-400", 0x1p-400, 0x1.fffffffffffffp-400, 0x1p-400},
    };
    const std::vector<std::int32_t> all = indices();
    Checker c;
    for (const Beam& beam : beams) {
        const soft::PreparedSampler sampler(dx, beam.Q, beam.Ts, beam.Ms);
        EXPECT_TRUE(sampler.ready()) << beam.name;
        for (const std::int32_t i : all) c.sample(sampler, beam, i);
    }
    c.finish();
}

TEST(PreparedSampler, LeavesRunsOutsideItsReachToTheGeneralSteps) {
    const Beam beams[] = {
        {"no load", 0, 129.19, 37.31},
        {"no shear", 70.75, 0, 37.31},
        {"load beyond 2^400", 0x1p+401, 129.19, 37.31},
        {"moment below 2^-400", 70.75, 129.19, 0x1.fffffffffffffp-401},
        {"subnormal moment", 70.75, 129.19, 0x1p-1070},
        {"infinite shear", 70.75, HUGE_VAL, 37.31},
        {"NaN load", std::nan(""), 129.19, 37.31},
    };
    for (const Beam& beam : beams) {
        const soft::PreparedSampler sampler(dx, beam.Q, beam.Ts, beam.Ms);
        EXPECT_FALSE(sampler.ready()) << beam.name;
        double x = 0, M = 0;
        EXPECT_FALSE(sampler.sample(1, x, M)) << beam.name;
        double xs[2], Ms[2];
        EXPECT_EQ(sampler.samplePair(1, xs, Ms), 0u) << beam.name;
    }
    // Nor a step whose abscissas would leave the bounds it was worked out for.
    EXPECT_FALSE(soft::PreparedSampler(1e10, 70.75, 129.19, 37.31).ready());
}

// x is the double product of i and dx, put right where the FPU's rounding to
// 64 bits first lands on a midpoint between doubles. Every index of the
// first four million and the 31-bit range's end, among which are many such
// midpoints, both below and above the exact product.
TEST(PreparedSampler, AbscissaRoundsTwiceAsTheFpuDoes) {
    const soft::PreparedSampler sampler(dx, 70.75, 129.19, 37.31);
    std::uint64_t mismatches = 0, twice = 0;
    std::int32_t firstMismatch = 0;
    const auto check = [&](std::int32_t i) {
        volatile long double vi = i, vdx = dx;
        const double want = static_cast<double>(vi * vdx);
        volatile double di = i, ddx = dx;
        const double once = di * ddx;
        twice += bitsOf(once) != bitsOf(want);
        double x = 0, M = 0;
        if (sampler.sample(i, x, M) && bitsOf(x) != bitsOf(want) && mismatches++ == 0) firstMismatch = i;
    };
    for (std::int32_t i = 1; i <= 4000000; ++i) check(i);
    for (std::int32_t i = INT_MAX - 1000000; i < INT_MAX; ++i) check(i);
    check(INT_MAX);
    EXPECT_EQ(mismatches, 0u) << "first at i = " << firstMismatch;
    EXPECT_GT(twice, 1000u) << "the indices hold few midpoints";
}

// The steps one by one on significands that make rounding carry into the
// next power of two, tie, or cancel, at exponents 0 to 65 apart.
TEST(PreparedSampler, StepsAgreeWithTheFpuWhereRoundingCarriesOrTies) {
    using soft::sampling::Term;
    constexpr std::uint64_t top = std::uint64_t{1} << 63, ones = ~std::uint64_t{0};
    const std::uint64_t sigs[] = {top,
                                  top + 1,
                                  ones,
                                  ones - 1,
                                  top | (top >> 1),
                                  0xFFFFFFFFFFFFF800,  // 53 ones
                                  0xFFFFFFFFFFFFFC00,
                                  0x8000000000000400,  // a tie when stored
                                  0x8000000000000C00,
                                  ((std::uint64_t{1} << 52) + 1) << 11,  // times the next: 2^104 - 1
                                  ((std::uint64_t{1} << 52) - 1) << 12,
                                  0xAAAAAAAAAAAAAAAB,  // times 3: 2^65 - 1
                                  0xC000000000000000};
    const auto value = [](Term t) {
        return x87::value(soft::SoftExt{static_cast<std::uint16_t>(t.exp + 16383), t.sig});
    };
    const auto same = [](Term t, long double want) {
        const soft::SoftExt w = x87::fields(want);
        return t.sig == w.sig && t.exp + 16383 == w.signExp;
    };
    std::uint64_t failures = 0;
    const auto fail = [&](const char* step, Term u, Term v) {
        if (++failures <= 20)
            ADD_FAILURE() << step << " of " << std::hex << u.sig << "p" << std::dec << u.exp << " and "
                          << std::hex << v.sig << "p" << std::dec << v.exp;
    };
    for (const std::uint64_t a : sigs)
        for (const std::uint64_t b : sigs)
            for (const std::int32_t apart : {0, 1, 2, 3, 11, 12, 52, 53, 62, 63, 64, 65}) {
                const Term u{a, 10}, v{b, 10 - apart};
                volatile long double vu = value(u), vv = value(v);
                const long double x = vu, y = vv;
                if (!same(soft::sampling::product(u, v), x * y)) fail("product", u, v);
                const long double s = x + y, d = x - y;
                Term sum{}, difference{};
                bool vLarger = false;
                const bool summed = soft::sampling::sum(u, v, sum);
                if (summed != (apart < 64) || (summed && !same(sum, s))) fail("sum", u, v);
                const bool subtracted = soft::sampling::difference(v, u, difference, vLarger);
                if (subtracted != (apart < 64 && d != 0) ||
                    (subtracted && (!same(difference, std::fabs(d)) || vLarger != (d > 0))))
                    fail("difference", u, v);
                if (!summed) continue;
                for (const bool negative : {false, true}) {
                    volatile long double signedSum = negative ? -s : s;
                    std::uint64_t bits = 0;
                    if (!soft::sampling::stored(sum, negative, bits) ||
                        bits != bitsOf(static_cast<double>(signedSum)))
                        fail("store", u, v);
                }
            }
    EXPECT_EQ(failures, 0u);
}

// Random beams: typed values (ten-thousandths up to the typed range), raw
// doubles across the whole range the shortcut takes, and indices anywhere
// in the 31-bit range, mostly within a few thousand metres.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : rng_(seed) {}

    double term() {
        double v;
        switch (rng_() % 5) {
            case 0: {  // typed: a count of ten-thousandths divided by 10000
                const auto count = static_cast<std::int64_t>(rng_() >> (1 + rng_() % 63));
                volatile long double q = static_cast<long double>(count);
                v = static_cast<double>(q / 10000);
                break;
            }
            case 1:  // a few decimals
                v = static_cast<double>(rng_() % 100000) / 100;
                break;
            case 2: {  // anywhere within the shortcut's reach
                const int e = static_cast<int>(rng_() % 801) - 400;
                v = std::ldexp(1.0 + static_cast<double>(rng_() >> 12) * 0x1p-52, e);
                break;
            }
            case 3: {  // a significand of ones then zeros, or of a one, zeros, ones
                const std::uint64_t low = std::uint64_t{1} << (rng_() % 53);
                const std::uint64_t sig =
                    rng_() % 2 ? (std::uint64_t{1} << 53) - low : (std::uint64_t{1} << 52) | (low - 1);
                v = std::ldexp(static_cast<double>(sig), static_cast<int>(rng_() % 40) - 52);
                break;
            }
            default:
                v = static_cast<double>(rng_() % 2000) / 4 + 0.25;
                break;
        }
        if (v == 0) v = 1;
        return rng_() % 2 ? -v : v;
    }

    std::int32_t index() {
        switch (rng_() % 4) {
            case 0:
                return static_cast<std::int32_t>(rng_() % (std::uint64_t{1} << 31));
            case 1:
                return static_cast<std::int32_t>(rng_() % 1000);
            default:
                return static_cast<std::int32_t>(rng_() % 500000);
        }
    }

    bool oneIn(unsigned n) { return rng_() % n == 0; }

private:
    std::mt19937_64 rng_;
};

TEST(PreparedSampler, AgreesWithTheFpuOnRandomBeams) {
    Draw d(20240611);
    Checker c;
    for (int beam = 0; beam < 20000; ++beam) {
        const Beam b{"random", d.term(), d.term(), d.oneIn(8) ? 0.0 : d.term()};
        const soft::PreparedSampler sampler(dx, b.Q, b.Ts, b.Ms);
        ASSERT_TRUE(sampler.ready()) << describe(b, 0);
        for (int k = 0; k < 100; ++k) c.sample(sampler, b, d.index());
        // Where b and M change sign, and more places cancel: x near Ms/Ts
        // and the roots of Q*x^2/2 - Ts*x + Ms.
        std::vector<double> roots{b.Ms / b.Ts};
        const double discriminant = b.Ts * b.Ts - 2 * b.Q * b.Ms;
        if (discriminant >= 0) {
            roots.push_back((b.Ts + std::sqrt(discriminant)) / b.Q);
            roots.push_back((b.Ts - std::sqrt(discriminant)) / b.Q);
        }
        for (const double root : roots) {
            const double at = root / dx;
            if (!(at > 0 && at < 2e9)) continue;
            const auto near = static_cast<std::int32_t>(at);
            for (std::int32_t i = near - 3; i <= near + 3; ++i) c.sample(sampler, b, i);
        }
    }
    c.finish();
}

// The program's own sampling, whichever engine it was built with, against
// the FPU: with the software engine this is the sampler, and the general
// steps where it hands a sample back.
TEST(PreparedSampler, SampleAtAgreesWithTheFpu) {
    Draw d(7);
    std::uint64_t compared = 0, differing = 0;
    for (int beam = 0; beam < 2000; ++beam) {
        BeamInputs in{1, d.term(), d.oneIn(8) ? 0.0 : d.term(), d.oneIn(8) ? 0.0 : d.term()};
        if (d.oneIn(8)) in.Q = 0;
        const SampleTerms terms(in);
        for (int k = 0; k < 200; ++k) {
            const std::int32_t i = k < 10 ? k : d.index();
            const MomentSample s = sampleAt(terms, i);
            const x87::Sample want = x87::sample(in.Q, in.Ts, in.Ms, i);
            ++compared;
            if (s.i != i || bitsOf(s.x) != bitsOf(want.x) || bitsOf(s.M) != bitsOf(want.M)) {
                if (++differing <= 10)
                    ADD_FAILURE() << "Q " << in.Q << " Ts " << in.Ts << " Ms " << in.Ms << " i " << i
                                  << ": x " << s.x << " M " << s.M << ", FPU x " << want.x << " M " << want.M;
            }
        }
    }
    EXPECT_EQ(differing, 0u) << "out of " << compared;
}

}  // namespace
}  // namespace menutrave
