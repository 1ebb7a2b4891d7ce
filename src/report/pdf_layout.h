// The report's pages laid out once, for every way of drawing them: lines
// broken, tables split, diagrams and captions placed, "Pagina X di Y".
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "report/pdf_painter.h"
#include "report/report.h"

namespace menutrave::report {

// A4 in points.
inline constexpr double pageWidth = 595.2756;
inline constexpr double pageHeight = 841.8898;

// Where things landed when the report was drawn, in points from the page's
// top left corner: for checking the layout, not for drawing.
struct DrawnCaption {
    int page = 0;  // from 1
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};
struct DrawnTable {
    std::string head;                     // its first column's heading
    std::vector<std::size_t> rowsOnPage;  // body rows on each page it spans
};
struct DrawnLine {
    int page = 0;
    std::vector<std::pair<double, double>> points;  // a polyline, (x, y)
};
struct PdfLayout {
    int pages = 0;
    std::vector<DrawnCaption> captions;  // the diagrams' captions
    std::vector<DrawnTable> tables;
    std::vector<DrawnLine> curves;   // the diagrams' curves, as clipped to their frame
    std::vector<DrawnLine> leaders;  // from a mark to its caption
};

// Fonts take UTF-8 only, and a typed text may hold anything: invalid
// sequences, control characters and noncharacters become U+FFFD, and so
// does a newline unless kept.
std::string printable(const std::string& text, bool keepNewlines = false);

// Draws every page of the report, each ended by showPage(). totalPages 0
// leaves "di Y" out (the counting pass); `layout`, when given, gets where
// things landed.
void drawReport(Painter& painter, const Report& report, int totalPages, PdfLayout* layout);

}  // namespace menutrave::report
