// The report's PDF for the programs: drawn by the module that alone links
// cairo (and through it fontconfig, freetype, X11 ...), loaded at the first
// report, so that every other run starts without those libraries.
#pragma once

#include "io/save.h"
#include "report/report.h"

namespace menutrave::report {

// Hands the finished report to the module now: throws Error when the module
// cannot be loaded. The content draws the PDF when the file is saved.
FileContent loadedPdfContent(const Report& report);

// The same for a report built here with buildReport(request); a module that
// cannot be loaded is said before inputs that cannot be calculated.
FileContent loadedPdfContent(const ReportRequest& request);

}  // namespace menutrave::report
