// The calculation report as an A4 PDF drawn with cairo: vector drawings,
// selectable text, the fonts' used glyphs embedded.
#pragma once

#include <string>

#include "io/save.h"
#include "report/report.h"

namespace menutrave::report {

// The PDF's bytes, written into the sink when the file is saved.
FileContent pdfContent(const Report& report);

// Through the file-saving module; throws Error as it does.
void savePdf(const Report& report, const std::string& path);

}  // namespace menutrave::report
