#include "report/checks_rows.h"

#include "calc/error.h"
#include "command/memory_window.h"

namespace menutrave::report {

std::vector<CheckRow> checkRows(const ReportRequest&, const std::optional<ShownLabels>&) { return {}; }

std::vector<CheckRow> checkRowsFor(const ReportRequest& r) {
    std::optional<ShownLabels> labels;
    try {
        MemoryWindow window;
        calculate(TypedInputs{r.L, r.Q, r.Ms, r.Ts}, r.separator, window);
        labels = ShownLabels{window.pntxt, window.untxt, window.Mcamptxt, window.xmaxtxt};
    } catch (const Error&) {
        // The checks say which field they could not read.
    }
    return checkRows(r, labels);
}

}  // namespace menutrave::report
