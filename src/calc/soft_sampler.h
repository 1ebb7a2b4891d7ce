// The sampling's six extended steps with the software type, prepared once
// for a run: x*x*Q/2 and Ts*x + (-Ms) for x = i*dx stored, then their
// difference stored. Each step is still rounded to 64 bits where the general
// `Ext` steps round it, and the two stores still round to 53 bits; what goes
// is the work that does not depend on the sample: taking the inputs apart,
// checking every operand for zeros, NaNs, infinities and subnormals, and
// packing and unpacking between the steps.
//
// A run is prepared only where every step of every sample stays among
// normal numbers (inputs of moderate size; x is at least dx). A sample
// whose sums leave the shortcut's reach (an exact cancellation, addends 64
// or more binary places apart) is refused, and the caller takes the
// general steps for it.
//
// Most samples do not need the steps one by one: M is worked out in pairs of
// doubles to about 100 bits, with a bound on how far the six roundings can
// move it, and where no midpoint between doubles lies within that bound the
// stored M is the double nearest. Only the rest take the steps.
#pragma once

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "calc/softext.h"

namespace menutrave {
namespace soft {

namespace sampling {

using detail::topBit;
using wide::countLeadingZeros;
using wide::mul64;
using wide::Wide;

// A positive value sig * 2^(exp - 63), sig's top bit set.
struct Term {
    std::uint64_t sig;
    std::int32_t exp;
};

// Rounds hi by lo, the 64 bits below it, to nearest, ties to even; a carry
// out of the top gives the next power of two.
MENUTRAVE_SOFT_HOT Term rounded(std::uint64_t hi, std::uint64_t lo, std::int32_t exp) {
    hi += (lo | (hi & 1u)) > topBit ? 1u : 0u;
    if (hi == 0) return Term{topBit, exp + 1};
    return Term{hi, exp};
}

// a * b rounded to 64 bits. The product is exact in 128 bits and at least
// 2^126; below 2^127 it takes one step left.
MENUTRAVE_SOFT_HOT Term product(Term a, Term b) {
    const Wide p = mul64(a.sig, b.sig);
    const std::uint64_t low = ~p.hi >> 63;
    const std::uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    return rounded(hi, p.lo << low, a.exp + b.exp + 1 - static_cast<std::int32_t>(low));
}

// u + v rounded to 64 bits; false where they lie 64 or more places apart.
MENUTRAVE_SOFT_HOT bool sum(Term u, Term v, Term& out) {
    const bool swap = u.exp < v.exp;
    int exp = swap ? v.exp : u.exp;
    const int d = swap ? v.exp - u.exp : u.exp - v.exp;
    if (d >= 64) return false;
    std::uint64_t hi, lo;
    detail::addAligned(swap ? v.sig : u.sig, swap ? u.sig : v.sig, d, hi, lo, exp);
    out = rounded(hi, lo, exp);
    return true;
}

// |u - v| rounded to 64 bits, and whether v was the larger; false where the
// difference is zero or they lie 64 or more places apart.
MENUTRAVE_SOFT_HOT bool difference(Term u, Term v, Term& out, bool& vLarger) {
    // Normal terms order by exponent, then significand: one borrow decides.
    const std::int32_t duv = u.exp - v.exp;
    vLarger = duv - (u.sig < v.sig ? 1 : 0) < 0;
    const int d = vLarger ? -duv : duv;
    if (d >= 64) return false;
    int exp = vLarger ? v.exp : u.exp;
    std::uint64_t hi, lo;
    if (!detail::subtractAligned(vLarger ? v.sig : u.sig, vLarger ? u.sig : v.sig, d, hi, lo, exp))
        return false;
    out = rounded(hi, lo, exp);
    return true;
}

// The double nearest to t, given its sign; false outside the normal doubles.
MENUTRAVE_SOFT_HOT bool stored(Term t, bool negative, std::uint64_t& bits) {
    const std::uint64_t kept = t.sig >> 11;
    // Above half, or at half with kept odd: the sign of a difference says
    // so without a branch, whose way the bits would decide at random.
    const std::uint64_t up = (0x400u - ((t.sig & 0x7FF) | (kept & 1u))) >> 63;
    // The field goes in one below its value: the integer bit adds one, and
    // so does a carry out of the fraction.
    const std::uint64_t fieldBelow = static_cast<std::uint64_t>(std::int64_t{t.exp} + 1022);
    if (fieldBelow >= 2045) return false;
    bits = (std::uint64_t{negative} << 63) | ((fieldBelow << 52) + kept + up);
    return true;
}

// Where the double's 53 bits leave `below` bits of the exact i * dx under
// them: the mask that keeps those bits, their midpoint, and the window
// around it (half a 64-bit step each way) where rounding to 64 bits first
// lands on the midpoint. An empty window where 64 bits hold all of them.
struct MidpointWindow {
    std::uint64_t mask, half, from, width;
};

constexpr MidpointWindow midpointWindow(int below) {
    if (below == 0) return MidpointWindow{0, 0, 1, 0};
    const std::uint64_t half = std::uint64_t{1} << (below - 1);
    const std::uint64_t reach = below >= 12 ? std::uint64_t{1} << (below - 12) : 0;
    return MidpointWindow{(std::uint64_t{1} << below) - 1, half, half - reach, 2 * reach};
}

template <int... below>
constexpr std::array<MidpointWindow, sizeof...(below)> midpointWindowsFor(
    std::integer_sequence<int, below...>) {
    return {midpointWindow(below)...};
}

inline constexpr auto midpointWindows = midpointWindowsFor(std::make_integer_sequence<int, 32>{});

// A double's magnitude as a term, where it is normal.
inline bool termOf(double v, Term& t) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    if (field == 0 || field == 0x7FF) return false;
    t = Term{topBit | (bits << 11), field - 1023};
    return true;
}

inline bool signOf(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0;
}

// Where doubles are evaluated as doubles, M can be certified from them.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
#define MENUTRAVE_SOFT_CERTIFIED 1
#endif

// Two samples side by side in one vector of doubles, where the compiler
// has vector types: the processor then works both with one instruction.
#if defined(MENUTRAVE_SOFT_CERTIFIED) && (defined(__GNUC__) || defined(__clang__))
#define MENUTRAVE_SOFT_LANES 1
typedef double Lanes __attribute__((vector_size(16)));
typedef std::int64_t LaneBits __attribute__((vector_size(16)));

MENUTRAVE_SOFT_HOT Lanes magnitude(Lanes v) {
    LaneBits bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= INT64_MAX;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
#endif

MENUTRAVE_SOFT_HOT double magnitude(double v) { return std::fabs(v); }

// The operations below need each product and sum rounded on its own, as
// written: the build never contracts them into fused multiply-adds.
template <class T>
struct Halves {
    T high, low;
};

// Veltkamp's split: two halves of at most 26 significant bits each, so
// that a product of halves is exact.
template <class T>
MENUTRAVE_SOFT_HOT Halves<T> halvesOf(T v) {
    const T c = v * 134217729.0;  // 2^27 + 1
    const T high = c - (c - v);
    return Halves<T>{high, v - high};
}

// a * b - p exactly, for p the rounded product of a and b (Dekker).
template <class T>
MENUTRAVE_SOFT_HOT T productError(T p, Halves<T> a, Halves<T> b) {
    return a.low * b.low - (((p - a.high * b.high) - a.low * b.high) - a.high * b.low);
}

// a + b - s exactly, for s the rounded sum of a and b (Knuth).
template <class T>
MENUTRAVE_SOFT_HOT T sumError(T a, T b, T s) {
    const T bAsAdded = s - a;
    return (a - (s - bAsAdded)) + (b - bAsAdded);
}

// The run's inputs as the certificate uses them.
struct CertifiedTerms {
    double halfQ = 0;  // Q / 2, exact for moderate Q
    Halves<double> halfQHalves{};
    double Ts = 0, TsMagnitude = 0, minusMs = 0, MsMagnitude = 0;
};

// M = Ts*x - Ms - (Q/2)*x^2 as x*(Ts - (Q/2)*x) - Ms, in pairs of doubles:
// hi + lo lies within 2^-100 S of the exact value, where S = |Ts*x| + |Ms|
// + |Q*x^2/2|. The six steps round five times to 64 bits, each by at most
// 2^-64 of a partial result no larger than S, so before its store their M
// lies within 3 * 2^-64 S of the exact value, and within 2^-62 S of hi +
// lo. Where the doubles nearest to hi + lo plus and minus 2^-61 S (margin
// enough for the roundings in forming them) are one and the same, every
// value in between, theirs too, is stored as that double: `candidate`.
// Valid for the inputs and abscissas of a run the PreparedSampler takes:
// every partial result stays far from overflow and underflow.
template <class T>
struct Certificate {
    T candidate, above, below;
};

template <class T>
MENUTRAVE_SOFT_HOT Certificate<T> certify(const CertifiedTerms& t, T x) {
    const Halves<T> xHalves = halvesOf(x);
    const Halves<T> hHalves{t.halfQHalves.high + T{}, t.halfQHalves.low + T{}};
    // v + vLow = Ts - (Q/2)*x
    const T hx = x * t.halfQ;
    const T hxLow = productError(hx, hHalves, xHalves);
    const T v = t.Ts - hx;
    const T vLow = sumError(t.Ts + T{}, -hx, v) - hxLow;
    // w + wLow = x * (v + vLow)
    const T w = x * v;
    const T wLow = productError(w, xHalves, halvesOf(v)) + x * vLow;
    // hi + lo = (w + wLow) - Ms
    const T hi = w + t.minusMs;
    const T lo = wLow + sumError(w, t.minusMs + T{}, hi);
    const T margin = (x * (t.TsMagnitude + magnitude(hx)) + t.MsMagnitude) * 0x1p-61;
    return Certificate<T>{hi + lo, hi + (lo + margin), hi + (lo - margin)};
}

}  // namespace sampling

class PreparedSampler {
public:
    // The double nearest to 0.01, as the run's step.
    PreparedSampler(double dx, double Q, double Ts, double Ms) {
        using namespace sampling;
        // Inputs between 2^-400 and 2^400 keep every step of every sample,
        // with x between 2^-7 and 2^25, far from the ends of both formats.
        const auto moderate = [](double v, Term& t) { return termOf(v, t) && t.exp >= -400 && t.exp <= 400; };
        Term step{};
        if (!termOf(dx, step) || step.exp < -8 || step.exp > 0) return;
        if (!moderate(Q, q_) || !moderate(Ts, ts_)) return;
        if (Ms != 0 && !moderate(Ms, ms_)) return;
        step_ = step;
        dx_ = dx;
        msZero_ = Ms == 0;
        negativeA_ = signOf(Q);
        negativeB_ = signOf(Ts);
        // -Ms against Ts*x: the same sign adds the magnitudes.
        addB_ = signOf(Ts) != signOf(Ms);
        const double halfQ = Q / 2;
        certified_ = CertifiedTerms{halfQ, halvesOf(halfQ), Ts, std::fabs(Ts), -Ms, std::fabs(Ms)};
        ready_ = true;
    }

    bool ready() const { return ready_; }

    // Sample i's x and M, bit for bit as the general steps give them; false
    // where the caller must take those steps.
    MENUTRAVE_SOFT_HOT bool sample(std::int32_t i, double& x, double& M) const {
        if (!ready_ || i <= 0) return false;
        std::uint64_t xBits;
        if (!storedX(i, xBits)) return false;
        std::memcpy(&x, &xBits, sizeof x);
#ifdef MENUTRAVE_SOFT_CERTIFIED
        const auto c = sampling::certify(certified_, x);
        if (c.above == c.candidate && c.below == c.candidate) {
            M = c.candidate;
            return true;
        }
#endif
        return stepByStep(xBits, M);
    }

    // Samples i and i + 1 as `sample` gives them: bit k of the result says
    // that sample i + k was answered. Two at a time the processor overlaps
    // the work of both.
    MENUTRAVE_SOFT_HOT unsigned samplePair(std::int32_t i, double x[2], double M[2]) const {
#ifdef MENUTRAVE_SOFT_LANES
        if (ready_ && i > 0 && i < INT32_MAX) {
            // The lanes filled from registers: stored to memory and loaded
            // back as one, they would wait for the stores.
            std::uint64_t bits[2];
            storedX(i, bits[0]);
            storedX(i + 1, bits[1]);
            double x0, x1;
            std::memcpy(&x0, &bits[0], sizeof x0);
            std::memcpy(&x1, &bits[1], sizeof x1);
            x[0] = x0;
            x[1] = x1;
            const auto c = sampling::certify(certified_, sampling::Lanes{x0, x1});
            const sampling::LaneBits certain = (c.above == c.candidate) & (c.below == c.candidate);
            std::memcpy(M, &c.candidate, sizeof c.candidate);
            if (certain[0] != 0 && certain[1] != 0) return 3u;
            unsigned answered = 0;
            for (int k = 0; k < 2; ++k)
                if (certain[k] != 0 || stepByStep(bits[k], M[k])) answered |= 1u << k;
            return answered;
        }
#endif
        unsigned answered = sample(i, x[0], M[0]) ? 1u : 0u;
        if (i < INT32_MAX && sample(i + 1, x[1], M[1])) answered |= 2u;
        return answered;
    }

    // The steps one by one, for every sample: what the certificate is
    // checked against.
    bool sampleStepByStep(std::int32_t i, double& x, double& M) const {
        if (!ready_ || i <= 0) return false;
        std::uint64_t xBits;
        if (!storedX(i, xBits)) return false;
        std::memcpy(&x, &xBits, sizeof x);
        return stepByStep(xBits, M);
    }

private:
    // M for the stored x, through the six steps.
    MENUTRAVE_SOFT_HOT bool stepByStep(std::uint64_t xBits, double& M) const {
        using namespace sampling;
        const Term xt{topBit | (xBits << 11), static_cast<std::int32_t>(xBits >> 52) - 1023};

        // a := Ext(x) * Ext(x); a := a * Q; a := a / Ext(2), exact.
        Term a = product(xt, xt);
        a = product(a, q_);
        a.exp -= 1;

        // b := Ts * Ext(x); b := b + (-Ms).
        Term b = product(ts_, xt);
        bool negativeB = negativeB_;
        if (!msZero_) {
            if (addB_) {
                if (!sum(b, ms_, b)) return false;
            } else {
                bool msLarger;
                if (!difference(b, ms_, b, msLarger)) return false;
                negativeB = negativeB != msLarger;
            }
        }

        // M := b - a, rounded to 64 bits, then stored.
        Term m;
        bool negativeM = negativeB;
        if (negativeB != negativeA_) {
            if (!sum(b, a, m)) return false;
        } else {
            bool aLarger;
            if (!difference(b, a, m, aLarger)) return false;
            negativeM = negativeB != aLarger;
        }
        std::uint64_t mBits;
        if (!stored(m, negativeM, mBits)) return false;
        std::memcpy(&M, &mBits, sizeof M);
        return true;
    }

    // i * dx rounded to 64 bits, then to a double.
    MENUTRAVE_SOFT_HOT bool storedX(std::int32_t i, std::uint64_t& bits) const {
        using namespace sampling;
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
        // The machine's product of doubles rounds the exact i * dx once.
        // Rounding it to 64 bits first changes the double only where that
        // lands on a midpoint between two doubles; the tie then goes to the
        // even one. Whether it does shows in the low bits of the exact
        // product of the integers i and dx's significand, which a wrapping
        // product keeps: below the double's 53 bits lie at most 31.
        const double product = static_cast<double>(i) * dx_;
        std::memcpy(&bits, &product, sizeof bits);
        // i < 2^31 puts x less than 2^31 steps above dx: 0 <= below <= 31.
        const auto below =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(bits >> 52) - 1023 - step_.exp);
        const MidpointWindow& w = midpointWindows[below & 31];
        const std::uint64_t rest = (static_cast<std::uint64_t>(i) * (step_.sig >> 11)) & w.mask;
        // An odd double there was the single rounding's; a carry into the
        // next power of two leaves an even one. One unsigned comparison
        // asks for the window: a branch on the side of the midpoint would
        // go either way at random.
        if (rest - w.from <= w.width && (bits & 1u) != 0) bits = rest < w.half ? bits + 1 : bits - 1;
        return true;
#else
        const int lead = countLeadingZeros(static_cast<std::uint64_t>(i));
        const Term index{static_cast<std::uint64_t>(i) << lead, 63 - lead};
        return stored(product(index, step_), false, bits);
#endif
    }

    bool ready_ = false;
    double dx_ = 0;
    sampling::Term step_{}, q_{}, ts_{}, ms_{};
    bool msZero_ = false;
    bool negativeA_ = false;  // the sign of x*x*Q/2: Q's
    bool negativeB_ = false;  // the sign of Ts*x: Ts's
    bool addB_ = false;
    sampling::CertifiedTerms certified_{};
};

}  // namespace soft
}  // namespace menutrave
