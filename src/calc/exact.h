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

struct ExactMoment {
    Ext x{0.0}, M{0.0};
};

struct ExactResults {
    bool hasMax = false;  // Q > 0 and 0 < Ts/Q < L: the stationary point is a maximum
    Ext xMax{0.0}, MMax{0.0};
    int zeroCount = 0;  // zeros within [0, L], ascending
    Ext zeros[2]{Ext(0.0), Ext(0.0)};

    std::optional<ExactMoment> sagging;  // none when M > 0 nowhere in [0, L]
    std::optional<ExactMoment> hogging;  // none when M < 0 nowhere in [0, L]
    Ext M0{0.0}, ML{0.0};                // M at both ends
    Ext V0{0.0}, VL{0.0};                // V at both ends
    // M zero as typed at that support (exactResults with a SupportRounding).
    bool zeroAtLeft = false, zeroAtRight = false;
};
ExactResults exactResults(const BeamInputs& in);

// How far M may lie from zero at each support and still be zero as the
// values were typed (what their rounding can explain), kN*m.
struct SupportRounding {
    Ext left{0.0}, right{0.0};
};

// The same, except that where M at a support is zero within its rounding
// and the root nearest that support lies within one sampling step of it
// (inside the span or just past it), that root is the support's zero: a
// pinned end whose typed actions put the zero a hair past the end keeps it.
ExactResults exactResults(const BeamInputs& in, const SupportRounding& rounding);

// M(x) with the sampling's order of operations, not stored.
Ext momentAt(const BeamInputs& in, Ext x);
// V(x) = Ts - Q*x.
Ext shearAt(const BeamInputs& in, Ext x);

// The square root of a non-negative extended value, to within an extended
// rounding, from Ext operations alone (so it stays the same on any platform).
Ext squareRoot(Ext v);

}  // namespace menutrave
