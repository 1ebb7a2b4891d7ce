#include "command/checks.h"

#include <cmath>
#include <utility>

#include "calc/currency.h"
#include "calc/display.h"
#include "calc/error.h"
#include "calc/exact.h"
#include "command/tolerance.h"

namespace menutrave {

namespace {

constexpr const char* unitLength = "metri";
constexpr const char* unitForce = "KN";
constexpr const char* unitMoment = "KN*m";

bool isZero(Ext v) { return !(v < Ext(0.0)) && !(v > Ext(0.0)); }
Ext absolute(Ext v) { return v < Ext(0.0) ? Ext(0.0) - v : v; }

// The first problem among the fields a check needs, or empty.
std::string problemOf(std::initializer_list<const FieldReading*> needed) {
    for (const FieldReading* f : needed)
        if (!f->value) return f->problem();
    return {};
}

class Writer {
public:
    explicit Writer(char separator) : separator_(separator) {}
    // Beyond the Currency range a value has no text form; say so instead of
    // failing the whole list.
    std::string number(Ext v) const {
        if (!fitsCurrency(v)) return "fuori scala";
        return RealText(v, separator_);
    }
    char separator() const { return separator_; }

private:
    char separator_;
};

CheckLine notChecked(CheckKind kind, const char* caption, std::string note) {
    CheckLine line{kind, caption, {}, Verdict::notChecked, std::move(note)};
    return line;
}

// first - second against what the typed rounding explains (tolerance.h).
CheckLine equilibrium(CheckKind kind, const char* caption, const Writer& w, const char* firstName, Ext first,
                      const char* secondName, Ext second, Ext tolerance, const char* unit) {
    const Ext difference = first - second;
    CheckLine line{kind, caption, {}, Verdict::information, {}};
    line.terms = {{firstName, w.number(first), unit},
                  {secondName, w.number(second), unit},
                  {"differenza", w.number(difference), unit},
                  {"tolleranza", w.number(tolerance), unit}};
    line.verdict = absolute(difference) <= tolerance ? Verdict::withinTolerance : Verdict::beyondTolerance;
    return line;
}

// The exact value beside the label that samples it, with sampled - exact.
void addComparison(CheckLine& line, const Writer& w, Ext exact, const std::string* label, const char* unit) {
    line.terms.push_back({"esatto", w.number(exact), unit});
    if (label == nullptr) return;
    line.terms.push_back({"campionato", *label, unit});
    try {
        const double sampled = currencyToDouble(ParseCurrency(*label, w.separator()));
        line.terms.push_back({"differenza", w.number(Ext(sampled) - exact), unit});
    } catch (const Error&) {
        line.note = "l'etichetta non contiene un numero";
    }
}

}  // namespace

bool anyCheckFailed(const std::vector<CheckLine>& lines) {
    for (const CheckLine& line : lines)
        if (line.verdict == Verdict::beyondTolerance) return true;
    return false;
}

const char* verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::withinTolerance:
            return "entro la tolleranza";
        case Verdict::beyondTolerance:
            return "fuori tolleranza";
        case Verdict::information:
            return "";
        case Verdict::notChecked:
            return "non eseguito";
    }
    return "";
}

std::vector<CheckLine> runChecks(const FormReading& fields, char separator,
                                 const std::optional<ShownLabels>& labels) {
    const Writer w(separator);
    const FieldReading& L = fields.L;
    const FieldReading& Q = fields.Q;
    const FieldReading& Ms = fields.Ms;
    const FieldReading& Md = fields.Md;
    const FieldReading& Ts = fields.Ts;
    const FieldReading& Td = fields.Td;

    std::vector<CheckLine> lines;

    const char* const verticalCaption = "equilibrio alla traslazione verticale";
    if (std::string problem = problemOf({&L, &Q, &Ts, &Td}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::verticalEquilibrium, verticalCaption, problem));
    } else {
        lines.push_back(equilibrium(CheckKind::verticalEquilibrium, verticalCaption, w, "Ts + Td",
                                    Ext(*Ts.value) + Ext(*Td.value), "Q*L", Ext(*Q.value) * Ext(*L.value),
                                    verticalTolerance(fields), unitForce));
    }

    const char* const momentCaption = "momento all'estremo destro";
    if (std::string problem = problemOf({&L, &Q, &Ms, &Ts, &Md}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::endMoment, momentCaption, problem));
    } else {
        const BeamInputs in{*L.value, *Q.value, *Ms.value, *Ts.value};
        lines.push_back(equilibrium(CheckKind::endMoment, momentCaption, w, "Ts*L - Ms - Q*L^2/2",
                                    momentAt(in, Ext(in.L)), "-Md", Ext(-*Md.value),
                                    endMomentTolerance(fields), unitMoment));
    }

    const char* const maxCaption = "controllo del momento massimo";
    const char* const positionCaption = "controllo della posizione del massimo";
    const char* const firstCaption = "controllo del primo nullo";
    const char* const lastCaption = "controllo dell'ultimo nullo";
    if (std::string problem = problemOf({&L, &Q, &Ms, &Ts}); !problem.empty()) {
        for (auto [kind, caption] :
             {std::pair{CheckKind::maxMoment, maxCaption}, std::pair{CheckKind::maxPosition, positionCaption},
              std::pair{CheckKind::firstZero, firstCaption}, std::pair{CheckKind::lastZero, lastCaption}})
            lines.push_back(notChecked(kind, caption, problem));
    } else {
        const BeamInputs in{*L.value, *Q.value, *Ms.value, *Ts.value};
        const ExactResults p = exactResults(in, fields);
        if (p.hasMax) {
            CheckLine moment{CheckKind::maxMoment, maxCaption, {}, Verdict::information, {}};
            addComparison(moment, w, p.MMax, labels ? &labels->Mcamptxt : nullptr, unitMoment);
            // The sampled maximum starts from 0, so it never shows a negative one.
            if (p.MMax < Ext(0.0) && moment.note.empty())
                moment.note = "il momento è negativo su tutta la campata: il campionamento parte da 0";
            lines.push_back(std::move(moment));
            CheckLine position{CheckKind::maxPosition, positionCaption, {}, Verdict::information, {}};
            addComparison(position, w, p.xMax, labels ? &labels->xmaxtxt : nullptr, unitLength);
            lines.push_back(std::move(position));
        } else {
            std::string why;
            const Ext zero(0.0);
            if (isZero(Ext(in.Q))) {
                why = "Q = 0: il momento varia linearmente, nessun massimo interno";
            } else if (Ext(in.Q) < zero) {
                why = "Q negativo: nessun massimo interno";
            } else {
                why = "x = Ts/Q = " + w.number(Ext(in.Ts) / Ext(in.Q)) +
                      " metri fuori dalla campata: nessun massimo interno";
            }
            lines.push_back(notChecked(CheckKind::maxMoment, maxCaption, why));
            lines.push_back(notChecked(CheckKind::maxPosition, positionCaption, why));
        }

        // Which exact zero each label stands for: where the sagging part
        // begins (M rising through zero, short of the end) and where it ends
        // (M falling through zero, past the start), as the labels are set.
        std::optional<Ext> first, last;
        for (int k = 0; k < p.zeroCount; ++k) {
            const Ext x = p.zeros[k];
            const Ext V = shearAt(in, x);
            if (V > Ext(0.0) && x < Ext(in.L) && !first) first = x;
            if (V < Ext(0.0) && x > Ext(0.0)) last = x;
        }
        const bool allZero = isZero(Ext(in.Q)) && isZero(Ext(in.Ts)) && isZero(Ext(in.Ms));
        auto zeroLine = [&](CheckKind kind, const char* caption, const std::optional<Ext>& x,
                            const std::string* label) {
            if (!x) {
                lines.push_back(notChecked(kind, caption,
                                           allZero ? "il momento è nullo su tutta la campata"
                                                   : "nessun nullo esatto corrispondente nella campata"));
                return;
            }
            CheckLine line{kind, caption, {}, Verdict::information, {}};
            addComparison(line, w, *x, label, unitLength);
            lines.push_back(std::move(line));
        };
        zeroLine(CheckKind::firstZero, firstCaption, first, labels ? &labels->pntxt : nullptr);
        zeroLine(CheckKind::lastZero, lastCaption, last, labels ? &labels->untxt : nullptr);
    }

    const char* const leftCaption = "taglio all'estremo sinistro";
    const char* const rightCaption = "taglio all'estremo destro";
    const char* const shearZeroCaption = "taglio nullo";
    if (std::string problem = problemOf({&Ts}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::shearLeft, leftCaption, problem));
    } else {
        CheckLine line{CheckKind::shearLeft, leftCaption, {}, Verdict::information, {}};
        line.terms = {{"V(0) = Ts", w.number(Ext(*Ts.value)), unitForce}};
        lines.push_back(std::move(line));
    }
    if (std::string problem = problemOf({&L, &Q, &Ts}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::shearRight, rightCaption, problem));
        lines.push_back(notChecked(CheckKind::shearZero, shearZeroCaption, problem));
    } else {
        const BeamInputs in{*L.value, *Q.value, 0.0, *Ts.value};
        CheckLine right{CheckKind::shearRight, rightCaption, {}, Verdict::information, {}};
        right.terms = {{"V(L) = Ts - Q*L", w.number(shearAt(in, Ext(in.L))), unitForce}};
        if (Td.value) right.terms.push_back({"-Td", w.number(Ext(-*Td.value)), unitForce});
        lines.push_back(std::move(right));

        if (isZero(Ext(in.Q))) {
            lines.push_back(notChecked(CheckKind::shearZero, shearZeroCaption,
                                       isZero(Ext(in.Ts)) ? "Q = 0 e Ts = 0: taglio nullo ovunque"
                                                          : "Q = 0: taglio costante, mai nullo"));
        } else {
            const Ext x = Ext(in.Ts) / Ext(in.Q);
            CheckLine zero{CheckKind::shearZero, shearZeroCaption, {}, Verdict::information, {}};
            zero.terms = {{"x = Ts/Q", w.number(x), unitLength}};
            if (x < Ext(0.0) || x > Ext(in.L)) zero.note = "fuori dalla campata";
            lines.push_back(std::move(zero));
        }
    }
    return lines;
}

std::string checksText(const std::vector<CheckLine>& lines) {
    std::string text;
    for (const CheckLine& line : lines) {
        text += line.caption;
        text += ':';
        bool firstTerm = true;
        for (const CheckTerm& term : line.terms) {
            text += firstTerm ? " " : "; ";
            firstTerm = false;
            text += term.name + " = " + term.value + " " + term.unit;
        }
        const std::string verdict = verdictText(line.verdict);
        if (!verdict.empty()) text += (line.terms.empty() ? " " : ": ") + verdict;
        if (!line.note.empty()) text += " (" + line.note + ")";
        text += '\n';
    }
    return text;
}

}  // namespace menutrave
