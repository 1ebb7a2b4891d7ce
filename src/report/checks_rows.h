// The checks of the end actions as rows of a table, for the report and the
// window's dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/report.h"

namespace menutrave::report {

// What the zero-point and maximum labels show after the calculation.
struct ShownLabels {
    std::string firstZero, lastZero, maxMoment, maxPosition;
};

std::vector<CheckRow> checkRows(const ReportRequest& request, const std::optional<ShownLabels>& labels);

// Runs the calculation for the labels first; when it fails the checks give
// the exact values alone.
std::vector<CheckRow> checkRowsFor(const ReportRequest& request);

}  // namespace menutrave::report
