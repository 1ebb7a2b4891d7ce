// Ts and Td from the equilibrium of the span, for an engineer who has only
// the support moments: Ts = Q·L/2 + (Ms − Md)/L, Td = Q·L − Ts.
#pragma once

#include <string>

#include "command/form.h"

namespace menutrave {

// What the command works out, as a tooltip shows it.
inline constexpr const char* equilibriumFormula =
    "Ts = Q\u00b7L/2 + (Ms \u2212 Md)/L, Td = Q\u00b7L \u2212 Ts";

struct ShearsFromEquilibrium {
    std::string Ts, Td;  // as the fields take them, in the caller's separator
};

// Extended arithmetic in the order written; Td from Ts as written, so the
// two texts add up to Q·L rounded to four decimals. Throws Error naming the
// field when L, Q, Ms or Md does not read or is not given, or L is not
// positive; "Invalid floating point operation" for a result beyond the text
// forms' range.
ShearsFromEquilibrium shearsFromEquilibrium(const FormReading& fields, char separator);

// Where Ts and Td come from: typed from another analysis, or written by
// shearsFromEquilibrium (the batch command's --da-equilibrio, the window's
// "Ts e Td dall'equilibrio" while its fields still hold what it wrote).
enum class ShearsOrigin { typed, equilibrium };

// Half the fourth decimal the text forms keep: all the rounding a value the
// tool worked out carries, none of it a typed digit's.
inline constexpr double workedOutHalfUnit = 0.00005;

// Whether Ts and Td are the tool's own: from the equilibrium, and still what
// shearsFromEquilibrium gives for the texts' L, Q, Ms and Md (a field changed
// since makes them typed values again). Never throws.
bool shearsWorkedOut(const TypedTexts& texts, char separator, ShearsOrigin origin);

// The texts read as readForm reads them, except that worked-out Ts and Td
// (shearsWorkedOut) carry workedOutHalfUnit, no typing rounding.
FormReading readFields(const TypedTexts& texts, char separator, ShearsOrigin origin);

}  // namespace menutrave
