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

// The same with supports 0,3 m wide, d = 0,45 m and EI, as the guide runs it:
// faces at 0,15 and 4,85 m, sections at d at 0,6 and 4,4 m.
inline ReportRequest threeSpanWithFacesRequest() {
    ReportRequest r = threeSpanRequest();
    r.combinations.widthLeft = "0,3";
    r.combinations.widthRight = "0,3";
    r.combinations.distanceD = "0,45";
    r.combinations.EI = "50000";
    return r;
}

}  // namespace menutrave::report
