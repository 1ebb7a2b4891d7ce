// The calculation report as an A4 PDF drawn with cairo: vector drawings,
// selectable text, the fonts' used glyphs embedded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/save.h"
#include "report/report.h"

namespace menutrave::report {

// The PDF's bytes, written into the sink when the file is saved.
FileContent pdfContent(const Report& report);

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
struct PdfLayout {
    int pages = 0;
    std::vector<DrawnCaption> captions;  // the diagrams' captions
    std::vector<DrawnTable> tables;
};
PdfLayout pdfLayout(const Report& report);

// Through the file-saving module; throws Error as it does.
void savePdf(const Report& report, const std::string& path);

}  // namespace menutrave::report
