/*
 * Builds the lists of caption, value and unit that present a calculation's results. exactSummary
 * formats the extended values itself, passing each through summaryNumber, while shownSummary
 * copies the label texts unchanged and takes their captions from the form's table. An absent
 * result still gets its line, with a placeholder in place of the number.
 */
#include "command/exact_summary.h"

#include <algorithm>
#include <iterator>

#include "calc/display.h"
#include "command/units.h"

namespace menutrave {

std::string summaryNumber(Ext v, char separator, Minus minus) {
    // The range is tested before RealText is called, so a value too large for the text form
    // becomes words instead of a failure that would lose the whole list.
    if (!fitsCurrency(v)) return "fuori scala";
    return withMinus(RealText(v, separator), minus);
}

std::vector<SummaryItem> exactSummary(const ExactResults& p, char separator) {
    auto number = [separator](Ext v) { return summaryNumber(v, separator, Minus::hyphen); };
    std::vector<SummaryItem> items;
    // Adds two items in either case, so the list keeps its layout. `rounding` matters only when
    // there is no moment: it picks the wording for the value, while the abscissa is shown as
    // missing either way.
    auto extreme = [&](const std::optional<ExactMoment>& m, bool rounding, const char* caption,
                       const char* position) {
        if (m) {
            items.push_back({caption, number(m->M), units::moment});
            items.push_back({position, number(m->x), units::length});
        } else {
            items.push_back({caption, rounding ? withinRounding : missingValue, {}});
            items.push_back({position, missingValue, {}});
        }
    };
    extreme(p.sagging, p.saggingWithinRounding, "massimo momento positivo",
            "ascissa del massimo momento positivo");
    extreme(p.hogging, p.hoggingWithinRounding, "massimo momento negativo",
            "ascissa del massimo momento negativo");
    // No zeros gives one placeholder line; otherwise each zero gets its own line under the same
    // caption, so the list's length varies with zeroCount.
    if (p.zeroCount == 0) items.push_back({"nullo del momento", missingValue, {}});
    for (int k = 0; k < p.zeroCount; ++k)
        items.push_back({"nullo del momento", number(p.zeros[k]), units::length});
    items.push_back({"M(0)", number(p.M0), units::moment});
    items.push_back({"V(0)", number(p.V0), units::force});
    items.push_back({"M(L)", number(p.ML), units::moment});
    items.push_back({"V(L)", number(p.VL), units::force});
    return items;
}

std::vector<SummaryItem> shownSummary(const ShownLabels& labels) {
    constexpr std::string ShownLabels::*order[] = {&ShownLabels::Mcamptxt, &ShownLabels::xmaxtxt,
                                                   &ShownLabels::pntxt, &ShownLabels::untxt,
                                                   &ShownLabels::ntxt};
    std::vector<SummaryItem> items;
    for (const auto member : order) {
        // Matches on the member pointer, not on a name. The result is dereferenced without an end
        // check, so every member in `order` needs its entry in form::results.
        const form::Result& r =
            *std::find_if(std::begin(form::results), std::end(form::results),
                          [member](const form::Result& result) { return result.text == member; });
        items.push_back({r.caption, labels.*r.text, units::ofWindow(r.unit)});
    }
    return items;
}

}  // namespace menutrave
