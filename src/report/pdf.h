// The calculation report as an A4 PDF drawn with cairo: vector drawings,
// selectable text, the fonts' used glyphs embedded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/save.h"
#include "report/pdf_layout.h"
#include "report/report.h"

namespace menutrave::report {

// The PDF's bytes, written into the sink when the file is saved.
FileContent pdfContent(const Report& report);

// Where things landed when cairo drew the report.
PdfLayout pdfLayout(const Report& report);

// The report recorded as pdf_recording.h writes it, measured by cairo as
// this PDF is: the page's drawing must come out the same from its fonts.
std::string recordedWithCairoMeasures(const Report& report);

// Through the file-saving module; throws Error as it does.
void savePdf(const Report& report, const std::string& path);

}  // namespace menutrave::report
