/*
 * Reads the typed texts into numbers and produces the texts the form shows or copies, driven by
 * the tables of fields, results and labels. readForm records what happened to each field without
 * throwing; problem() later words that state, and beamInputs() turns it into values or rethrows
 * the stored failure. Callers can therefore list every bad field or stop at the first.
 */
#include "command/form.h"

#include <algorithm>
#include <iterator>

#include "calc/currency.h"
#include "calc/display.h"
#include "command/exact_summary.h"
#include "command/tolerance.h"

namespace menutrave {

namespace form {

// The pointer leads into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const Field* fieldNamed(std::string_view name) {
    for (const Field& f : fields)
        if (name == f.name) return &f;
    return nullptr;
}

const Result* resultNamed(std::string_view name) {
    for (const Result& r : results)
        if (name == r.name) return &r;
    return nullptr;
}

std::string labelText(const Label& label) {
    switch (label.role) {
        case Role::fieldCaption:
            // The lookup is dereferenced directly: a label's `of` must name an entry of the table
            // its role points to. Only the credit and result roles are answered without a lookup.
            return fieldNamed(label.of)->caption;
        case Role::fieldUnit:
            return fieldNamed(label.of)->unit;
        case Role::resultCaption:
            return resultNamed(label.of)->caption;
        case Role::resultUnit:
            return resultNamed(label.of)->unit;
        case Role::result:
            return initialResult;
        case Role::credit:
            return creditText;
    }
    return {};
}

std::string initialText(const Field& field, char separator) {
    std::string text = field.initial;
    std::replace(text.begin(), text.end(), ',', separator);
    return text;
}

TypedTexts initialTexts(char separator) {
    TypedTexts texts;
    for (const Field& f : fields) texts.*f.text = initialText(f, separator);
    return texts;
}

std::string copiedResults(const ShownLabels& labels, const ExactResults* exact, char separator) {
    std::string text;
    auto add = [&text](const SummaryItem& item) {
        text += item.caption;
        text += '\t';
        text += item.value;
        // An item without a unit ends after its value, with no trailing tab.
        if (!item.unit.empty()) text.append("\t").append(item.unit);
        text += '\n';
    };
    text.append(exactValuesTitle).append("\n");
    if (exact) {
        for (const SummaryItem& item : exactSummary(*exact, separator)) add(item);
    } else {
        add({noExactValues, missingValue, {}});
    }
    text.append(shownValuesTitle).append("\n");
    for (const SummaryItem& item : shownSummary(labels)) add(item);
    return text;
}

}  // namespace form

std::string FieldReading::problem() const {
    if (!given) return std::string(field->symbol) + " non indicato";
    if (failure) return std::string(field->symbol) + ": " + visibleText(failure->message());
    return {};
}

BeamInputs FormReading::beamInputs() const {
    auto value = [](const FieldReading& f) {
        if (f.value) return *f.value;
        if (f.failure) throw *f.failure;
        // A text not given goes through the same parser as an empty one, so both have the same
        // outcome, whether a value or an Error.
        return currencyToDouble(ParseCurrency("", ','));
    };
    BeamInputs in;
    in.L = value(L);
    in.Q = value(Q);
    in.Ms = value(Ms);
    in.Ts = value(Ts);
    return in;
}

FormReading readForm(const TypedTexts& texts, char separator) {
    FormReading reading;
    // Paired with form::fields by position alone: slots[3] is Md because Md is the table's fourth
    // entry. Reordering or adding a field there means changing this list too, or values land in
    // the wrong reading.
    FieldReading* slots[] = {&reading.L, &reading.Q, &reading.Ms, &reading.Md, &reading.Ts, &reading.Td};
    std::size_t k = 0;
    for (const form::Field& f : form::fields) {
        FieldReading& r = *slots[k++];
        r.field = &f;
        const std::optional<std::string>& text = texts.*f.text;
        // Leaves `given` false with neither value nor failure, which is how problem() tells "Md
        // non indicato" from a text that does not parse.
        if (!text) continue;
        r.given = true;
        try {
            r.value = currencyToDouble(ParseCurrency(*text, separator));
            r.halfUnit = typedHalfUnit(*text, separator);
        } catch (const Error& e) {
            // Kept rather than thrown, so one unreadable field does not stop the others from being
            // read.
            r.failure = e;
        }
    }
    return reading;
}

}  // namespace menutrave
