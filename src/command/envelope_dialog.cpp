/*
 * Turns combination rows into table cells and back, and words the governing moments and shears at
 * one abscissa of an envelope. rowCells and rowOfCells mirror each other, so their column orders
 * must change together. The sectionText that takes a sample index only picks an abscissa and hands
 * it to the one taking x, so both give the same wording.
 */
#include "command/envelope_dialog.h"

#include <algorithm>

#include "calc/display.h"
#include "command/exact_summary.h"
#include "command/units.h"

namespace menutrave::envelopeDialog {

std::vector<std::string> rowCells(const CombinationRow& row) {
    return {row.name, row.Q, row.Ms, row.Md, row.Ts, row.Td, rowKindText(row.kind)};
}

CombinationRow rowOfCells(std::vector<std::string> cells) {
    // Must come before the indexed moves and back(): with only three cells typed, back() would
    // otherwise be the third one, not the kind. Cells beyond the last column are dropped.
    cells.resize(std::size(rowColumns));
    CombinationRow row;
    std::string* texts[] = {&row.name, &row.Q, &row.Ms, &row.Md, &row.Ts, &row.Td};
    for (std::size_t k = 0; k < std::size(texts); ++k) *texts[k] = std::move(cells[k]);
    row.kind = rowKindNamed(cells.back());
    return row;
}

std::string sectionText(const Envelope& envelope, Ext x, char separator) {
    const SectionValues s = envelopeAt(envelope, x);
    std::string text = "x = " + summaryNumber(s.x, separator, Minus::sign) + " " + units::length;
    const auto line = [&](const char* caption, const GoverningValue& g, const char* unit) {
        text += std::string("\n") + caption + ": " + summaryNumber(g.value, separator, Minus::sign) + " " +
                unit + " (" + visibleText(envelope.rows[static_cast<std::size_t>(g.row)].name) + ")";
    };
    line(envelopeTexts::curveMmax, s.Mmax, units::moment);
    line(envelopeTexts::curveMmin, s.Mmin, units::moment);
    line(envelopeTexts::curveVmax, s.Vmax, units::force);
    line(envelopeTexts::curveVmin, s.Vmin, units::force);
    return text;
}

std::string sectionText(const Envelope& envelope, std::int32_t which, char separator) {
    // Without samples `last` would be -1, and std::clamp needs a low bound no greater than the
    // high one. With five samples, 9 reads as 4 and -3 as 0.
    if (envelope.samples.empty()) return {};
    const auto last = static_cast<std::int32_t>(envelope.samples.size()) - 1;
    const EnvelopeSample& sample = envelope.samples[static_cast<std::size_t>(std::clamp(which, 0, last))];
    return sectionText(envelope, Ext(sample.x), separator);
}

}  // namespace menutrave::envelopeDialog
