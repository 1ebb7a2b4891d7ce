// What the rounding of the typed values can explain.
//
// The end actions come from another analysis and are typed rounded to some
// digit; a check that compares them must allow for that rounding, or every
// pinned end (where the compared terms are both near zero) raises a false
// alarm. L and Q are the problem's data, which the other analysis used as
// given: they are exact however they are typed. What the engineer rounds is
// that analysis's results, so each of Ms, Md, Ts and Td carries half a unit
// of its last typed digit (a value the tool worked out carries only what it
// rounded), and a check's tolerance is the largest change those half units
// can make in its formula, plus 0,1 % of the span's scale for the other
// program's own rounding:
//
//   Ts + Td - Q*L:            hTs + hTd         + 0,001*max(|Ts|, |Td|, |Q|*L)
//   Ts*L - Ms - Q*L^2/2 + Md: hTs*L + hMs + hMd + 0,001*max(|Ms|, |Md|, |Ts|*L, |Q|*L^2/8)
//
// The same half units say when M is zero "as typed": |M(x)| within
// hMs + hTs*x, so hMs at the left support and hTs*L + hMs at the right.
#pragma once

#include <string>
#include <string_view>

#include "calc/exact.h"
#include "command/form.h"

namespace menutrave {

// Half a unit of the last digit of a text that reads as a number, plus the
// 0,00005 the reading adds when it rounds past the fourth decimal:
//
//   "52,48" -> 0,005    "90" -> 0,5    "0,00" -> 0,005    "1,5e-2" -> 0,0005
//   "0" -> 0 (a bare zero is exact: a hinge, a free end, no load)
//   "1,23456" -> 0,000055
//
// 0 for a text that does not read.
double typedHalfUnit(std::string_view text, char separator);

// The tolerance of each equilibrium check; the fields it names must read.
Ext verticalTolerance(const FormReading& fields);   // L, Q, Ts, Td
Ext endMomentTolerance(const FormReading& fields);  // L, Q, Ms, Md, Ts

// How far from zero M may be at each support and still be zero as typed
// (L, Ms and Ts must read).
SupportRounding supportRounding(const FormReading& fields);

// The exact results with a zero that lies within the typed rounding of a
// support put on that support.
ExactResults exactResults(const BeamInputs& in, const FormReading& fields);

// The rule above in one Italian sentence, numbers with the separator given;
// `shearsWorkedOut` when Ts and Td are the tool's own (from the equilibrium).
std::string toleranceRule(char separator, bool shearsWorkedOut = false);

}  // namespace menutrave
