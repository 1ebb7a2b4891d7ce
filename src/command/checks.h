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
//   exact, (Ts + Td) minus Q·L, M(L) minus (−Md).
// - The verdict names every line beyond its tolerance, and the equilibrium
//   checks not made (elsewhere "non eseguito" means a value that does not
//   exist).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calc/extended.h"
#include "calc/minus.h"
#include "command/equilibrium.h"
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
    largestSagging,       // the exact largest M > 0 and its abscissa
    largestHogging,       // the exact smallest M < 0 (an end or the interior minimum)
    momentZeros,          // every exact zero of M within [0, L]
};

// The parts of the list, in the order they are handed in: the exact values
// (with M and V at the ends), the equilibrium of the typed end actions, then
// the labels beside the exact values they sample.
enum class CheckGroup { exactValues, equilibrium, shownValues };
CheckGroup groupOf(CheckKind kind);
// "Valori esatti", "Equilibrio delle azioni di estremità", "Valori mostrati
// nella finestra".
const char* groupTitle(CheckGroup group);

enum class Verdict {
    withinTolerance,
    beyondTolerance,
    information,  // values shown, nothing judged
    notChecked,   // a field missing or not valid, or nothing to compare: see note
};

struct CheckTerm {
    std::string name;   // "Ts + Td", "esatto", "differenza", ...
    std::string value;  // RealText with the caller's separator, or a label as shown
    std::string unit;   // "m", "kN", "kN·m"; empty for a missing value
};

// "name = value unit", or "name = value" without a unit.
std::string termText(const CheckTerm& term);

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
// The lines come grouped, in the order of CheckGroup. Numbers, labels and
// formulas carry the output's minus sign.
std::vector<CheckLine> runChecks(const FormReading& fields, char separator,
                                 const std::optional<ShownLabels>& labels, Minus minus);

// The checks of typed texts beside the labels a calculation of them shows;
// when the calculation fails, beside no labels. Ts and Td read as `shears`
// says (readFields).
std::vector<CheckLine> runChecksOn(const TypedTexts& texts, char separator, Minus minus,
                                   ShearsOrigin shears = ShearsOrigin::typed);

// Whether any check was made and found beyond its tolerance.
bool anyCheckFailed(const std::vector<CheckLine>& lines);

// "entro la tolleranza", "fuori tolleranza", "" or "non eseguito".
const char* verdictText(Verdict verdict);

// The texts of the window's dialog around the lines, and its three columns.
namespace checksDialog {
inline constexpr const char* title = "Controlli";
inline constexpr const char* intro =
    "Valori esatti, equilibrio delle azioni di estremit\u00e0 e valori mostrati nella finestra accanto a "
    "quelli esatti, per i dati digitati.";
inline constexpr const char* columns[] = {"Controllo", "Valori", "Esito"};
}  // namespace checksDialog

// The verdict in one line, for the top of every list of checks:
//   "esito: tutti i controlli entro la tolleranza"
//   "esito: fuori tolleranza: <captions>[; non eseguiti: <caption> (<note>), ...]"
//   "esito: nessun controllo fuori tolleranza; non eseguiti: ..."
std::string checksVerdict(const std::vector<CheckLine>& lines);

// For the batch command: the verdict, then each group's title and its lines,
//   caption: name = value unit; name = value unit: verdict (note)
std::string checksText(const std::vector<CheckLine>& lines);

}  // namespace menutrave
