#include "command/value_table.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "calc/currency.h"
#include "calc/error.h"
#include "calc/exact.h"
#include "command/exact_summary.h"
#include "command/units.h"

namespace menutrave {

namespace {

// A cell of the user's own text: a combination's name, or a caption that
// holds one. A spreadsheet takes a cell starting with = + - @, a tab or a CR
// for a formula, so such a cell gets a leading ' and reads as the text it is.
// Only these cells: the numbers the program writes, a minus sign and all,
// stay numbers. A cell holding either delimiter, a quote, a CR or a LF goes
// in double quotes, a quote doubled, so that it stays one cell on one row.
std::string textCell(const std::string& text) {
    std::string cell = text;
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        cell.insert(0, 1, '\'');
    if (cell.find_first_of(";,\"\r\n") == std::string::npos) return cell;
    std::string out = "\"";
    for (const char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct ExactRow {
    Ext x;
    std::string note;
};

class TableWriter {
public:
    TableWriter(const BeamInputs& in, char separator, const ByteSink& sink, const Envelope* envelope)
        : in_(in),
          separator_(separator),
          delimiter_(separator == ',' ? ';' : ','),
          sink_(sink),
          envelope_(envelope) {
        buffer_.reserve(flushSize + 256);
    }

    // The summary, exact values first, as rows of caption, value and unit,
    // then a blank line and the table's own header.
    bool header(const ExactResults& exact, const std::optional<ShownLabels>& labels) {
        buffer_ += "\xef\xbb\xbf";
        auto line = [this](const std::string& a, const std::string& b, const std::string& c) {
            buffer_.append(a).append(1, delimiter_).append(b).append(1, delimiter_).append(c).append("\r\n");
        };
        line(exactValuesTitle, "", "");
        for (const SummaryItem& item : exactSummary(exact, separator_))
            line(item.caption, item.value, item.unit);
        if (labels) {
            line(shownValuesTitle, "", "");
            for (const SummaryItem& item : shownSummary(*labels)) line(item.caption, item.value, item.unit);
        }
        if (envelope_) {
            line(envelopeTexts::title, "", "");
            const char* group = nullptr;
            for (const EnvelopeItem& item : envelopeSummary(*envelope_, separator_, Minus::hyphen)) {
                if (item.group != group) line(group = item.group, "", "");
                std::string caption = item.caption;
                if (!item.at.empty()) caption += " in x = " + item.at + " " + units::length;
                if (!item.row.empty()) caption += " (" + item.row + ")";
                line(textCell(caption), item.value, item.unit);
            }
        }
        buffer_ += "\r\n";
        buffer_ += std::string("x (") + units::length + ")";
        buffer_ += delimiter_;
        buffer_ += std::string("M (") + units::moment + ")";
        buffer_ += delimiter_;
        buffer_ += std::string("V (") + units::force + ")";
        buffer_ += delimiter_;
        buffer_ += "nota";
        if (envelope_) {
            for (const char* column : {envelopeTexts::curveMmax, envelopeTexts::curveMmin})
                buffer_.append(1, delimiter_).append(column).append(" (").append(units::moment).append(")");
            for (const char* column : {envelopeTexts::curveVmax, envelopeTexts::curveVmin})
                buffer_.append(1, delimiter_).append(column).append(" (").append(units::force).append(")");
            buffer_.append(1, delimiter_).append("combinazione di ").append(envelopeTexts::curveMmax);
            buffer_.append(1, delimiter_).append("combinazione di ").append(envelopeTexts::curveMmin);
        }
        buffer_ += "\r\n";
        return true;
    }

    bool row(Ext x, const std::string& note) {
        buffer_ += RealText(x, separator_);
        buffer_ += delimiter_;
        buffer_ += RealText(momentAt(in_, x), separator_);
        buffer_ += delimiter_;
        buffer_ += RealText(shearAt(in_, x), separator_);
        buffer_ += delimiter_;
        buffer_ += note;
        if (envelope_) {
            const SectionValues s = envelopeAt(*envelope_, x);
            for (const GoverningValue* v : {&s.Mmax, &s.Mmin, &s.Vmax, &s.Vmin})
                buffer_.append(1, delimiter_).append(RealText(v->value, separator_));
            for (const GoverningValue* v : {&s.Mmax, &s.Mmin})
                buffer_.append(1, delimiter_)
                    .append(textCell(envelope_->rows[static_cast<std::size_t>(v->row)].name));
        }
        buffer_ += "\r\n";
        return buffer_.size() < flushSize || flush();
    }

    bool flush() {
        const bool ok = buffer_.empty() || sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

private:
    static constexpr std::size_t flushSize = 1 << 16;
    const BeamInputs& in_;
    char separator_;
    char delimiter_;
    const ByteSink& sink_;
    const Envelope* envelope_;
    std::string buffer_;
};

std::vector<ExactRow> exactRows(const ExactResults& p) {
    std::vector<ExactRow> rows;
    auto add = [&rows](Ext x, const char* note) {
        for (ExactRow& r : rows) {
            if (!(r.x < x) && !(r.x > x)) {
                r.note += " e ";
                r.note += note;
                return;
            }
        }
        rows.push_back({x, note});
    };
    if (p.hasMax) add(p.xMax, "massimo");
    for (int k = 0; k < p.zeroCount; ++k) add(p.zeros[k], "nullo");
    std::sort(rows.begin(), rows.end(), [](const ExactRow& a, const ExactRow& b) { return a.x < b.x; });
    return rows;
}

bool writeTable(const BeamInputs& in, const ExactResults& results, double step, char separator,
                const std::optional<ShownLabels>& labels, const ByteSink& sink, const Envelope* envelope) {
    TableWriter out(in, separator, sink, envelope);
    out.header(results, labels);
    const std::vector<ExactRow> exact = exactRows(results);
    std::size_t next = 0;
    // The exact points before x, then x's own row with the note of a point
    // that coincides with it.
    auto rowAt = [&](Ext x) {
        std::string note;
        for (; next < exact.size() && !(exact[next].x > x); ++next) {
            if (exact[next].x < x) {
                if (!out.row(exact[next].x, exact[next].note)) return false;
            } else {
                note = exact[next].note;
            }
        }
        return out.row(x, note);
    };
    for (std::int64_t i = 0;; ++i) {
        const double x = (Ext(i) * Ext(step)).store();
        if (!(x < in.L)) break;
        if (!rowAt(Ext(x))) return false;
    }
    if (!rowAt(Ext(in.L))) return false;
    return out.flush();
}

}  // namespace

double tableStep(std::string_view text, char separator) {
    bool rounded = false;
    const Currency step = ParseCurrency(text, separator, rounded);
    if (rounded) throw Error(messages::tableStepNotMultiple(CurrencyText(Currency{1}, separator)));
    return currencyToDouble(step);
}

FileToSave valueTableFile(const std::string& path, const BeamInputs& in, double step, char separator,
                          const std::optional<ShownLabels>& labels, const SupportRounding& rounding,
                          const Envelope* envelope) {
    if (!(step > 0)) throw Error(messages::tableStepNotPositive);
    if (in.L < 0) throw Error(messages::tableNegativeSpan);
    if (Ext(in.L) / Ext(step) > Ext(maximumTableRows - 1))
        throw Error(messages::tableTooLong(maximumTableRows));
    // M is a parabola and V a line: their largest magnitudes over [0, L] lie
    // at the ends or at Ts/Q. Refused here, with a margin for the rounding
    // between those points and the rows, a value beyond the Currency range
    // cannot stop the table halfway through a save.
    std::vector<Ext> extremes = {momentAt(in, Ext(0.0)), momentAt(in, Ext(in.L)), shearAt(in, Ext(0.0)),
                                 shearAt(in, Ext(in.L)), Ext(in.L)};
    if (in.Q != 0) {
        const Ext x = Ext(in.Ts) / Ext(in.Q);
        if (x > Ext(0.0) && x < Ext(in.L)) extremes.push_back(momentAt(in, x));
    }
    for (Ext v : extremes)
        if (!(v < Ext(900000000000000.0)) || !(v > Ext(-900000000000000.0)))
            throw Error(messages::invalidOperation);
    const ExactResults exact = exactResults(in, rounding);
    // The envelope is copied: the content may be written after the caller's is gone.
    std::shared_ptr<const Envelope> kept = envelope ? std::make_shared<const Envelope>(*envelope) : nullptr;
    return {path, [in, exact, step, separator, labels, kept](const ByteSink& sink) {
                return writeTable(in, exact, step, separator, labels, sink, kept.get());
            }};
}

}  // namespace menutrave
