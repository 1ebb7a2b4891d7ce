// The 80-bit extended format in software: sign, 15-bit exponent and a 64-bit
// significand with its explicit integer bit, each result rounded to nearest,
// ties to even, at the full 64 bits, with gradual underflow, infinities and
// NaNs behaving as on an x87 FPU whose exceptions are all masked. It is the
// engine of `Ext` wherever the hardware has no such type.
//
// Only canonical encodings are made: the integer bit is set exactly when the
// exponent field is not zero.
#pragma once

#include <cstdint>

#include "calc/wide.h"

// The fast paths inline into the caller; the general roads stay out of line,
// marked as rarely taken so that the fast paths keep the registers.
#if defined(__GNUC__) || defined(__clang__)
#define MENUTRAVE_SOFT_HOT inline __attribute__((always_inline))
#define MENUTRAVE_SOFT_COLD inline __attribute__((noinline, cold))
#else
#define MENUTRAVE_SOFT_HOT inline
#define MENUTRAVE_SOFT_COLD inline
#endif

namespace menutrave {
namespace soft {

struct SoftExt {
    std::uint16_t signExp = 0;  // sign bit, then the biased exponent
    std::uint64_t sig = 0;      // integer bit at the top
};

namespace detail {

constexpr int bias = 16383;
constexpr int maxField = 0x7FFF;
constexpr std::uint64_t topBit = std::uint64_t{1} << 63;
constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

// The result of every invalid operation: negative, quiet, no payload.
constexpr SoftExt defaultNaN{0xFFFF, topBit | quietBit};

using wide::countLeadingZeros;
using wide::countLeadingZerosPortable;
using wide::div128;
using wide::div128Portable;
using wide::mul64;
using wide::mul64Portable;
using wide::Wide;

// Shifts right by n, folding every bit shifted out into bit 0, so a later
// rounding still sees that something was there.
inline Wide shiftRightSticky(Wide v, std::int64_t n) {
    if (n <= 0) return v;
    if (n >= 128) return Wide{0, (v.hi | v.lo) != 0 ? 1u : 0u};
    if (n >= 64) {
        const std::uint64_t lost = n == 64 ? v.lo : (v.lo | (v.hi << (128 - n)));
        return Wide{0, (n == 64 ? v.hi : v.hi >> (n - 64)) | (lost != 0 ? 1u : 0u)};
    }
    const std::uint64_t lost = v.lo << (64 - n);
    return Wide{v.hi >> n, (v.lo >> n) | (v.hi << (64 - n)) | (lost != 0 ? 1u : 0u)};
}

inline Wide shiftLeft(Wide v, int n) {  // 0 <= n < 128
    if (n == 0) return v;
    if (n >= 64) return Wide{v.lo << (n - 64), 0};
    return Wide{(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// A finite nonzero value taken apart: magnitude sig * 2^(exp - 63), sig with
// its top bit set (subnormals normalised).
struct Unpacked {
    bool negative;
    std::int32_t exp;
    std::uint64_t sig;
};

inline int fieldOf(SoftExt v) { return v.signExp & maxField; }
inline bool signOf(SoftExt v) { return (v.signExp >> 15) != 0; }
inline bool isNaN(SoftExt v) { return fieldOf(v) == maxField && (v.sig << 1) != 0; }
inline bool isInf(SoftExt v) { return fieldOf(v) == maxField && (v.sig << 1) == 0; }
inline bool isZero(SoftExt v) { return v.sig == 0; }

inline SoftExt make(bool negative, int field, std::uint64_t sig) {
    return SoftExt{static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), sig};
}
inline SoftExt zero(bool negative) { return make(negative, 0, 0); }
inline SoftExt infinity(bool negative) { return make(negative, maxField, topBit); }
inline SoftExt quieted(SoftExt v) { return SoftExt{v.signExp, v.sig | quietBit}; }

inline Unpacked unpack(SoftExt v) {  // finite, nonzero
    const int field = fieldOf(v);
    std::int32_t exp = (field == 0 ? 1 : field) - bias;
    std::uint64_t sig = v.sig;
    const int shift = countLeadingZeros(sig);
    sig <<= shift;
    exp -= shift;
    return Unpacked{signOf(v), exp, sig};
}

// Rounds magnitude m * 2^(exp - 127), m's top bit set, to `bits` significant
// bits at an exponent no lower than minExp (below it the precision shrinks,
// as subnormals do). Gives the rounded significand, below 2^bits and with
// bit bits-1 set unless subnormal (or zero), and its exponent; the caller
// checks the exponent for overflow.
inline std::uint64_t roundTo(Wide m, std::int32_t& exp, int bits, std::int32_t minExp) {
    if (exp < minExp) {
        m = shiftRightSticky(m, std::int64_t{minExp} - exp);
        exp = minExp;
    }
    const int drop = 64 - bits;  // bits of the high half below the kept ones
    std::uint64_t kept = m.hi >> drop;
    bool above, half;
    if (drop == 0) {
        above = m.lo > topBit;
        half = m.lo == topBit;
    } else {
        const std::uint64_t rest = m.hi & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t halfway = std::uint64_t{1} << (drop - 1);
        above = rest > halfway || (rest == halfway && m.lo != 0);
        half = rest == halfway && m.lo == 0;
    }
    if (above || (half && (kept & 1u))) {
        ++kept;
        if (bits == 64 ? kept == 0 : kept == (std::uint64_t{1} << bits)) {
            kept = std::uint64_t{1} << (bits - 1);
            ++exp;
        }
    }
    return kept;
}

// Packs magnitude m * 2^(exp - 127), m's top bit set, rounded.
MENUTRAVE_SOFT_COLD SoftExt roundPack(bool negative, std::int32_t exp, Wide m) {
    const std::int32_t minExp = 1 - bias;
    const std::uint64_t sig = roundTo(m, exp, 64, minExp);
    if (exp + bias >= maxField) return infinity(negative);
    return make(negative, (sig & topBit) != 0 ? exp + bias : 0, sig);
}

// The NaN an operation with a NaN operand gives: a signalling one quieted;
// of two, a quiet one before a signalling one, else the larger significand.
inline SoftExt propagateNaN(SoftExt a, SoftExt b) {
    if (!isNaN(a)) return quieted(b);
    if (!isNaN(b)) return quieted(a);
    const bool quietA = (a.sig & quietBit) != 0, quietB = (b.sig & quietBit) != 0;
    if (quietA != quietB) return quietA ? a : b;
    if (a.sig != b.sig) return quieted(a.sig > b.sig ? a : b);
    return quieted(signOf(a) ? b : a);
}

// |a| + |b| or |a| - |b| with the sign `negative` given to the larger.
inline SoftExt addMagnitudes(SoftExt a, SoftExt b, bool negativeResult, bool subtract) {
    Unpacked x = unpack(a), y = unpack(b);
    bool negative = negativeResult;
    if (y.exp > x.exp || (y.exp == x.exp && y.sig > x.sig)) {
        const Unpacked t = x;
        x = y;
        y = t;
        if (subtract) negative = !negative;
    }
    const Wide big{x.sig, 0};
    const Wide small = shiftRightSticky(Wide{y.sig, 0}, std::int64_t{x.exp} - y.exp);
    std::int32_t exp = x.exp;
    if (!subtract) {
        Wide sum{big.hi + small.hi, big.lo + small.lo};
        if (sum.lo < big.lo) ++sum.hi;
        if (sum.hi < big.hi) {  // carry out of bit 127
            sum = shiftRightSticky(sum, 1);
            sum.hi |= topBit;
            ++exp;
        }
        return roundPack(negative, exp, sum);
    }
    Wide diff{big.hi - small.hi, big.lo - small.lo};
    if (big.lo < small.lo) --diff.hi;
    if (diff.hi == 0 && diff.lo == 0) return zero(false);  // exact cancellation: +0
    const int shift = diff.hi != 0 ? countLeadingZeros(diff.hi) : 64 + countLeadingZeros(diff.lo);
    return roundPack(negative, exp - shift, shiftLeft(diff, shift));
}

MENUTRAVE_SOFT_COLD SoftExt addSigned(SoftExt a, SoftExt b, bool negateB) {
    if (isNaN(a) || isNaN(b)) return propagateNaN(a, b);
    const bool signA = signOf(a);
    const bool signB = signOf(b) != negateB;
    if (isInf(a)) {
        if (isInf(b) && signA != signB) return defaultNaN;
        return infinity(signA);
    }
    if (isInf(b)) return infinity(signB);
    if (isZero(a)) {
        if (isZero(b)) return zero(signA && signB);
        return make(signB, fieldOf(b), b.sig);
    }
    if (isZero(b)) return a;
    return addMagnitudes(a, b, signA, signA != signB);
}

// The fast paths: normal operands whose result is normal, the case of
// nearly every operation. Anything else takes the general road.
MENUTRAVE_SOFT_HOT bool isNormalField(int field) { return static_cast<unsigned>(field - 1) < maxField - 1; }

// Rounds hi, the top of a significand, by lo, the bits below it; false when
// the exponent field leaves the normal range. Up when lo is above half, or
// at half with hi odd: one comparison decides both, with no branch on the
// bits.
MENUTRAVE_SOFT_HOT bool roundNormal(std::uint64_t& hi, std::uint64_t lo, int& field) {
    hi += (lo | (hi & 1u)) > topBit ? 1u : 0u;
    if (hi == 0) {  // all ones rounded up
        hi = topBit;
        ++field;
    }
    return isNormalField(field);
}

// x + y * 2^-d as hi:lo, normalized, with exp raised by a carry; x and y
// have their top bits set and 0 <= d < 64. Exact in 128 bits.
MENUTRAVE_SOFT_HOT void addAligned(std::uint64_t x, std::uint64_t y, int d, std::uint64_t& hi,
                                   std::uint64_t& lo, int& exp) {
    const std::uint64_t yLo = (y << (63 - d)) << 1;
    hi = x + (y >> d);
    // A carry gives one bit more; the bit shifted out of lo is 0, as d < 64.
    const std::uint64_t carry = hi < x ? 1u : 0u;
    lo = (yLo >> carry) | ((hi & carry) << 63);
    hi = (hi >> carry) | (carry << 63);
    exp += static_cast<int>(carry);
}

// x - y * 2^-d as hi:lo, normalized, with exp lowered by what cancels; x
// and y as for addAligned, and x the larger. Exact; false where the
// difference is zero.
MENUTRAVE_SOFT_HOT bool subtractAligned(std::uint64_t x, std::uint64_t y, int d, std::uint64_t& hi,
                                        std::uint64_t& lo, int& exp) {
    lo = 0 - ((y << (63 - d)) << 1);
    hi = x - (y >> d) - (lo != 0 ? 1u : 0u);
    if (d >= 2) {
        // At least 2^62: at most one bit cancels.
        const std::uint64_t low = ~hi >> 63;
        hi = (hi << low) | ((lo >> 63) & low);
        lo <<= low;
        exp -= static_cast<int>(low);
        return true;
    }
    // Closer, more may cancel, and then the difference fits 64 bits.
    if (hi == 0) {
        if (lo == 0) return false;
        hi = lo;
        lo = 0;
        exp -= 64;
    }
    const int shift = countLeadingZeros(hi);
    hi = (hi << shift) | ((lo >> 1) >> (63 - shift));
    lo <<= shift;
    exp -= shift;
    return true;
}

MENUTRAVE_SOFT_HOT bool addFast(SoftExt a, SoftExt b, bool negateB, SoftExt& out) {
    const int fa = fieldOf(a), fb = fieldOf(b);
    if (!isNormalField(fa) || !isNormalField(fb)) return false;
    const unsigned signB = (b.signExp ^ (negateB ? 0x8000u : 0u)) & 0x8000u;
    const bool subtract = ((a.signExp & 0x8000u) ^ signB) != 0;
    // The larger magnitude as x, whose sign the result takes: normals order
    // by field, then significand, so one borrow decides.
    const int dab = fa - fb;
    const bool swap = dab - (a.sig < b.sig ? 1 : 0) < 0;
    const std::uint64_t x = swap ? b.sig : a.sig, y = swap ? a.sig : b.sig;
    const unsigned sign = swap ? signB : a.signExp & 0x8000u;
    int field = swap ? fb : fa;
    const int d = swap ? -dab : dab;
    if (d >= 64) return false;
    std::uint64_t hi, lo;
    if (!subtract) {
        addAligned(x, y, d, hi, lo, field);
    } else if (!subtractAligned(x, y, d, hi, lo, field)) {
        out = zero(false);
        return true;
    }
    if (!roundNormal(hi, lo, field)) return false;
    out = SoftExt{static_cast<std::uint16_t>(sign | static_cast<unsigned>(field)), hi};
    return true;
}

MENUTRAVE_SOFT_HOT bool mulFast(SoftExt a, SoftExt b, SoftExt& out) {
    const int fa = fieldOf(a), fb = fieldOf(b);
    if (!isNormalField(fa) || !isNormalField(fb)) return false;
    const Wide p = mul64(a.sig, b.sig);
    // At least 2^126: below 2^127 it takes one step left.
    const std::uint64_t low = ~p.hi >> 63;
    std::uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    const std::uint64_t lo = p.lo << low;
    int field = fa + fb - bias + 1 - static_cast<int>(low);
    if (!roundNormal(hi, lo, field)) return false;
    out = SoftExt{
        static_cast<std::uint16_t>(((a.signExp ^ b.signExp) & 0x8000u) | static_cast<unsigned>(field)), hi};
    return true;
}

// Division by a power of two is exact while the result stays normal.
MENUTRAVE_SOFT_HOT bool divFast(SoftExt a, SoftExt b, SoftExt& out) {
    const int fa = fieldOf(a), fb = fieldOf(b);
    if (!isNormalField(fa) || !isNormalField(fb) || b.sig != topBit) return false;
    const int field = fa - fb + bias;
    if (!isNormalField(field)) return false;
    out = make(signOf(a) != signOf(b), field, a.sig);
    return true;
}

}  // namespace detail

using detail::isNaN;
inline bool isFinite(SoftExt v) { return detail::fieldOf(v) != detail::maxField; }

MENUTRAVE_SOFT_HOT SoftExt negate(SoftExt v) {
    return SoftExt{static_cast<std::uint16_t>(v.signExp ^ 0x8000), v.sig};
}

MENUTRAVE_SOFT_HOT SoftExt fromInt64(std::int64_t v) {
    if (v == 0) return detail::zero(false);
    const bool negative = v < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(v);
    if (negative) magnitude = 0 - magnitude;
    const int shift = detail::countLeadingZeros(magnitude);
    return detail::make(negative, detail::bias + 63 - shift, magnitude << shift);
}

namespace detail {
MENUTRAVE_SOFT_COLD SoftExt fromDoubleGeneral(std::uint64_t bits) {
    const bool negative = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7FF) {
        if (fraction == 0) return infinity(negative);
        return make(negative, maxField, topBit | quietBit | (fraction << 11));
    }
    if (field == 0) {
        if (fraction == 0) return zero(negative);
        const int shift = countLeadingZeros(fraction);
        return make(negative, bias - 1022 - (shift - 11), fraction << shift);
    }
    return make(negative, field - 1023 + bias, topBit | (fraction << 11));
}
}  // namespace detail

// Exact: every double, subnormals included, is a normal extended value.
MENUTRAVE_SOFT_HOT SoftExt fromDoubleBits(std::uint64_t bits) {
    // A normal double: the field rebiased, the sign kept, the integer bit
    // made explicit over the fraction.
    const unsigned top = static_cast<unsigned>(bits >> 52);
    const unsigned field = top & 0x7FF;
    if (field - 1 < 0x7FE)
        return SoftExt{static_cast<std::uint16_t>(((top & 0x800) << 4) | (field + (detail::bias - 1023))),
                       detail::topBit | (bits << 11)};
    return detail::fromDoubleGeneral(bits);
}

namespace detail {
MENUTRAVE_SOFT_COLD std::uint64_t toDoubleGeneral(SoftExt v) {
    const std::uint64_t sign = std::uint64_t{signOf(v)} << 63;
    if (isNaN(v)) return sign | (std::uint64_t{0xFFF} << 51) | ((v.sig << 1) >> 12);
    if (isInf(v)) return sign | (std::uint64_t{0x7FF} << 52);
    if (isZero(v)) return sign;
    const Unpacked u = unpack(v);
    std::int32_t exp = u.exp;
    const std::uint64_t sig = roundTo(Wide{u.sig, 0}, exp, 53, -1022);
    if (exp > 1023) return sign | (std::uint64_t{0x7FF} << 52);
    const std::uint64_t field = (sig >> 52) != 0 ? static_cast<std::uint64_t>(exp + 1023) : 0;
    return sign | (field << 52) | (sig & ((std::uint64_t{1} << 52) - 1));
}
}  // namespace detail

// Rounded once to the nearest double, ties to even, subnormal doubles and
// overflow to infinity included. A NaN keeps its sign and the top of its
// payload, quieted.
MENUTRAVE_SOFT_HOT std::uint64_t toDoubleBits(SoftExt v) {
    // Fast path: a normal double, rounded by the 11 bits below its 53. The
    // field goes in one below its value, for the integer bit adds one; a
    // carry out of the fraction adds another.
    const unsigned fieldBelow = static_cast<unsigned>(detail::fieldOf(v) - (detail::bias - 1022));
    if (fieldBelow < 2046u) {
        const std::uint64_t kept = v.sig >> 11;
        // Above half, or at half with kept odd; the sign of a difference
        // says so without a branch.
        const std::uint64_t up = (0x400u - ((v.sig & 0x7FF) | (kept & 1u))) >> 63;
        const std::uint64_t magnitude = (std::uint64_t{fieldBelow} << 52) + kept + up;
        if ((magnitude >> 52) != 0x7FF) return (std::uint64_t{v.signExp & 0x8000u} << 48) | magnitude;
    }
    return detail::toDoubleGeneral(v);
}

MENUTRAVE_SOFT_HOT SoftExt add(SoftExt a, SoftExt b) {
    SoftExt r;
    return detail::addFast(a, b, false, r) ? r : detail::addSigned(a, b, false);
}
MENUTRAVE_SOFT_HOT SoftExt sub(SoftExt a, SoftExt b) {
    SoftExt r;
    return detail::addFast(a, b, true, r) ? r : detail::addSigned(a, b, true);
}

namespace detail {
MENUTRAVE_SOFT_COLD SoftExt mulGeneral(SoftExt a, SoftExt b) {
    if (isNaN(a) || isNaN(b)) return propagateNaN(a, b);
    const bool negative = signOf(a) != signOf(b);
    if (isInf(a) || isInf(b)) {
        if (isZero(a) || isZero(b)) return defaultNaN;
        return infinity(negative);
    }
    if (isZero(a) || isZero(b)) return zero(negative);
    const Unpacked x = unpack(a), y = unpack(b);
    Wide p = mul64(x.sig, y.sig);
    std::int32_t exp = x.exp + y.exp + 1;
    if ((p.hi & topBit) == 0) {
        p = shiftLeft(p, 1);
        --exp;
    }
    return roundPack(negative, exp, p);
}
}  // namespace detail

MENUTRAVE_SOFT_HOT SoftExt mul(SoftExt a, SoftExt b) {
    SoftExt r;
    return detail::mulFast(a, b, r) ? r : detail::mulGeneral(a, b);
}

namespace detail {
MENUTRAVE_SOFT_COLD SoftExt divGeneral(SoftExt a, SoftExt b) {
    if (isNaN(a) || isNaN(b)) return propagateNaN(a, b);
    const bool negative = signOf(a) != signOf(b);
    if (isInf(a)) return isInf(b) ? defaultNaN : infinity(negative);
    if (isInf(b)) return zero(negative);
    if (isZero(b)) return isZero(a) ? defaultNaN : infinity(negative);
    if (isZero(a)) return zero(negative);
    const Unpacked x = unpack(a), y = unpack(b);
    std::int32_t exp = x.exp - y.exp;
    std::uint64_t rem = 0, q;
    if (x.sig >= y.sig) {
        q = div128(x.sig >> 1, x.sig << 63, y.sig, rem);
    } else {
        q = div128(x.sig, 0, y.sig, rem);
        --exp;
    }
    // The remainder only decides the rounding: is it zero, below, at or
    // above half the divisor?
    std::uint64_t low = 0;
    if (rem != 0) low = rem < y.sig - rem ? 1u : rem == y.sig - rem ? topBit : topBit | 1u;
    return roundPack(negative, exp, Wide{q, low});
}
}  // namespace detail

MENUTRAVE_SOFT_HOT SoftExt div(SoftExt a, SoftExt b) {
    SoftExt r;
    return detail::divFast(a, b, r) ? r : detail::divGeneral(a, b);
}

namespace detail {
MENUTRAVE_SOFT_COLD bool lessGeneral(SoftExt a, SoftExt b) {
    if (isNaN(a) || isNaN(b)) return false;
    if (isZero(a) && isZero(b)) return false;
    const bool sa = signOf(a), sb = signOf(b);
    if (sa != sb) return sa;
    const int fa = fieldOf(a), fb = fieldOf(b);
    const bool magnitudeLess = fa != fb ? fa < fb : a.sig < b.sig;
    const bool magnitudeEqual = fa == fb && a.sig == b.sig;
    return sa ? !magnitudeLess && !magnitudeEqual : magnitudeLess;
}
}  // namespace detail

// False from every comparison with a NaN.
MENUTRAVE_SOFT_HOT bool less(SoftExt a, SoftExt b) {
    using namespace detail;
    if (isNormalField(fieldOf(a)) && isNormalField(fieldOf(b))) {
        // Nonzero: opposite signs decide; of two negatives the larger
        // magnitude is the less. Of one sign, the whole sign-and-field word
        // orders as the field.
        if (((a.signExp ^ b.signExp) & 0x8000u) != 0) return signOf(a);
        const SoftExt x = signOf(a) ? b : a, y = signOf(a) ? a : b;
        return x.signExp != y.signExp ? x.signExp < y.signExp : x.sig < y.sig;
    }
    return lessGeneral(a, b);
}
inline bool equal(SoftExt a, SoftExt b) {
    using namespace detail;
    if (isNaN(a) || isNaN(b)) return false;
    if (isZero(a) && isZero(b)) return true;
    return a.signExp == b.signExp && a.sig == b.sig;
}

// To the nearest integer, ties to even, or with `truncate` toward zero.
// False for NaN, infinities and results beyond the 64-bit range.
inline bool toInt64(SoftExt v, bool truncate, std::int64_t& out) {
    using namespace detail;
    if (!isFinite(v)) return false;
    out = 0;
    if (isZero(v)) return true;
    const Unpacked u = unpack(v);
    if (u.exp > 63) return false;
    std::uint64_t magnitude;
    if (u.exp == 63) {
        magnitude = u.sig;
    } else if (u.exp < -1) {
        magnitude = 0;  // below a half
    } else {
        const int shift = 63 - u.exp;  // 1 to 64
        magnitude = shift == 64 ? 0 : u.sig >> shift;
        if (!truncate) {
            const std::uint64_t rest = shift == 64 ? u.sig : u.sig << (64 - shift);
            if (rest > topBit || (rest == topBit && (magnitude & 1u))) ++magnitude;  // may reach 2^63
        }
    }
    if (u.negative) {
        if (magnitude > topBit) return false;
        out = static_cast<std::int64_t>(0 - magnitude);
        return true;
    }
    if (magnitude >= topBit) return false;
    out = static_cast<std::int64_t>(magnitude);
    return true;
}

// Toward zero to an integral value; the sign of a zero result is kept.
inline SoftExt trunc(SoftExt v) {
    using namespace detail;
    if (isNaN(v)) return quieted(v);
    if (!isFinite(v) || isZero(v)) return v;
    const int field = fieldOf(v);
    const int exp = field - bias;
    if (field == 0 || exp < 0) return zero(signOf(v));
    if (exp >= 63) return v;
    return SoftExt{v.signExp, v.sig & ~((~std::uint64_t{0}) >> (exp + 1))};
}

// v * 2^n, rounded once.
inline SoftExt ldexp(SoftExt v, int n) {
    using namespace detail;
    if (isNaN(v)) return quieted(v);
    if (!isFinite(v) || isZero(v)) return v;
    const Unpacked u = unpack(v);
    const std::int64_t wanted = std::int64_t{u.exp} + n;  // clamped so the int32 cannot overflow
    const std::int32_t exp = static_cast<std::int32_t>(wanted > 40000    ? 40000
                                                       : wanted < -40000 ? -40000
                                                                         : wanted);
    return roundPack(u.negative, exp, Wide{u.sig, 0});
}

}  // namespace soft
}  // namespace menutrave
