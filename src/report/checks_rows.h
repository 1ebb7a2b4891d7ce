// The checks of the end actions as rows of a table, for the report and the
// window's dialog.
#pragma once

#include <optional>
#include <vector>

#include "command/form.h"
#include "report/report.h"

namespace menutrave::report {

std::vector<CheckRow> checkRows(const FormReading& reading, char separator,
                                const std::optional<ShownLabels>& labels);

// Calculates the labels first; when the calculation fails the checks give
// the exact values alone.
std::vector<CheckRow> checkRowsFor(const TypedTexts& texts, char separator);

}  // namespace menutrave::report
