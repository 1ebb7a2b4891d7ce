// The report's PDF for the programs: drawn by the module that alone links
// cairo (and through it fontconfig, freetype, X11 ...), loaded at the first
// report, so that every other run starts without those libraries.
#pragma once

#include "io/save.h"
#include "report/report.h"

namespace menutrave::report {

// Builds the report now: throws Error as buildReport does, or when the
// module cannot be loaded. The content draws the PDF when the file is saved.
FileContent loadedPdfContent(const ReportRequest& request);

}  // namespace menutrave::report
