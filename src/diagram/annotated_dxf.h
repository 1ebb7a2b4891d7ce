// The annotated drawing: a second DXF export, beside the plain one, with
// layers, the moment and shear diagrams, marks and texts, for a CAD drawing.
//
// DXF R12 (AC1009), ASCII, lines ended by CR LF, numbers written with
// RealText and a full stop, every character ASCII:
// - HEADER with $ACADVER and the extents; TABLES with the CONTINUOUS line
//   type, the layers and the STANDARD text style; an empty BLOCKS section.
// - Layers and colours: ASSE 8 (the axes), MOMENTO 1 (the moment outline,
//   one POLYLINE), TAGLIO 5 (the shear outline, one POLYLINE), SEGNI 3
//   (marks at the maximum and the zero points), TESTI 7 (every TEXT).
// - Scales: X = 100 units per metre along the span; the moment is drawn as
//   in the plain export, Y = -M at 1 unit per KN*m (sagging below the axis);
//   the shear at 1 unit per KN, positive upwards, about its own axis set
//   below the moment diagram.
// - The moment outline runs from the axis at x = 0 up to -M(0), along the
//   curve, and back to the axis at x = L. Its vertices lie every 0.01 m
//   (i * 0.01 stored) while that gives at most 10000 segments, else at
//   i * L / 10000; the exact maximum is one of them, so the file stays under
//   about a megabyte for any span.
#pragma once

#include <optional>
#include <string>

#include "calc/moment.h"
#include "io/save.h"

namespace menutrave {

struct AnnotatedInputs {
    BeamInputs in;
    std::optional<double> Md, Td;  // only named in the title
};

inline constexpr int annotatedMaxSegments = 10000;

// The whole document. Throws Error("Invalid floating point operation") when
// a coordinate lies beyond the Currency range.
std::string annotatedDxfText(const AnnotatedInputs& inputs);

// For saveFiles: the text is made here, so a failure comes before any file
// is touched.
FileToSave annotatedDxfFile(const std::string& path, const AnnotatedInputs& inputs);

}  // namespace menutrave
