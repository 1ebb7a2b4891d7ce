// The report's pages as a list of drawing operations, for a PDF writer other
// than cairo (the page's, in the browser): the same layout, measured with
// the same fonts' own advances.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "report/font_metrics.h"
#include "report/pdf_layout.h"
#include "report/report.h"

namespace menutrave::report {

// The fonts by Face: regular, bold, italic, mono.
using ReportFonts = std::array<const FontMetrics*, faceCount>;

// A text's advance in a face at a size.
using Measure = std::function<double(Face face, double size, const std::string& text)>;
Measure measuredBy(const ReportFonts& fonts);

// JSON: {"width", "height", "title", "creator", "pages": [[operation, ...]]}
// with points from each page's top left corner and y downwards. Each
// operation is an array led by its name:
//   ["font", face, size]  ["colour", r, g, b, alpha]  ["width", w]
//   ["dash", [on, off, ...]]  ["round"]  ["text", x, y, text]  ["up", x, y, text]
//   ["m", x, y]  ["l", x, y]  ["c", x1, y1, x2, y2, x3, y3]  ["re", x, y, w, h]
//   ["h"]  ["new"]  ["fill"]  ["fillp"]  ["stroke"]  ["save"]  ["restore"]  ["clip"]
// A path lasts until filled (not by fillp), stroked, clipped or dropped by
// "new"; arcs come as Bézier curves, the graphics state goes back with
// "restore", and text leaves the path as it is.
std::string recordedReport(const Report& report, const Measure& measure);

}  // namespace menutrave::report
