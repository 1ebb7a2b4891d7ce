// The annotated drawing: a second DXF export, beside the plain one, for the
// drawing office: the beam with its supports, the moment and shear diagrams,
// the exact values written on them, dimension lines and a title block.
//
// DXF R12 (AC1009), lines ended by CR LF, coordinates written with RealText
// and a full stop; texts in the ANSI_1252 code page ("kN·m", "unità"), their
// numbers with the user's decimal separator:
// - HEADER with $ACADVER, $DWGCODEPAGE and the extents of everything drawn,
//   texts included; TABLES with the CONTINUOUS line type, the layers and the
//   STANDARD text style; an empty BLOCKS section.
// - Layers and colours: TRAVE 7 (the beam axis and its supports), ASSE 8
//   (the diagrams' axes), MOMENTO 1 (the moment outline, one POLYLINE),
//   TAGLIO 5 (the shear outline, one POLYLINE), SEGNI 3 (marks and leaders
//   at the annotated points), QUOTE 4 (dimension lines and their texts),
//   TESTI 7 (every other TEXT); with an envelope, one layer a curve in the
//   colours of envelopePalette.
// - Units: X in centimetres along the span (100 units per metre, as the plain
//   export); the moment drawn as in the plain export, Y = -M at 1 unit per
//   kN·m (sagging below the axis); the shear at 1 unit per kN, positive
//   upwards, about its own axis below. At a scale 1:N every text is
//   2,5 mm × N high, that is 2,5 mm on paper.
// - Texts never overlap: the annotated points' texts stand in rows above or
//   below their diagram, each joined to its point by a leader that crosses
//   no text; every other text has a row of its own.
// - The moment outline runs from the axis at x = 0 up to -M(0), along the
//   curve, and back to the axis at x = L. Its vertices lie every 0.01 m
//   (i * 0.01 stored) while that gives at most 10000 segments, else at
//   i * L / 10000; the exact maximum is one of them, so the file stays under
//   about a megabyte for any span.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/exact.h"
#include "calc/moment.h"
#include "diagram/palette.h"
#include "io/save.h"

namespace menutrave {

inline constexpr int defaultDrawingScale = 50;
inline constexpr int largestDrawingScale = 1000;
// The scales offered by the window, the default among them.
inline constexpr int offeredDrawingScales[] = {10, 20, 25, 50, 100, 200};

// The window's choice of the scale, before the file's name.
namespace scaleDialog {
inline constexpr const char* title = "DXF quotato";
inline constexpr const char* prompt = "Scala del disegno (testi alti 2,5 mm sulla carta):";
}  // namespace scaleDialog

// The envelope over load combinations. Where given, the drawing is the
// envelope's in place of one row's: its four curves, sampled, on layers of
// their own (envelopePalette), its exact extremes and zeros written on them
// with the rows that give them, a legend of the curves, and the title block
// telling the envelope's values, not a row's.
struct EnvelopeValue {
    Ext x{0.0}, value{0.0};
    std::string row;  // the combination that gives it
};
struct EnvelopeCurves {
    std::vector<double> x;  // m, ascending
    std::vector<double> Mmax, Mmin, Vmax, Vmin;
    std::size_t rows = 0;                           // how many combinations
    std::optional<EnvelopeValue> sagging, hogging;  // the largest and smallest M, exact
    EnvelopeValue shearMax, shearMin;               // the largest and smallest V, exact
    std::vector<Ext> maxZeros, minZeros;            // of the curves of M, ascending
};

struct AnnotatedInputs {
    BeamInputs in;
    std::optional<double> Md, Td;              // only named in the title block
    char separator = '.';                      // of the numbers in the texts
    int scale = defaultDrawingScale;           // 1:scale
    SupportRounding rounding{};                // a zero within it of a support is that support's
    std::optional<EnvelopeCurves> envelope{};  // none: the drawing of the row alone
    std::vector<std::string> project{};        // the project data, a line each, under the title
};

inline constexpr int annotatedMaxSegments = 10000;

// "50" or "1:50", a whole number from 1 to largestDrawingScale; anything
// else throws Error with the reason.
int drawingScale(const std::string& text);
// "1:50".
std::string drawingScaleText(int scale);

// The whole document. Throws Error("Invalid floating point operation") when
// a coordinate lies beyond the Currency range.
std::string annotatedDxfText(const AnnotatedInputs& inputs);

// For saveFiles: the text is made here, so a failure comes before any file
// is touched.
FileToSave annotatedDxfFile(const std::string& path, const AnnotatedInputs& inputs);

}  // namespace menutrave
