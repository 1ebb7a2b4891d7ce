// The software extended type against the x87 FPU, bit for bit: every
// operation and conversion over a table of edge values, all pairs, then
// random operands drawn where rounding, underflow and overflow happen.
// The FPU side uses long double directly, so it runs on the x87 whichever
// engine `Ext` was built with.
#include "calc/softext.h"

#include "calc/extended.h"
#include "x87.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace menutrave::soft {
namespace {

using u64 = std::uint64_t;

SoftExt fromHardware(long double v) { return x87::fields(v); }
long double toHardware(SoftExt s) { return x87::value(s); }
std::int64_t hardwareTruncate(long double v) { return x87::truncate(v); }

std::string hex(SoftExt v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X:%016llX", v.signExp, static_cast<unsigned long long>(v.sig));
    return buf;
}

SoftExt ext(unsigned signExp, u64 sig) { return SoftExt{static_cast<std::uint16_t>(signExp), sig}; }

constexpr u64 topBit = u64{1} << 63;
constexpr u64 allOnes = ~u64{0};

// Values where the format and the conversions change behaviour, both signs.
std::vector<SoftExt> edgeValues() {
    const SoftExt positive[] = {
        ext(0, 0),  // zero
        ext(0, 1),  // smallest subnormal
        ext(0, 2),
        ext(0, 3),
        ext(0, topBit - 1),  // largest subnormal
        ext(0, topBit >> 1),
        ext(1, topBit),
        ext(1, topBit + 1),  // smallest normals
        ext(2, topBit),
        ext(0x7FFE, allOnes),
        ext(0x7FFE, allOnes - 1),
        ext(0x7FFE, topBit),  // largest
        ext(0x7FFD, allOnes),
        ext(16383, topBit),
        ext(16383, topBit + 1),
        ext(16382, allOnes),  // around 1
        ext(16382, topBit),   // 0.5
        ext(16381, topBit),
        ext(16382, topBit + 1),
        ext(16381, allOnes),
        ext(16384, topBit | (topBit >> 1)),  // 3
        ext(16384, topBit | (topBit >> 2)),  // 2.5
        ext(16383 + 62, allOnes),            // 2^63 - 1/2
        ext(16383 + 62, allOnes - 1),
        ext(16383 + 63, topBit),
        ext(16383 + 63, topBit + 1),
        ext(16383 + 63, allOnes),  // 2^63...
        ext(16383 + 62, topBit),
        ext(16383 + 64, topBit),
        ext(16383 + 31, topBit),
        ext(16383 + 30, allOnes),  // 2^31 region
        ext(16383 + 1023, allOnes),
        ext(16383 + 1023, 0xFFFFFFFFFFFFF800),
        ext(16383 + 1023, 0xFFFFFFFFFFFFFC00),
        ext(16383 + 1024, topBit),  // double overflow
        ext(16383 - 1022, topBit),
        ext(16383 - 1023, allOnes),  // double's smallest normal
        ext(16383 - 1074, topBit),
        ext(16383 - 1075, topBit),
        ext(16383 - 1075, topBit + 1),
        ext(16383 - 1076, allOnes),  // double subnormals
        ext(16383 - 1060, 0xAAAAAAAAAAAAAAAA),
        ext(16383 + 6, 0xC800000000000000),   // 100
        ext(16383 + 13, 0x9C40000000000000),  // 10000
        ext(16383 - 7, 0xA3D70A3D70A3D70A),   // 0.01 in extended
        ext(0x7FFF, topBit),                  // infinity
        ext(0x7FFF, topBit | (topBit >> 1)),  // quiet NaNs
        ext(0x7FFF, topBit | (topBit >> 1) | 1),
        ext(0x7FFF, allOnes),
        ext(0x7FFF, topBit | 1),  // signalling NaNs
        ext(0x7FFF, topBit | (topBit >> 2)),
    };
    std::vector<SoftExt> all;
    for (const SoftExt v : positive) {
        all.push_back(v);
        all.push_back(negate(v));
    }
    return all;
}

bool sameBits(SoftExt a, SoftExt b) { return a.signExp == b.signExp && a.sig == b.sig; }

// Counts mismatches per operation and keeps the first few for the report.
class Checker {
public:
    u64 compared = 0;

    void value(const char* op, SoftExt a, SoftExt b, SoftExt got, long double want) {
        ++compared;
        const SoftExt w = fromHardware(want);
        if (!sameBits(got, w)) fail(op, a, b, hex(got), hex(w));
    }
    void integer(const char* op, SoftExt a, SoftExt b, long long got, long long want) {
        ++compared;
        if (got != want) fail(op, a, b, std::to_string(got), std::to_string(want));
    }
    void finish() const {
        for (const std::string& m : messages_) ADD_FAILURE() << m;
        EXPECT_EQ(failures_, 0u) << "mismatches out of " << compared << " comparisons";
    }

private:
    void fail(const char* op, SoftExt a, SoftExt b, const std::string& got, const std::string& want) {
        if (++failures_ <= 20)
            messages_.push_back(std::string(op) + "(" + hex(a) + ", " + hex(b) + "): software " + got +
                                ", FPU " + want);
    }
    u64 failures_ = 0;
    std::vector<std::string> messages_;
};

// Every binary operation and comparison on one pair.
void checkPair(Checker& c, SoftExt a, SoftExt b) {
    // volatile: the FPU must compute these at run time.
    volatile long double va = toHardware(a), vb = toHardware(b);
    const long double x = va, y = vb;
    c.value("add", a, b, add(a, b), x + y);
    c.value("sub", a, b, sub(a, b), x - y);
    c.value("mul", a, b, mul(a, b), x * y);
    c.value("div", a, b, div(a, b), x / y);
    c.integer("less", a, b, less(a, b), x < y);
    c.integer("greater", a, b, less(b, a), x > y);
    c.integer("equal", a, b, equal(a, b), x == y);
}

// As the FPU's integer stores give it.
std::int64_t integer(SoftExt a, bool truncate) {
    std::int64_t r;
    return toInt64(a, truncate, r) ? r : INT64_MIN;
}

// Every unary operation and conversion of one value; n is a scale.
void checkOne(Checker& c, SoftExt a, int n) {
    volatile long double va = toHardware(a);
    const long double x = va;
    const SoftExt none{};
    double hd = static_cast<double>(x);
    u64 hdBits;
    std::memcpy(&hdBits, &hd, 8);
    c.integer("toDouble", a, none, static_cast<long long>(toDoubleBits(a)), static_cast<long long>(hdBits));
    c.integer("llrint", a, none, integer(a, false), __builtin_llrintl(x));
    c.integer("truncate", a, none, integer(a, true), hardwareTruncate(x));
#ifdef MENUTRAVE_EXT_HARDWARE
    std::int64_t r;
    c.integer("x87 truncateByRounding", a, none, menutrave::x87::truncateByRounding(x, r) ? r : INT64_MIN,
              hardwareTruncate(x));
#endif
    c.value("trunc", a, none, trunc(a), std::trunc(x));
    c.value("negate", a, none, negate(a), -x);
    c.value("ldexp", a, ext(0, static_cast<u64>(n)), ldexp(a, n), std::ldexp(x, n));
    c.integer("isNaN", a, none, isNaN(a), std::isnan(x));
    c.integer("isFinite", a, none, isFinite(a), std::isfinite(x));
}

void checkDouble(Checker& c, u64 bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    volatile double vd = d;
    const SoftExt none{};
    c.value("fromDouble", ext(0, bits), none, fromDoubleBits(bits), static_cast<long double>(vd));
}

void checkInt64(Checker& c, std::int64_t v) {
    volatile std::int64_t vv = v;
    const SoftExt none{};
    c.value("fromInt64", ext(0, static_cast<u64>(v)), none, fromInt64(v), static_cast<long double>(vv));
}

// Random operands biased toward the interesting places: exponents at the
// ends of the range and near each other, significands with long runs of
// ones or zeros (ties and carries), and values near the integer limits.
class Draw {
public:
    explicit Draw(u64 seed) : rng_(seed) {}

    u64 bits() { return rng_(); }

    u64 significand() {
        switch (rng_() % 6) {
            case 0:
                return topBit | (rng_() & (allOnes >> (rng_() % 64)));  // trailing run of zeros
            case 1:
                return allOnes << (rng_() % 64);  // ones then zeros
            case 2:
                return allOnes >> (rng_() % 64) | topBit;  // zeros then ones
            case 3:
                return topBit | (u64{1} << (rng_() % 63)) | (rng_() & 1);  // a few bits
            default:
                return topBit | rng_();
        }
    }

    int field() {
        switch (rng_() % 8) {
            case 0:
                return static_cast<int>(rng_() % 80);  // subnormal results
            case 1:
                return 0x7FFF - 1 - static_cast<int>(rng_() % 80);  // overflow
            case 2:
                return 16383 + 60 + static_cast<int>(rng_() % 8);  // the int64 limits
            case 3:
                return 16383 - 1100 + static_cast<int>(rng_() % 120);  // double subnormals
            case 4:
                return 16383 + 1000 + static_cast<int>(rng_() % 40);  // double overflow
            case 5:
                return static_cast<int>(rng_() % 0x7FFF);  // anywhere
            default:
                return 16383 - 40 + static_cast<int>(rng_() % 80);
        }
    }

    SoftExt value() {
        const int field = this->field();
        u64 sig = significand();
        if (field == 0) sig >>= 1 + rng_() % 63;  // subnormal: no integer bit
        if (rng_() % 64 == 0)
            return ext(0x7FFF | sign(), topBit | (rng_() % 4 == 0 ? 0 : rng_()));  // inf or NaN
        if (rng_() % 64 == 0) return ext(sign(), 0);
        return ext(static_cast<unsigned>(field) | sign(), sig);
    }

    // A partner whose exponent is near the first's, so the operands
    // overlap, cancel or just miss each other.
    SoftExt near(SoftExt a) {
        const int delta = static_cast<int>(rng_() % 140) - 70;
        int field = (a.signExp & 0x7FFF) + delta;
        if (field < 1 || field > 0x7FFE) return value();
        u64 sig = rng_() % 4 == 0 ? a.sig ^ (rng_() & 0xFF) : significand();
        if (rng_() % 4 == 0) sig = a.sig;
        return ext(static_cast<unsigned>(field) | sign(), sig | topBit);
    }

    int scale() {
        switch (rng_() % 4) {
            case 0:
                return static_cast<int>(rng_() % 200) - 100;
            case 1:
                return static_cast<int>(rng_() % 70000) - 35000;
            default:
                return static_cast<int>(rng_() % 33000) - 16500;
        }
    }

    std::int64_t integer() {
        const std::int64_t v = static_cast<std::int64_t>(rng_());
        return rng_() % 2 ? v >> (rng_() % 64) : v;
    }

    u64 doubleBits() {
        u64 b = rng_();
        switch (rng_() % 4) {
            case 0:
                return b & ~(u64{0x7FF} << 52);  // subnormal or zero
            case 1:
                return b | (u64{0x7FF} << 52);  // infinity or NaN
            default:
                return b;
        }
    }

private:
    unsigned sign() { return rng_() % 2 ? 0x8000u : 0u; }
    std::mt19937_64 rng_;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr int randomPairs = 300000;  // sanitizers slow every step tenfold
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int randomPairs = 300000;
#else
constexpr int randomPairs = 3000000;
#endif
#else
constexpr int randomPairs = 3000000;
#endif

TEST(SoftExt, AgreesWithTheFpuOnEveryPairOfEdgeValues) {
    Checker c;
    const std::vector<SoftExt> edges = edgeValues();
    for (const SoftExt a : edges) {
        for (const SoftExt b : edges) checkPair(c, a, b);
        for (const int n : {0, 1, -1, 63, -64, 16383, -16383, 16445, -16445, 32768, -32768, 100000, -100000})
            checkOne(c, a, n);
    }
    c.finish();
    std::printf("edge values: %llu comparisons\n", static_cast<unsigned long long>(c.compared));
}

// Ext, whichever engine it was built with, over the same edge values.
TEST(SoftExt, ExtAgreesWithTheFpuOnEdgeValues) {
    Checker c;
    const std::vector<SoftExt> edges = edgeValues();
    const auto toExt = [](SoftExt v) { return Ext::fromBits({v.signExp, v.sig}); };
    const auto fromExt = [](Ext v) { return SoftExt{v.bits().signExp, v.bits().sig}; };
    for (const SoftExt a : edges) {
        volatile long double va = toHardware(a);
        const long double x = va;
        const Ext ea = toExt(a);
        for (const SoftExt b : edges) {
            volatile long double vb = toHardware(b);
            const long double y = vb;
            const Ext eb = toExt(b);
            c.value("Ext+", a, b, fromExt(ea + eb), x + y);
            c.value("Ext-", a, b, fromExt(ea - eb), x - y);
            c.value("Ext*", a, b, fromExt(ea * eb), x * y);
            c.value("Ext/", a, b, fromExt(ea / eb), x / y);
            c.integer("Ext<", a, b, ea < eb, x < y);
            c.integer("Ext<=", a, b, ea <= eb, x <= y);
            c.integer("Ext>", a, b, ea > eb, x > y);
            c.integer("Ext>=", a, b, ea >= eb, x >= y);
            c.integer("Ext==", a, b, ea == eb, x == y);
            c.integer("Ext!=", a, b, ea != eb, x != y);
        }
        const SoftExt none{};
        const double d = ea.store(), hd = static_cast<double>(x);
        c.integer("Ext store", a, none, std::memcmp(&d, &hd, 8) == 0, true);
        c.integer("Ext roundToInt64", a, none, ea.roundToInt64(), __builtin_llrintl(x));
        c.integer("Ext truncToInt64", a, none, ea.truncToInt64(), hardwareTruncate(x));
        c.value("Ext trunc", a, none, fromExt(ea.trunc()), std::trunc(x));
        c.value("Ext ldexp", a, none, fromExt(ea.ldexp(-70)), std::ldexp(x, -70));
        c.value("Ext negate", a, none, fromExt(-ea), -x);
        c.integer("Ext isFinite", a, none, ea.isFinite(), std::isfinite(x));
        c.integer("Ext isNaN", a, none, ea.isNaN(), std::isnan(x));
    }
#ifdef MENUTRAVE_EXT_HARDWARE
    // The truncation of processors without SSE3.
    for (const SoftExt a : edges) {
        volatile long double va = toHardware(a);
        std::int64_t r;
        const std::int64_t got = menutrave::x87::truncateByRounding(va, r) ? r : INT64_MIN;
        c.integer("x87 truncateByRounding", a, SoftExt{}, got, hardwareTruncate(va));
    }
#endif
    for (const SoftExt a :
         {ext(16383 + 62, allOnes), ext(0x8000 | (16383 + 62), allOnes), ext(16383 + 62, allOnes - 1),
          ext(0x8000 | (16383 + 63), topBit + 1), ext(0x8000 | (16383 + 62), topBit | 1)}) {
        volatile long double va = toHardware(a);
        const long double x = va;
        c.integer("Ext roundToInt64", a, SoftExt{}, toExt(a).roundToInt64(), __builtin_llrintl(x));
        c.integer("Ext truncToInt64", a, SoftExt{}, toExt(a).truncToInt64(), hardwareTruncate(x));
    }
    c.finish();
}

TEST(SoftExt, AgreesWithTheFpuOnIntegerEdges) {
    Checker c;
    for (std::int64_t base : {std::int64_t{0}, std::int64_t{1} << 31, std::int64_t{1} << 53,
                              std::int64_t{1} << 62, INT64_MAX, INT64_MIN}) {
        for (std::int64_t d = -3; d <= 3; ++d) {
            const std::int64_t v = static_cast<std::int64_t>(static_cast<u64>(base) + static_cast<u64>(d));
            checkInt64(c, v);
            checkInt64(c, static_cast<std::int64_t>(0 - static_cast<u64>(v)));  // wraps at the lowest
        }
    }
    // Halves and quarters around +-2^63 and the 32-bit limits, for the
    // rounding and truncating stores.
    for (const long double base : {0x1p63L, 0x1p31L, 0x1p62L, 0.0L, 1.0L}) {
        for (long double d = -3; d <= 3; d += 0.25L) {
            checkOne(c, fromHardware(base + d), 0);
            checkOne(c, fromHardware(-base + d), 0);
        }
        long double up = base, down = base;
        for (int i = 0; i < 8; ++i) {
            checkOne(c, fromHardware(up), 1);
            checkOne(c, fromHardware(-down), 1);
            up = nextafterl(up, HUGE_VALL);
            down = nextafterl(down, -HUGE_VALL);
        }
    }
    c.finish();
}

TEST(SoftExt, AgreesWithTheFpuOnRandomOperands) {
    Checker c;
    Draw d(20240229);
    for (int i = 0; i < randomPairs; ++i) {
        const SoftExt a = d.value();
        const SoftExt b = i % 2 ? d.near(a) : d.value();
        checkPair(c, a, b);
        if (i % 4 == 0) {
            checkOne(c, a, d.scale());
            checkDouble(c, d.doubleBits());
            checkInt64(c, d.integer());
        }
    }
    c.finish();
    std::printf("random operands: %llu comparisons\n", static_cast<unsigned long long>(c.compared));
}

// The shortcuts for normal operands give way to the general road where a
// result leaves the normal range, where operands lie two or 64 fields apart,
// where rounding carries into the exponent and where a quotient by a power
// of two reaches the subnormals: each border from both sides, both signs.
TEST(SoftExt, AgreesWithTheFpuWhereTheShortcutsEnd) {
    Checker c;
    // Ties, carries and cancellations at the 64th bit and, for the store to
    // double, at the 53rd.
    const u64 sigs[] = {topBit,
                        topBit + 1,
                        allOnes,
                        allOnes - 1,
                        topBit | (topBit >> 1),
                        topBit | 1,
                        0xFFFFFFFFFFFFF800,
                        0xFFFFFFFFFFFFFC00,
                        0xFFFFFFFFFFFFFBFF,
                        0x8000000000000400,
                        0x8000000000000C00,
                        0xC000000000000001};
    const auto bothSigns = [&](SoftExt a, SoftExt b, auto check) {
        for (const unsigned sa : {0u, 0x8000u})
            for (const unsigned sb : {0u, 0x8000u})
                check(ext(a.signExp | sa, a.sig), ext(b.signExp | sb, b.sig));
    };
    const auto pair = [&](SoftExt a, SoftExt b) { checkPair(c, a, b); };

    // Sums and differences across the exponent distances that change the road.
    for (const int field : {1, 2, 3, 65, 16383, 0x7FFD, 0x7FFE})
        for (const int distance : {0, 1, 2, 3, 62, 63, 64, 65})
            if (field - distance >= 1)
                for (const u64 x : sigs)
                    for (const u64 y : sigs) {
                        bothSigns(ext(static_cast<unsigned>(field), x),
                                  ext(static_cast<unsigned>(field - distance), y), pair);
                        bothSigns(ext(static_cast<unsigned>(field - distance), y),
                                  ext(static_cast<unsigned>(field), x), pair);
                    }

    // Products and quotients whose field lands around both ends of the range.
    for (const int target : {-64, -1, 0, 1, 2, 3, 0x7FFC, 0x7FFD, 0x7FFE, 0x7FFF, 0x8000})
        for (const int fa : {1, 2, 64, 16383, 16383 + 62, 0x7FFD, 0x7FFE})
            for (const int shift : {0, 1}) {
                const int forProduct = target - fa + 16383 - 1 + shift;  // a*b lands at target or one above
                const int forQuotient = fa - target + 16383 - shift;     // a/b likewise
                for (const int fb : {forProduct, forQuotient}) {
                    if (fb < 1 || fb > 0x7FFE) continue;
                    for (const u64 x : sigs) {
                        for (const u64 y : {topBit, topBit + 1, allOnes, topBit | (topBit >> 1)})
                            bothSigns(ext(static_cast<unsigned>(fa), x), ext(static_cast<unsigned>(fb), y),
                                      pair);
                    }
                }
            }

    // Halving, the one quotient the sampling takes, down into the subnormals.
    for (int field = 0; field <= 70; ++field)
        for (const u64 x : sigs) {
            const u64 sig = field == 0 ? x >> 1 : x;
            bothSigns(ext(static_cast<unsigned>(field), sig), ext(16384, topBit), pair);
            bothSigns(ext(static_cast<unsigned>(0x7FFE - field), sig | topBit), ext(16382, topBit), pair);
        }

    // Stores to double at the ends of its normal range and conversions back.
    for (const int field : {15358, 15359, 15360, 15361, 15362, 16383, 17405, 17406, 17407, 17408})
        for (const u64 x : sigs) {
            checkOne(c, ext(static_cast<unsigned>(field), x), 0);
            checkOne(c, ext(static_cast<unsigned>(field) | 0x8000u, x), 0);
        }
    for (const u64 field : {0u, 1u, 2u, 0x3FFu, 0x7FDu, 0x7FEu, 0x7FFu})
        for (const u64 fraction : {u64{0}, u64{1}, (u64{1} << 52) - 1, u64{1} << 51, u64{0xABCDEF}})
            for (const u64 sign : {u64{0}, topBit}) checkDouble(c, sign | (field << 52) | fraction);
    c.finish();
    std::printf("shortcut borders: %llu comparisons\n", static_cast<unsigned long long>(c.compared));
}

// The integer steps without __int128 or the bit-scan builtin are what other
// compilers use; they must give the same products, quotients and counts.
TEST(SoftExt, PortableWideArithmeticAgrees) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const u64 a = rng() >> (rng() % 64), b = rng() | (rng() % 2 ? topBit : 0);
        __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        const detail::Wide w = detail::mul64Portable(a, b);
        ASSERT_EQ(w.hi, static_cast<u64>(p >> 64));
        ASSERT_EQ(w.lo, static_cast<u64>(p));
        if (b != 0) {
            ASSERT_EQ(detail::countLeadingZerosPortable(b), __builtin_clzll(b));
        }
        if (b == 0) continue;
        const u64 hi = a % b, lo = rng();
        u64 rem = 0;
        const u64 q = detail::div128Portable(hi, lo, b, rem);
        __extension__ const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
        ASSERT_EQ(q, static_cast<u64>(n / b));
        ASSERT_EQ(rem, static_cast<u64>(n % b));
    }
}

}  // namespace
}  // namespace menutrave::soft
