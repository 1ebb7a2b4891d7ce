// The exact solution of one span, M(x) = Ts*x - Ms - Q*x^2/2 and
// V(x) = Ts - Q*x on [0, L], in extended: what the sampled labels
// approximate, and what the checks, the table of values, the annotated
// drawing and the report set beside them.
//
// - Stationary point: only when Q is not 0 and 0 < Ts/Q < L; there M is
//   Ts^2/(2Q) - Ms, a maximum when Q > 0 and a minimum when Q < 0.
// - Zeros: the real roots of M(x) = 0 that lie within [0, L], ascending; a
//   double root counts once. Q = 0 makes M linear (root Ms/Ts when Ts is not
//   0). M identically 0 has no isolated zero.
// - Extremes: the largest sagging moment is the largest M > 0 among the ends
//   and the stationary point; the largest hogging moment the smallest M < 0
//   among them. On a tie the leftmost abscissa.
#pragma once

#include <optional>

#include "calc/extended.h"
#include "calc/moment.h"

namespace menutrave {

// How far M may lie from zero at each support and still be zero as the
// values were typed (what their rounding can explain), kN*m;
// between them it grows linearly with x (the rounding of Ts times x).
struct SupportRounding {
    Ext left{0.0}, right{0.0};
};

struct ExactMoment {
    Ext x{0.0}, M{0.0};
};

struct ExactResults {
    bool hasMax = false;  // Q > 0 and 0 < Ts/Q < L: the stationary point is a maximum
    Ext xMax{0.0}, MMax{0.0};
    int zeroCount = 0;  // zeros within [0, L], ascending
    Ext zeros[2]{Ext(0.0), Ext(0.0)};

    std::optional<ExactMoment> sagging;  // none when M > 0 nowhere in [0, L], or only within the rounding
    std::optional<ExactMoment> hogging;  // none when M < 0 nowhere in [0, L], or only within the rounding
    // M > 0 (< 0) somewhere, but never beyond the typed rounding there: no
    // result, "entro l'arrotondamento" (exactResults with a SupportRounding).
    bool saggingWithinRounding = false, hoggingWithinRounding = false;
    Ext M0{0.0}, ML{0.0};  // M at both ends
    Ext V0{0.0}, VL{0.0};  // V at both ends
    // A zero of M put on that support (exactResults with a SupportRounding).
    bool zeroAtLeft = false, zeroAtRight = false;
    SupportRounding rounding;  // what it was worked out with
};
ExactResults exactResults(const BeamInputs& in);

// The same, with what the typed rounding cannot tell from zero taken as zero:
// - where |M| stays within a support's rounding all the way from the root
//   nearest that support to the support, that root is the support's zero (a
//   pinned end whose typed actions put the zero past the end, or short of
//   it, keeps it, however small V is there);
// - a sagging (hogging) part whose largest |M| lies within the rounding at
//   its abscissa is no result: sagging (hogging) is none and
//   saggingWithinRounding (hoggingWithinRounding) is set.
ExactResults exactResults(const BeamInputs& in, const SupportRounding& rounding);

// The rounding of M at x: left + (right - left)*x/L; left where L is not
// above 0.
Ext roundingAt(const SupportRounding& rounding, Ext x, Ext L);

// M(x) of a span whose exact results are `exact`, 0 at a support where |M|
// lies within that support's rounding: what an envelope compares at a zero.
Ext momentAsTyped(const BeamInputs& in, const ExactResults& exact, Ext x);

// M(x) with the sampling's order of operations, not stored.
Ext momentAt(const BeamInputs& in, Ext x);
// V(x) = Ts - Q*x.
Ext shearAt(const BeamInputs& in, Ext x);

// The square root of a non-negative extended value, to within an extended
// rounding, from Ext operations alone (so it stays the same on any platform).
Ext squareRoot(Ext v);

}  // namespace menutrave
