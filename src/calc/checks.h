// Checks of the typed actions against the exact solution of the span.
//
// The calculation samples M(x) and reads only L, Q, Ms and Ts. What an
// engineer also wants to see is whether the end actions typed from another
// analysis balance the load, and how far the sampled labels lie from the
// exact extremes. Every check is a line of one model, so the window's
// dialog, the report and the batch command print the same thing.
//
// Definitions fixed here:
// - Fields are read exactly as the calculation reads them: ParseCurrency with
//   the caller's separator, the count over 10000 stored as a double. All
//   arithmetic after that is extended (`Ext`); only the texts round.
// - Tolerance of an equilibrium check: 0.005 times the larger absolute value
//   of the two compared terms, but never below 0.01. The verdict compares the
//   extended |difference| with it, before any rounding for display.
// - M(x) = Ts*x - Ms - Q*x^2/2, hogging moments negative; the right-end
//   moment M(L) is compared with -Md (Md hogging positive, as Ms).
// - Maximum: only when Q > 0 and 0 < Ts/Q < L; then M is largest at
//   x = Ts/Q with Ts^2/(2Q) - Ms. Otherwise (Q = 0, Q < 0, the stationary
//   point outside the open span) there is no interior maximum and the line
//   says why.
// - Zero points: the real roots of M(x) = 0 that lie within [0, L], ascending;
//   a double root counts once. Q = 0 makes M linear (root Ms/Ts when Ts is
//   not 0). Two roots are matched to "primo nullo" and "ultimo nullo" in
//   order; a single root to "primo nullo" when it lies before mid-span
//   (x < L/2, the half where that label is set) and to "ultimo nullo"
//   otherwise. M identically 0 has no isolated zero.
// - Differences are always the first term minus the second: sampled minus
//   exact, (Ts + Td) minus Q*L, M(L) minus (-Md).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calc/extended.h"
#include "calc/moment.h"

namespace menutrave {

// The six texts as typed. Md and Td may be absent (the batch command without
// --md / --td): their checks then say they were not given.
struct CheckFields {
    std::string L, Q, Ms, Ts;
    std::optional<std::string> Md, Td;
};

// What the result labels show after the calculation, as texts.
struct SampledLabels {
    std::string firstZero;    // pntxt, "primo nullo"
    std::string lastZero;     // untxt, "ultimo nullo"
    std::string maxMoment;    // Mcamptxt
    std::string maxPosition;  // xmaxtxt
};

enum class CheckKind {
    verticalEquilibrium,  // Ts + Td against Q*L
    endMoment,            // M(L) against -Md
    maxMoment,            // exact maximum against Mcamptxt
    maxPosition,          // its abscissa against xmaxtxt
    firstZero,            // against pntxt
    lastZero,             // against untxt
    shearLeft,            // V(0) = Ts
    shearRight,           // V(L) = Ts - Q*L
    shearZero,            // V = 0 at x = Ts/Q
};

enum class Verdict {
    withinTolerance,
    beyondTolerance,
    information,  // values shown, nothing judged
    notChecked,   // a field missing or not valid, or nothing to compare: see note
};

struct CheckTerm {
    std::string name;   // "Ts + Td", "esatto", "differenza", ...
    std::string value;  // RealText with the caller's separator, or a label as shown
    std::string unit;   // "metri", "KN", "KN*m"
};

struct CheckLine {
    CheckKind kind;
    std::string caption;  // Italian
    std::vector<CheckTerm> terms;
    Verdict verdict = Verdict::information;
    std::string note;  // why a check was not made, or a remark; may be empty
};

// Never throws for a field's text: a field that does not parse makes each
// check that needs it notChecked, its note naming the field and carrying the
// parse message. Without labels the lines give the exact values alone.
std::vector<CheckLine> runChecks(const CheckFields& fields, char separator,
                                 const std::optional<SampledLabels>& labels);

// "entro la tolleranza", "fuori tolleranza", "" or "non eseguito".
const char* verdictText(Verdict verdict);

// One line per check, for the batch command:
//   caption: name = value unit; name = value unit: verdict (note)
std::string checksText(const std::vector<CheckLine>& lines);

// The exact points of one span, in extended; shared by the checks, the
// table of values and the annotated drawing.
struct ExactPoints {
    bool hasMax = false;  // Q > 0 and 0 < Ts/Q < L
    Ext xMax{0.0}, MMax{0.0};
    int zeroCount = 0;  // zeros within [0, L], ascending
    Ext zeros[2]{Ext(0.0), Ext(0.0)};
};
ExactPoints exactPoints(const BeamInputs& in);

// M(x) with the sampling's order of operations, not stored.
Ext momentAt(const BeamInputs& in, Ext x);
// V(x) = Ts - Q*x.
Ext shearAt(const BeamInputs& in, Ext x);

// The square root of a non-negative extended value, to within an extended
// rounding, from Ext operations alone (so it stays the same on any platform).
Ext squareRoot(Ext v);

}  // namespace menutrave
