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

}  // namespace menutrave
