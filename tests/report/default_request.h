// The report of a new window's inputs, with a fixed date so that the text
// is the same every day.
#pragma once

#include "report/report.h"

namespace menutrave::report {

inline ReportRequest defaultRequest() {
    ReportRequest r;
    r.L = "4,6";
    r.Q = "70,75";
    r.Ms = "37,31";
    r.Ts = "129,19";
    r.Md = "191,59";
    r.Td = "196,26";
    r.separator = ',';
    r.date = "16/12/2026";
    return r;
}

}  // namespace menutrave::report
