// The envelope over the rows of a combination table: what designs a span of
// a continuous beam.
//
// Each row is one span calculation (M(x) = Ts·x − Ms − Q·x²/2, V(x) = Ts −
// Q·x, sagging positive), so the envelope takes, at each abscissa, the
// largest and the smallest M and V over the rows, and the row that gives it.
//
// - Sampled: at the calculation's own samples (x = i·dx stored, the moment
//   by sampleAt), those within the span (i·0,01 ≤ L as typed); V = Ts − Q·x
//   in extended, stored. Ties go to the earlier row.
// - Exact: the largest sagging moment is the largest of the rows' exact
//   largest sagging moments, the largest hogging moment the smallest of
//   their hogging ones (exactResults, a zero within a support's typed
//   rounding put on it); on a tie the smaller abscissa, then the earlier row.
// - Zero crossings (where the bars are cut): the abscissas in [0, L] where
//   the curve of the largest M is zero, that is where some row's M is zero
//   and no row's is positive (the ends of the bottom bars' zones); and where
//   the curve of the smallest M is zero, some row's M zero and none negative
//   (the ends of the top bars' zones). "No row positive" allows each row's
//   rounding of its extended root, 10⁻¹² of the span's moment scale, and at
//   a support each row's typed rounding there (momentAsTyped).
//   Sampled, the crossing is the sample next to the sign change on the side
//   where the curve has the value of no bar: M ≤ 0 for the largest, M ≥ 0
//   for the smallest (as "primo nullo" and "ultimo nullo" show a zero).
// - Faces: a support of width b has its face b/2 from its axis; M and V
//   there, and V at the distance d from each face (toward mid-span), exact.
// - Deflection, where EI is given: w(x), positive downwards, from
//   EI·w'' = −M(x) with w(0) = w(L) = 0, so
//     EI·w(x) = C·x − Ts·x³/6 + Ms·x²/2 + Q·x⁴/24,
//     C = (Ts·L³/6 − Ms·L²/2 − Q·L⁴/24)/L;
//   the end rotations follow from the end moments, nothing else is assumed.
//   Each row's largest downward and largest upward w, at the roots of w'
//   found by bisection between the samples; the elastic deflection of an
//   uncracked section. The envelope's two leave out the ultimate rows (the
//   limits are for service); L/250 and L/500 apply to the largest downward
//   w of the quasi-permanent rows.
// - Every row's own checks run (runChecks, no labels); a row beyond a
//   tolerance is named in the verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/exact.h"
#include "calc/moment.h"
#include "command/checks.h"
#include "command/combinations.h"
#include "command/exact_summary.h"
#include "diagram/annotated_dxf.h"

namespace menutrave {

// One row as the envelope uses it.
struct EnvelopeRow {
    std::string name;
    RowKind kind = RowKind::unspecified;
    BeamInputs inputs;
    ExactResults exact;
    std::vector<CheckLine> checks;
    bool failed = false;  // a check beyond its tolerance
};

// The envelope at one sample: rows by their index in Envelope::rows.
struct EnvelopeSample {
    std::int32_t i = 0;
    double x = 0;
    double Mmax = 0, Mmin = 0, Vmax = 0, Vmin = 0;
    std::int32_t rowMmax = 0, rowMmin = 0, rowVmax = 0, rowVmin = 0;
};

struct GoverningValue {
    Ext x{0.0}, value{0.0};
    std::int32_t row = 0;
};

struct SampledExtreme {
    double x = 0, value = 0;
    std::int32_t row = 0;
};

// At one abscissa, over the rows: M and V largest and smallest, exact.
struct SectionValues {
    Ext x{0.0};
    GoverningValue Mmax, Mmin, Vmax, Vmin;
};

struct FaceValues {
    Ext width{0.0};                    // of the support, m
    SectionValues face;                // at the face
    std::optional<SectionValues> atD;  // at d from the face, where d is given and lies within the span
};

struct DeflectionPoint {
    Ext x{0.0}, w{0.0};  // m (w positive downwards)
};

// A row's largest downward w (w > 0) and largest upward one (w < 0), where
// it has one.
struct RowDeflection {
    std::optional<DeflectionPoint> down, up;
};

struct DeflectionResult {
    Ext EI{0.0};                      // kN·m²
    std::vector<RowDeflection> rows;  // one per row, in the rows' order
    // Over the rows but the ultimate ones: the largest downward w and the
    // largest upward (the smallest w).
    std::optional<GoverningValue> down, up;
    std::int32_t ultimateRows = 0;  // left out of down and up
    bool quasiPermanentRows = false;
    std::optional<GoverningValue> quasiPermanent;  // the largest downward w over the quasi-permanent rows
    Ext limit250{0.0}, limit500{0.0};              // L/250, L/500
    bool within250 = true, within500 = true;       // of quasiPermanent
};

// Samples an envelope keeps for a diagram on screen: every one up to this
// many, beyond every k-th and the last (k = count / envelopeShownSamples + 1).
// The others are worked out and let go, so that memory stays flat in the span.
inline constexpr std::int64_t envelopeShownSamples = 20000;

struct Envelope {
    double L = 0;
    std::vector<EnvelopeRow> rows;
    std::int64_t sampleCount = 0;         // the samples within the span
    std::vector<EnvelopeSample> samples;  // those kept (envelopeShownSamples), in order

    std::optional<GoverningValue> sagging, hogging;  // exact; none where no row has one
    std::optional<SampledExtreme> sampledSagging, sampledHogging;
    std::vector<Ext> maxZeros, minZeros;  // exact, ascending
    std::vector<double> sampledMaxZeros, sampledMinZeros;

    FaceValues left, right;
    std::optional<Ext> dBeyondFaces;  // d as given where the sections at d would pass the other face
    std::optional<DeflectionResult> deflection;

    std::vector<std::int32_t> failedRows;  // rows with a check beyond its tolerance
};

// Throws Error: L or a row's Q, Ms or Ts that does not read (the message names
// the row), L not above zero, no rows, a width, d or EI that does not read or
// is negative (EI must be above zero), faces that overlap.
// Called now and then with the work done and the whole work (the last call
// with the two equal), so that a front end can show a long envelope's progress.
using EnvelopeProgress = std::function<void(std::int64_t done, std::int64_t total)>;

Envelope computeEnvelope(const std::string& L, const CombinationTable& table, char separator,
                         const EnvelopeProgress& progress = {});

namespace detail {
// For each x of `xs` (ascending, within [0, L]), whether some row's M lies
// above `allowance` there (`above`) or below −allowance: the answer of
// asking every row, in time n log n in the rows and the abscissas.
std::vector<bool> anyRowBeyond(const std::vector<EnvelopeRow>& rows, Ext allowance, Ext L, bool above,
                               const std::vector<Ext>& xs);
// computeEnvelope keeping up to `shown` (at least 1) samples in the same way as
// envelopeShownSamples: more than the span has keeps every one.
Envelope computeEnvelopeKeeping(const std::string& L, const CombinationTable& table, char separator,
                                const EnvelopeProgress& progress, std::int64_t shown);
}  // namespace detail

// The largest and smallest M and V over the rows at any x, exact (ties to
// the earlier row): for a table, a drawing or a hover at the front ends.
SectionValues envelopeAt(const Envelope& envelope, Ext x);

// Every stride-th sample within the span from the first, and the last: the
// points a drawing of the curves takes. Those the envelope did not keep are
// worked out again, to the bit as the pass did.
std::vector<EnvelopeSample> envelopeSamplesEvery(const Envelope& envelope, std::int64_t stride);

// The annotated drawing's envelope: the sampled curves, at most
// annotatedMaxSegments + 1 points (every k-th sample, and the last), and the
// exact extremes and zeros with their rows' names.
EnvelopeCurves envelopeCurves(const Envelope& envelope);

// What the front ends show, in the window's words.
namespace envelopeTexts {
inline constexpr const char* title = "Inviluppo delle combinazioni";
inline constexpr const char* menuEntry = "Combinazioni\u2026";
inline constexpr const char* linearity =
    "Il problema \u00e8 lineare: combinare le azioni di estremit\u00e0 dei casi di carico combina i loro "
    "effetti lungo tutta la campata.";
inline constexpr const char* deflectionLabel = "freccia elastica della sezione non fessurata";
inline constexpr const char* ultimateLeftOut =
    "escluse dalla freccia, che si confronta con i limiti sulle combinazioni SLE";
inline constexpr const char* curveMmax = envelopePalette[0].caption;
inline constexpr const char* curveMmin = envelopePalette[1].caption;
inline constexpr const char* curveVmax = envelopePalette[2].caption;
inline constexpr const char* curveVmin = envelopePalette[3].caption;
inline constexpr const char* sampledTitle = "Valori campionati ogni 0,01 m";
}  // namespace envelopeTexts

// The verdict in one line: "esito delle combinazioni: ..." naming every row
// with a check beyond its tolerance, then any repeated names.
std::string envelopeVerdict(const Envelope& envelope);
// Rows that share a name cannot be told apart in the results: a warning
// ("attenzione: ...") naming them by their place, empty where every name is
// its own. Not a failure: a copied row keeps its name until it is edited.
std::string repeatedRowNames(const Envelope& envelope);

// One value as the front ends list it: under its group's title,
//   caption: value unit[ in x = at m][ (row)]
struct EnvelopeItem {
    const char* group;  // one of envelopeGroups
    std::string caption;
    std::string value;  // RealText, or missingValue
    std::string unit;   // empty where the value has none or is missing
    std::string at;     // the abscissa, m; empty where none
    std::string row;    // the governing row's name; empty where none
};
inline constexpr const char* envelopeGroups[] = {"Valori esatti dell'inviluppo", "Alle facce degli appoggi",
                                                 "Freccia", "Valori campionati ogni 0,01 m"};

// Captioned values, exact first, for the batch command, the report and the
// dialog: the extremes with their rows, the zero crossings of each curve,
// the faces, the deflection and its check, the sampled values.
std::vector<EnvelopeItem> envelopeSummary(const Envelope& envelope, char separator, Minus minus);
std::string itemText(const EnvelopeItem& item);

// The line under the verdict: the title, how many rows, the span.
std::string envelopeHeading(const Envelope& envelope, char separator);

// The batch command's text: the verdict, the heading, then the summary a line each,
//   caption: value unit
std::string envelopeText(const Envelope& envelope, char separator);

}  // namespace menutrave
