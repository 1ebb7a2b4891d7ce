/*
 * Sets the statics of a beam against the typed data and the labels a calculation shows, and turns
 * the outcome into text. runChecksOn reads the fields, takes the labels from a calculation if it
 * succeeds, and passes both to runChecks, which builds the CheckLines; checksText prints them
 * under group titles, headed by checksVerdict. Only the equilibrium lines are judged against a
 * tolerance; the others give information or say why there is nothing to compare. groupOf links the
 * steps: it orders the lines, selects the titles and decides which missing checks the verdict
 * mentions. An unreadable field yields lines that carry its problem instead of stopping the list.
 */
#include "command/checks.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "calc/currency.h"
#include "calc/display.h"
#include "calc/error.h"
#include "calc/exact.h"
#include "command/calculate.h"
#include "command/exact_summary.h"
#include "command/tolerance.h"
#include "command/units.h"

namespace menutrave {

namespace {

constexpr const char* unitLength = units::length;
constexpr const char* unitForce = units::force;
constexpr const char* unitMoment = units::moment;

// Needs only the ordering operators of Ext. A value that compares false both ways, as an IEEE NaN
// does, counts as zero too.
bool isZero(Ext v) { return !(v < Ext(0.0)) && !(v > Ext(0.0)); }
Ext absolute(Ext v) { return v < Ext(0.0) ? Ext(0.0) - v : v; }

// The first problem among the fields a check needs, or empty.
std::string problemOf(std::initializer_list<const FieldReading*> needed) {
    // The caller's order decides which field is named when several are unreadable. Callers
    // dereference the listed values as soon as the result is empty, so problem() must give a text
    // for a field without a value.
    for (const FieldReading* f : needed)
        if (!f->value) return f->problem();
    return {};
}

// Holds the separator and minus sign of one output, so that all numbers, labels and formulas of a
// list are written alike.
class Writer {
public:
    Writer(char separator, Minus minus) : separator_(separator), minus_(minus) {}
    // Beyond the Currency range a value has no text form; say so instead of
    // failing the whole list.
    std::string number(Ext v) const { return summaryNumber(v, separator_, minus_); }
    // A label as the window shows it, in this output's sign.
    std::string shown(const std::string& label) const { return withMinus(label, minus_); }
    // A formula's minus.
    std::string minus() const { return minusText(minus_); }
    // For parsing a label back: its own text is read with the same separator it was written with.
    char separator() const { return separator_; }

private:
    char separator_;
    Minus minus_;
};

// Leaves the terms empty and puts the reason in the note, so checksText prints the caption, the
// verdict and then the reason in brackets.
CheckLine notChecked(CheckKind kind, const char* caption, std::string note) {
    CheckLine line{kind, caption, {}, Verdict::notChecked, std::move(note)};
    return line;
}

// first - second against what the typed rounding explains (tolerance.h).
CheckLine equilibrium(CheckKind kind, const char* caption, const Writer& w, const std::string& firstName,
                      Ext first, const std::string& secondName, Ext second, Ext tolerance, const char* unit) {
    // Signed, so the term shows which side is larger; only the verdict takes the absolute value.
    // With first 10, second 10.02 and tolerance 0.05 the difference is -0.02 and the line is
    // within tolerance.
    const Ext difference = first - second;
    CheckLine line{kind, caption, {}, Verdict::information, {}};
    line.terms = {{firstName, w.number(first), unit},
                  {secondName, w.number(second), unit},
                  {"differenza", w.number(difference), unit},
                  {"tolleranza", w.number(tolerance), unit}};
    // The limit itself still passes. The comparison uses the Ext values, not the texts in the
    // terms.
    line.verdict = absolute(difference) <= tolerance ? Verdict::withinTolerance : Verdict::beyondTolerance;
    return line;
}

// The exact value beside the label that samples it, with sampled - exact.
void addComparison(CheckLine& line, const Writer& w, Ext exact, const std::string* label, const char* unit) {
    // The exact value goes in first, so a line without a label still has something to show.
    line.terms.push_back({"esatto", w.number(exact), unit});
    if (label == nullptr) return;
    line.terms.push_back({"campionato", w.shown(*label), unit});
    try {
        // Parses the label itself, not the text from shown(), whose minus may have been replaced
        // by another sign. The sampled term is already in the line, so if parsing throws the
        // reader still sees both values, with a note in place of the difference.
        const double sampled = currencyToDouble(ParseCurrency(*label, w.separator()));
        line.terms.push_back({"differenza", w.number(Ext(sampled) - exact), unit});
    } catch (const Error&) {
        line.note = "l'etichetta non contiene un numero";
    }
}

// The exact extremes and zeros, which lead the list.
std::vector<CheckLine> exactLines(const FormReading& fields, const Writer& w) {
    const char* const saggingCaption = "massimo momento positivo";
    const char* const hoggingCaption = "massimo momento negativo";
    const char* const zerosCaption = "nulli del momento";
    std::vector<CheckLine> lines;
    // M(x) follows from these four fields alone, so an unreadable Md or Td does not cost these
    // lines. If one of the four is unreadable, all three lines still appear, each with the same
    // problem.
    if (std::string problem = problemOf({&fields.L, &fields.Q, &fields.Ms, &fields.Ts}); !problem.empty()) {
        for (auto [kind, caption] : {std::pair{CheckKind::largestSagging, saggingCaption},
                                     std::pair{CheckKind::largestHogging, hoggingCaption},
                                     std::pair{CheckKind::momentZeros, zerosCaption}})
            lines.push_back(notChecked(kind, caption, problem));
        return lines;
    }
    const BeamInputs in{*fields.L.value, *fields.Q.value, *fields.Ms.value, *fields.Ts.value};
    const ExactResults p = exactResults(in, fields);
    const Ext L(in.L);
    // Separates three cases: a moment that exists, one too small to count against the rounding of
    // the typed data, and none of that sign. The rounding flag matters only when m is empty.
    auto extreme = [&](CheckKind kind, const char* caption, const std::optional<ExactMoment>& m,
                       bool rounding, const char* none) {
        CheckLine line{kind, caption, {}, Verdict::information, {}};
        if (!m) {
            line.terms = {{"M", rounding ? withinRounding : missingValue, {}}};
            line.note =
                rounding ? "non supera l'arrotondamento dei dati digitati: non \u00e8 un risultato" : none;
        } else {
            line.terms = {{"M", w.number(m->M), unitMoment}, {"x", w.number(m->x), unitLength}};
            // The second half is an equality with L written with the ordering operators. With L =
            // 5, x = 0 is the left end, x = 5 the right end and x = 2.5 lies in the span.
            const bool atEnd = isZero(m->x) || (!(m->x < L) && !(m->x > L));
            line.note = !atEnd ? "in campata" : isZero(m->x) ? "all'estremo sinistro" : "all'estremo destro";
        }
        lines.push_back(std::move(line));
    };
    extreme(CheckKind::largestSagging, saggingCaption, p.sagging, p.saggingWithinRounding,
            "nessun momento positivo nella campata");
    extreme(CheckKind::largestHogging, hoggingCaption, p.hogging, p.hoggingWithinRounding,
            "nessun momento negativo nella campata");
    CheckLine zeros{CheckKind::momentZeros, zerosCaption, {}, Verdict::information, {}};
    // One term named x for each zero, in the order of p.zeros.
    for (int k = 0; k < p.zeroCount; ++k) zeros.terms.push_back({"x", w.number(p.zeros[k]), unitLength});
    if (p.zeroCount == 0) {
        zeros.terms = {{"x", missingValue, {}}};
        // With Q, Ts and Ms all zero the moment vanishes at every x, so there is no separate point
        // to list; the note keeps this apart from a moment that never reaches zero.
        const bool allZero = isZero(Ext(in.Q)) && isZero(Ext(in.Ts)) && isZero(Ext(in.Ms));
        zeros.note = allZero ? "il momento è nullo su tutta la campata" : "nessun nullo nella campata";
    }
    lines.push_back(std::move(zeros));
    return lines;
}

// The exact lines first, then every line in the order of its group.
std::vector<CheckLine> grouped(std::vector<CheckLine> exact, std::vector<CheckLine> others) {
    exact.insert(exact.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    // The sort must be stable: it keeps the extremes and zeros ahead of the shear lines, which
    // share their group, and keeps the pushing order elsewhere. checksText writes a title at each
    // change of group, so unsorted lines would repeat titles. The order of the groups is that of
    // the CheckGroup values.
    std::stable_sort(exact.begin(), exact.end(), [](const CheckLine& a, const CheckLine& b) {
        return groupOf(a.kind) < groupOf(b.kind);
    });
    return exact;
}

}  // namespace

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// kind added later; until it is placed, it would land among the exact values.
CheckGroup groupOf(CheckKind kind) {
    switch (kind) {
        case CheckKind::verticalEquilibrium:
        case CheckKind::endMoment:
            return CheckGroup::equilibrium;
        case CheckKind::maxMoment:
        case CheckKind::maxPosition:
        case CheckKind::firstZero:
        case CheckKind::lastZero:
            return CheckGroup::shownValues;
        case CheckKind::largestSagging:
        case CheckKind::largestHogging:
        case CheckKind::momentZeros:
        case CheckKind::shearLeft:
        case CheckKind::shearRight:
        case CheckKind::shearZero:
            break;
    }
    return CheckGroup::exactValues;
}

const char* groupTitle(CheckGroup group) {
    switch (group) {
        case CheckGroup::exactValues:
            return exactValuesTitle;
        case CheckGroup::equilibrium:
            return "Equilibrio delle azioni di estremit\u00e0";
        case CheckGroup::shownValues:
            return shownValuesTitle;
    }
    return "";
}

// Name "x", value "2,5" and unit "m" give "x = 2,5 m"; an empty unit leaves no trailing space, as
// for a missing value.
std::string termText(const CheckTerm& term) {
    std::string text = term.name + " = " + term.value;
    if (!term.unit.empty()) text += " " + term.unit;
    return text;
}

// Collects the captions beyond tolerance and the equilibrium checks not made, then joins them into
// one sentence.
std::string checksVerdict(const std::vector<CheckLine>& lines) {
    std::string failed, notMade;
    for (const CheckLine& line : lines) {
        if (line.verdict == Verdict::beyondTolerance) failed += (failed.empty() ? "" : ", ") + line.caption;
        // Elsewhere "not checked" means a value that does not exist, not a check left undone.
        if (line.verdict == Verdict::notChecked && groupOf(line.kind) == CheckGroup::equilibrium)
            notMade += (notMade.empty() ? "" : ", ") + line.caption +
                       (line.note.empty() ? "" : " (" + line.note + ")");
    }
    std::string text = "esito: ";
    // Full success is claimed only when nothing failed and no equilibrium check was left out, and
    // that branch returns at once. If nothing failed but vertical equilibrium could not be made,
    // the text is "esito: nessun controllo fuori tolleranza; non eseguiti: " followed by its
    // caption and the reason in brackets.
    if (!failed.empty()) text += "fuori tolleranza: " + failed;
    else if (notMade.empty()) return text + "tutti i controlli entro la tolleranza";
    else text += "nessun controllo fuori tolleranza";
    if (!notMade.empty()) text += "; non eseguiti: " + notMade;
    return text;
}

// A check that was not made does not count as failed, so false does not mean that every check was
// carried out; checksVerdict tells the two apart.
bool anyCheckFailed(const std::vector<CheckLine>& lines) {
    for (const CheckLine& line : lines)
        if (line.verdict == Verdict::beyondTolerance) return true;
    return false;
}

// The empty text for information is what makes checksText leave the verdict out of such a line.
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

// Each block tests just the fields it uses, so one unreadable field costs only the lines that
// depend on it: without Md, only the end moment check is lost. Without labels, the comparisons
// show the exact value alone.
std::vector<CheckLine> runChecks(const FormReading& fields, char separator,
                                 const std::optional<ShownLabels>& labels, Minus minus) {
    const Writer w(separator, minus);
    const std::string m = w.minus();
    const FieldReading& L = fields.L;
    const FieldReading& Q = fields.Q;
    const FieldReading& Ms = fields.Ms;
    const FieldReading& Md = fields.Md;
    const FieldReading& Ts = fields.Ts;
    const FieldReading& Td = fields.Td;

    std::vector<CheckLine> lines;

    const char* const verticalCaption = "equilibrio alla traslazione verticale";
    // The end shears must carry the whole load: with Q = 10, L = 4, Ts = 20 and Td = 20 both sides
    // are 40 and the difference is 0. The end moments play no part, so their fields are not asked
    // for.
    if (std::string problem = problemOf({&L, &Q, &Ts, &Td}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::verticalEquilibrium, verticalCaption, problem));
    } else {
        lines.push_back(equilibrium(CheckKind::verticalEquilibrium, verticalCaption, w, "Ts + Td",
                                    Ext(*Ts.value) + Ext(*Td.value), "Q\u00b7L",
                                    Ext(*Q.value) * Ext(*L.value), verticalTolerance(fields), unitForce));
    }

    const char* const momentCaption = "momento all'estremo destro";
    if (std::string problem = problemOf({&L, &Q, &Ms, &Ts, &Md}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::endMoment, momentCaption, problem));
    } else {
        // The moment reached at x = L must equal -Md. With L = 4, Q = 10, Ts = 20 and Ms = 5 it is
        // 80 - 5 - 80 = -5, which agrees with a typed Md of 5.
        const BeamInputs in{*L.value, *Q.value, *Ms.value, *Ts.value};
        lines.push_back(equilibrium(
            CheckKind::endMoment, momentCaption, w, "Ts\u00b7L " + m + " Ms " + m + " Q\u00b7L\u00b2/2",
            momentAt(in, Ext(in.L)), m + "Md", Ext(-*Md.value), endMomentTolerance(fields), unitMoment));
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
            // May set the note when the label does not parse; the test on an empty note below
            // keeps that message from being replaced.
            addComparison(moment, w, p.MMax, labels ? &labels->Mcamptxt : nullptr, unitMoment);
            // The sampled maximum starts from 0, so it never shows a negative one.
            if (p.MMax < Ext(0.0) && moment.note.empty())
                moment.note = "il momento è negativo su tutta la campata: il campionamento parte da 0";
            lines.push_back(std::move(moment));
            CheckLine position{CheckKind::maxPosition, positionCaption, {}, Verdict::information, {}};
            addComparison(position, w, p.xMax, labels ? &labels->xmaxtxt : nullptr, unitLength);
            lines.push_back(std::move(position));
        } else {
            // Both lines share one reason. Q = 0 is tested first, so the division is reached only
            // with a positive Q. A negative Q curves the diagram the other way, which makes Ts/Q a
            // minimum. With Ts = 50, Q = 10 and L = 4 the peak would be at x = 5, past the end.
            std::string why;
            const Ext zero(0.0);
            if (isZero(Ext(in.Q))) {
                why = "Q = 0: il momento varia linearmente, nessun massimo interno";
            } else if (Ext(in.Q) < zero) {
                why = "Q negativo: nessun massimo interno";
            } else {
                why = "x = Ts/Q = " + w.number(Ext(in.Ts) / Ext(in.Q)) + " " + unitLength +
                      " fuori dalla campata: nessun massimo interno";
            }
            lines.push_back(notChecked(CheckKind::maxMoment, maxCaption, why));
            lines.push_back(notChecked(CheckKind::maxPosition, positionCaption, why));
        }

        // Which exact zero each label stands for: where the sagging part
        // begins (M rising through zero, short of the end) and where it ends
        // (M falling through zero, past the start), as the labels are set.
        std::optional<Ext> first, last;
        // The sign of the shear tells whether M rises or falls at a zero. With L = 4, Q = 10, Ts =
        // 20 and Ms = 15 the zeros are 1 and 3: V(1) = 10 sets first, V(3) = -10 sets last. The
        // first rising zero is kept, while a later falling one replaces an earlier one. Where V =
        // 0 the curve only touches zero, and neither is set.
        for (int k = 0; k < p.zeroCount; ++k) {
            const Ext x = p.zeros[k];
            const Ext V = shearAt(in, x);
            if (V > Ext(0.0) && x < Ext(in.L) && !first) first = x;
            if (V < Ext(0.0) && x > Ext(0.0)) last = x;
        }
        const bool allZero = isZero(Ext(in.Q)) && isZero(Ext(in.Ts)) && isZero(Ext(in.Ms));
        // Without an exact zero, the most specific reason wins: a moment that is zero throughout,
        // then a positive moment lost in the rounding, then simply no matching zero.
        auto zeroLine = [&](CheckKind kind, const char* caption, const std::optional<Ext>& x,
                            const std::string* label) {
            if (!x) {
                lines.push_back(notChecked(kind, caption,
                                           allZero ? "il momento è nullo su tutta la campata"
                                           : p.saggingWithinRounding ? "il momento positivo è entro "
                                                                       "l'arrotondamento dei dati digitati"
                                                                     : "nessun nullo esatto corrispondente "
                                                                       "nella campata"));
                return;
            }
            CheckLine line{kind, caption, {}, Verdict::information, {}};
            addComparison(line, w, *x, label, unitLength);
            lines.push_back(std::move(line));
        };
        zeroLine(CheckKind::firstZero, firstCaption, first, labels ? &labels->pntxt : nullptr);
        zeroLine(CheckKind::lastZero, lastCaption, last, labels ? &labels->untxt : nullptr);
    }

    const char* const leftCaption = "estremo sinistro";
    const char* const rightCaption = "estremo destro";
    const char* const shearZeroCaption = "taglio nullo";
    // Only Ts is required here; the moment -Ms joins the line when Ms could be read.
    if (std::string problem = problemOf({&Ts}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::shearLeft, leftCaption, problem));
    } else {
        CheckLine line{CheckKind::shearLeft, leftCaption, {}, Verdict::information, {}};
        if (Ms.value) line.terms.push_back({"M(0) = " + m + "Ms", w.number(Ext(-*Ms.value)), unitMoment});
        line.terms.push_back({"V(0) = Ts", w.number(Ext(*Ts.value)), unitForce});
        lines.push_back(std::move(line));
    }
    if (std::string problem = problemOf({&L, &Q, &Ts}); !problem.empty()) {
        lines.push_back(notChecked(CheckKind::shearRight, rightCaption, problem));
        lines.push_back(notChecked(CheckKind::shearZero, shearZeroCaption, problem));
    } else {
        // The shear Ts - Q·L has no Ms term, so Ms may be unreadable here and is set to 0. M(L)
        // does depend on it and therefore builds its own inputs from the typed value.
        const BeamInputs in{*L.value, *Q.value, 0.0, *Ts.value};
        CheckLine right{CheckKind::shearRight, rightCaption, {}, Verdict::information, {}};
        if (Ms.value)
            right.terms.push_back(
                {"M(L)", w.number(momentAt({in.L, in.Q, *Ms.value, in.Ts}, Ext(in.L))), unitMoment});
        right.terms.push_back({"V(L) = Ts " + m + " Q\u00b7L", w.number(shearAt(in, Ext(in.L))), unitForce});
        // Set beside V(L) because vertical equilibrium makes them equal: with Ts = 20, Td = 20 and
        // Q·L = 40, V(L) is -20 and so is -Td.
        if (Td.value) right.terms.push_back({m + "Td", w.number(Ext(-*Td.value)), unitForce});
        lines.push_back(std::move(right));

        // Keeps the division below from a zero Q, and distinguishes a shear that is zero
        // everywhere from a constant one that never is.
        if (isZero(Ext(in.Q))) {
            lines.push_back(notChecked(CheckKind::shearZero, shearZeroCaption,
                                       isZero(Ext(in.Ts)) ? "Q = 0 e Ts = 0: taglio nullo ovunque"
                                                          : "Q = 0: taglio costante, mai nullo"));
        } else {
            // Valid for either sign of Q, unlike the maximum: Ts = -20 and Q = -10 give x = 2. A
            // point outside the span is still shown, with a note.
            const Ext x = Ext(in.Ts) / Ext(in.Q);
            CheckLine zero{CheckKind::shearZero, shearZeroCaption, {}, Verdict::information, {}};
            zero.terms = {{"x = Ts/Q", w.number(x), unitLength}};
            if (x < Ext(0.0) || x > Ext(in.L)) zero.note = "fuori dalla campata";
            lines.push_back(std::move(zero));
        }
    }
    return grouped(exactLines(fields, w), std::move(lines));
}

std::vector<CheckLine> runChecksOn(const TypedTexts& texts, char separator, Minus minus,
                                   ShearsOrigin shears) {
    const FormReading reading = readFields(texts, separator, shears);
    std::optional<ShownLabels> labels;
    try {
        // The calculation can also fail on readable fields, when a pixel or a drawing number goes
        // out of range. The labels then stay empty and the checks go on with the exact values.
        labels = calculateResults(reading, separator).labels;
    } catch (const Error&) {
        // The checks say which field they could not read.
    }
    return runChecks(reading, separator, labels, minus);
}

std::string checksText(const std::vector<CheckLine>& lines) {
    std::string text = checksVerdict(lines) + "\n";
    // Starts empty, which differs from any group, so the first line always gets its title.
    std::optional<CheckGroup> group;
    for (const CheckLine& line : lines) {
        if (group != groupOf(line.kind)) {
            group = groupOf(line.kind);
            text += groupTitle(*group);
            text += '\n';
        }
        text += line.caption;
        text += ':';
        bool firstTerm = true;
        for (const CheckTerm& term : line.terms) {
            text += firstTerm ? " " : "; ";
            firstTerm = false;
            text += termText(term);
        }
        const std::string verdict = verdictText(line.verdict);
        // The caption already ends in a colon, so a line without terms adds only a space:
        // "caption: non eseguito (reason)". With terms a second colon sets the verdict apart:
        // "caption: a = 1; b = 2: entro la tolleranza".
        if (!verdict.empty()) text += (line.terms.empty() ? " " : ": ") + verdict;
        if (!line.note.empty()) text += " (" + line.note + ")";
        text += '\n';
    }
    return text;
}

}  // namespace menutrave
