// The report of a new window's inputs, with a fixed date so that the text
// is the same every day.
#pragma once

#include <string>

#include "command/combinations.h"
#include "command/form.h"
#include "report/report.h"
#include "support/files.h"

namespace menutrave::report {

inline ReportRequest defaultRequest() {
    ReportRequest r;
    r.texts = form::initialTexts();
    r.separator = ',';
    r.date = "16/12/2026";
    return r;
}

// The middle span of the three-span example with its combinations: the
// fields are its first row's.
inline ReportRequest threeSpanRequest() {
    ReportRequest r = defaultRequest();
    r.combinations.rows = parseCombinationRows(testing::readFile(THREE_SPAN_EXAMPLE), ',');
    const CombinationRow& first = r.combinations.rows.front();
    r.texts = rowTexts("5", first);
    return r;
}

}  // namespace menutrave::report
