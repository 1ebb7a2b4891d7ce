#include "command/envelope_dialog.h"

#include <algorithm>

#include "command/exact_summary.h"
#include "command/units.h"

namespace menutrave::envelopeDialog {

std::string sectionText(const Envelope& envelope, std::int32_t which, char separator) {
    if (envelope.samples.empty()) return {};
    const auto last = static_cast<std::int32_t>(envelope.samples.size()) - 1;
    const EnvelopeSample& sample = envelope.samples[static_cast<std::size_t>(std::clamp(which, 0, last))];
    const SectionValues at = envelopeAt(envelope, Ext(sample.x));
    std::string text = "x = " + summaryNumber(at.x, separator) + " " + units::length;
    const std::pair<const char*, const GoverningValue*> curves[] = {
        {envelopeTexts::curveMmax, &at.Mmax},
        {envelopeTexts::curveMmin, &at.Mmin},
        {envelopeTexts::curveVmax, &at.Vmax},
        {envelopeTexts::curveVmin, &at.Vmin},
    };
    for (const auto& [caption, value] : curves) {
        const bool moment = value == &at.Mmax || value == &at.Mmin;
        const EnvelopeItem item{nullptr,
                                caption,
                                summaryNumber(value->value, separator),
                                moment ? units::moment : units::force,
                                {},
                                envelope.rows[static_cast<std::size_t>(value->row)].name};
        text += "\n" + itemText(item);
    }
    return text;
}

}  // namespace menutrave::envelopeDialog
