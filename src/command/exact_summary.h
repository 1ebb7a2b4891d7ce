// The results handed in, exact values first: the largest sagging and hogging
// moments with their abscissas, every zero of M in the span, M and V at both
// ends; then what the window's labels show. The copy to the clipboard and the
// table of values list them alike.
#pragma once

#include <string>
#include <vector>

#include "calc/exact.h"
#include "calc/minus.h"
#include "command/form.h"

namespace menutrave {

// A value that does not exist (no sagging moment, no zero in the span).
inline constexpr const char* missingValue = "\u2014";
// In place of a sagging or hogging moment that never leaves the typed
// rounding: no result.
inline constexpr const char* withinRounding = "entro l'arrotondamento";

inline constexpr const char* exactValuesTitle = "Valori esatti";
inline constexpr const char* shownValuesTitle = "Valori mostrati nella finestra";

struct SummaryItem {
    std::string caption;
    std::string value;  // RealText with the caller's separator, missingValue, or a label as shown
    std::string unit;   // empty where the value has none or is missing
};

// Never throws: a value beyond the text forms' range is named. For the
// clipboard and the CSV, which spreadsheets read: the hyphen-minus.
std::vector<SummaryItem> exactSummary(const ExactResults& exact, char separator);

// The five labels, the largest moment first, with the units of exactSummary.
std::vector<SummaryItem> shownSummary(const ShownLabels& labels);

// A value as the summaries and the checks write it, in the output's minus
// sign: "fuori scala" beyond the Currency range.
std::string summaryNumber(Ext v, char separator, Minus minus);

}  // namespace menutrave
