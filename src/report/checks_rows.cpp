/*
 * Turns the checks of a form into rows of text for the report. checkRowsFor() starts from the
 * typed texts, reads them and tries the calculation to get its labels. checkRows() then runs the
 * checks and makes one row for each line they return, in the same order.
 */
#include "report/checks_rows.h"

#include "calc/error.h"
#include "command/calculate.h"
#include "command/checks.h"

namespace menutrave::report {

std::vector<CheckRow> checkRows(const FormReading& reading, char separator,
                                const std::optional<ShownLabels>& labels) {
    std::vector<CheckRow> rows;
    for (const CheckLine& line : runChecks(reading, separator, labels, Minus::sign)) {
        CheckRow row;
        row.quantity = line.caption;
        for (const CheckTerm& term : line.terms) row.values.push_back(termText(term));
        row.verdict = verdictText(line.verdict);
        row.note = line.note;
        // Gives the verdict a second time, as a value to branch on beside its text.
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

std::vector<CheckRow> checkRowsFor(const TypedTexts& texts, char separator) {
    const FormReading reading = readForm(texts, separator);
    // Stays empty when calculateResults() throws an Error: the checks then run without labels
    // instead of the report losing its rows.
    std::optional<ShownLabels> labels;
    try {
        labels = calculateResults(reading, separator).labels;
    } catch (const Error&) {
        // The checks say which field they could not read.
    }
    return checkRows(reading, separator, labels);
}

}  // namespace menutrave::report
