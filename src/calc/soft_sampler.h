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
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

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
        ready_ = true;
    }

    bool ready() const { return ready_; }

    // Sample i's x and M, bit for bit as the general steps give them; false
    // where the caller must take those steps.
    MENUTRAVE_SOFT_HOT bool sample(std::int32_t i, double& x, double& M) const {
        using namespace sampling;
        if (!ready_ || i <= 0) return false;

        // x := Ext(i) * Ext(dx), rounded to 64 bits, then stored.
        std::uint64_t xBits;
        if (!storedX(i, xBits)) return false;
        std::memcpy(&x, &xBits, sizeof x);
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

private:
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
        const std::int32_t below = static_cast<std::int32_t>(bits >> 52) - 1023 - step_.exp;
        if (below >= 1) {
            const std::uint64_t rest =
                (static_cast<std::uint64_t>(i) * (step_.sig >> 11)) & ((std::uint64_t{1} << below) - 1);
            const std::uint64_t half = std::uint64_t{1} << (below - 1);
            // Half the 64-bit precision's step; none where 64 bits hold all.
            const std::uint64_t reach = below >= 12 ? std::uint64_t{1} << (below - 12) : 0;
            const std::uint64_t off = rest > half ? rest - half : half - rest;
            // An odd double there was the single rounding's; a carry into
            // the next power of two leaves an even one.
            if (off <= reach && (bits & 1u) != 0) bits = rest < half ? bits + 1 : bits - 1;
        }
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
};

}  // namespace soft
}  // namespace menutrave
