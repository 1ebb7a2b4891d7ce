// The report of a new window's inputs, with a fixed date so that the text
// is the same every day.
#pragma once

#include "command/new_window.h"
#include "report/report.h"

namespace menutrave::report {

inline ReportRequest defaultRequest() {
    ReportRequest r;
    r.L = newWindow::L;
    r.Q = newWindow::Q;
    r.Ms = newWindow::Ms;
    r.Ts = newWindow::Ts;
    r.Md = newWindow::Md;
    r.Td = newWindow::Td;
    r.separator = ',';
    r.date = "16/12/2026";
    return r;
}

}  // namespace menutrave::report
