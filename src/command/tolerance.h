// What the rounding of the typed values can explain.
//
// The end actions come from another analysis and are typed rounded to some
// digit; a check that compares them must allow for that rounding, or every
// pinned end (where the compared terms are both near zero) raises a false
// alarm. Each field carries half a unit of its last typed digit (L is taken
// as exact), and a check's tolerance is the largest change those half units
// can make in its formula, plus 0,1 % of the span's scale for the other
// program's own rounding:
//
//   Ts + Td - Q*L:          hTs + hTd + hQ*L             + 0,001*max(|Ts|, |Td|, |Q|*L)
//   Ts*L - Ms - Q*L^2/2 + Md: hTs*L + hMs + hQ*L^2/2 + hMd + 0,001*max(|Ms|, |Md|, |Ts|*L, |Q|*L^2/8)
//
// The same half units say when M at a support is zero "as typed": |M(0)|
// within hMs, |M(L)| within hTs*L + hMs + hQ*L^2/2.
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
// (L, Q, Ms and Ts must read).
SupportRounding supportRounding(const FormReading& fields);

// The exact results with a zero that lies within the typed rounding of a
// support put on that support.
ExactResults exactResults(const BeamInputs& in, const FormReading& fields);

// The rule above in one Italian sentence, numbers with the separator given.
std::string toleranceRule(char separator);

}  // namespace menutrave
