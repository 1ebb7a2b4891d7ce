// The report of a new window's inputs, with a fixed date so that the text
// is the same every day.
#pragma once

#include "command/form.h"
#include "report/report.h"

namespace menutrave::report {

inline ReportRequest defaultRequest() {
    ReportRequest r;
    r.texts = form::initialTexts();
    r.separator = ',';
    r.date = "16/12/2026";
    return r;
}

}  // namespace menutrave::report
