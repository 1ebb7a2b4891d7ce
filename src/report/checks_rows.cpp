#include "report/checks_rows.h"

#include "calc/checks.h"
#include "calc/error.h"
#include "command/memory_window.h"

namespace menutrave::report {

std::vector<CheckRow> checkRows(const ReportRequest& r, const std::optional<ShownLabels>& shown) {
    std::optional<SampledLabels> labels;
    if (shown)
        labels = SampledLabels{shown->firstZero, shown->lastZero, shown->maxMoment, shown->maxPosition};
    std::vector<CheckRow> rows;
    for (const CheckLine& line :
         runChecks(CheckFields{r.L, r.Q, r.Ms, r.Ts, r.Md, r.Td}, r.separator, labels)) {
        CheckRow row;
        row.quantity = line.caption;
        for (const CheckTerm& term : line.terms) {
            row.values.push_back(term.name + " = " + term.value + (term.unit.empty() ? "" : " " + term.unit));
        }
        row.verdict = verdictText(line.verdict);
        row.note = line.note;
        switch (line.verdict) {
            case Verdict::withinTolerance:
                row.outcome = CheckRow::Outcome::passed;
                break;
            case Verdict::beyondTolerance:
                row.outcome = CheckRow::Outcome::failed;
                break;
            case Verdict::information:
                row.outcome = CheckRow::Outcome::information;
                break;
            case Verdict::notChecked:
                row.outcome = CheckRow::Outcome::notDone;
                break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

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
