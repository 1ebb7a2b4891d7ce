// Checks of the typed actions against the exact solution of the span.
//
// The calculation samples M(x) and reads only L, Q, Ms and Ts. What an
// engineer also wants to see is whether the end actions typed from another
// analysis balance the load, and how far the sampled labels lie from the
// exact extremes. Every check is a line of one model, so the window's
// dialog, the report and the batch command print the same thing.
//
// Definitions fixed here:
// - Fields are read once, as the calculation reads them (readForm). All
//   arithmetic after that is extended (`Ext`); only the texts round.
// - Tolerance of an equilibrium check: what the rounding of the typed values
//   can explain, plus 0.1 % of the span's scale (tolerance.h). The verdict
//   compares the extended |difference| with it, before any rounding for
//   display.
// - M(x) = Ts*x - Ms - Q*x^2/2, hogging moments negative; the right-end
//   moment M(L) is compared with -Md (Md hogging positive, as Ms).
// - Maximum: the exact interior maximum (exactResults); where there is none
//   (Q = 0, Q < 0, the stationary point outside the open span) the line
//   says why.
// - Zero points: the exact zeros within [0, L], a zero within the typed
//   rounding of a support put on it. "primo nullo" is matched to the first
//   where M rises through zero before the end (the sagging part begins),
//   "ultimo nullo" to the last where it falls through zero after the start
//   (the sagging part ends); a zero where M only touches 0 is neither.
// - Differences are always the first term minus the second: sampled minus
//   exact, (Ts + Td) minus Q*L, M(L) minus (-Md).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calc/extended.h"
#include "command/form.h"

namespace menutrave {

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

// Never throws for a field's text: a field that does not read makes each
// check that needs it notChecked, its note naming the field and carrying the
// reading's message. Without labels the lines give the exact values alone.
std::vector<CheckLine> runChecks(const FormReading& fields, char separator,
                                 const std::optional<ShownLabels>& labels);

// Whether any check was made and found beyond its tolerance.
bool anyCheckFailed(const std::vector<CheckLine>& lines);

// "entro la tolleranza", "fuori tolleranza", "" or "non eseguito".
const char* verdictText(Verdict verdict);

// One line per check, for the batch command:
//   caption: name = value unit; name = value unit: verdict (note)
std::string checksText(const std::vector<CheckLine>& lines);

}  // namespace menutrave
