// The table of values: x, M(x) and V(x) along the span every `passo`, plus
// the exact maximum and zero points, as CSV for a spreadsheet.
//
// Rows: x = i * passo in extended, stored, for i = 0, 1, ... while x < L;
// then x = L itself; the exact points within [0, L] (ExactPoints) go in
// between in order, and one that falls on a row's x only adds its note to
// that row. M and V are computed in extended at each x and written with
// RealText and the caller's separator, as the labels are. Fields are
// separated by ';' when the decimal separator is a comma, else by ','; lines
// end with CR LF.
//
// The file is UTF-8 with a byte-order mark (a spreadsheet then reads "kN·m"
// and "—" as written). Before the table, as rows of three fields (caption,
// value, unit) that any spreadsheet shows as cells: "Valori esatti" and the
// exact summary, then, when given, "Valori mostrati nella finestra" and the
// labels; a blank line; then the table, its first line naming the columns
// and their units. The summary goes first, not after the last row, so that
// an engineer sees it on opening; a program reading the columns skips to the
// line after the first blank one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/exact.h"
#include "calc/moment.h"
#include "command/envelope.h"
#include "command/form.h"
#include "io/save.h"

namespace menutrave {

inline constexpr double defaultTableStep = 0.1;
// A span and a step that would give more rows are refused.
inline constexpr std::int64_t maximumTableRows = 1000000;

// The step as typed, read as the fields are read (their messages when it is
// no number), in metres. Throws Error when the reading would round it: the
// step is kept to four decimals, so the smallest is 0,0001 m and a text such
// as 0,00016 is refused rather than taken for 0,0002.
double tableStep(std::string_view text, char separator);

// Throws Error when the step is not positive, L is negative, the table would
// exceed maximumTableRows, or a value would come near the end of the
// Currency range ("Invalid floating point operation"). The content streams
// the rows and gives the same bytes on every call.
// `rounding` puts a zero within the typed rounding of a support on it.
// With an envelope, its summary follows the others and each row gains the
// largest and smallest M and V over the combinations at that x, exact, and
// the combinations that give the two moments.
FileToSave valueTableFile(const std::string& path, const BeamInputs& in, double step, char separator,
                          const std::optional<ShownLabels>& labels = std::nullopt,
                          const SupportRounding& rounding = {}, const Envelope* envelope = nullptr);

}  // namespace menutrave
