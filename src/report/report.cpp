/*
 * Builds every part of the report, from typed data to verdicts, tables and diagrams, out of one
 * request. The short buildReport() reads the fields and calculates once, with a ReportCurve
 * watching the samples, and the long one fills the report from those results. There the order
 * counts: the check lines, the validation and the envelope are made before the references and the
 * judgement, which read them. Results are worked in extended precision and turned into text with
 * the request's decimal separator, while diagram points are stored as doubles.
 */
#include "report/report.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "calc/currency.h"
#include "calc/display.h"
#include "calc/exact.h"
#include "calc/extended.h"
#include "calc/minus.h"
#include "calc/moment.h"
#include "command/calculate.h"
#include "command/checks.h"
#include "command/envelope.h"
#include "command/equilibrium.h"
#include "command/exact_summary.h"
#include "command/program.h"
#include "command/tolerance.h"
#include "report/checks_rows.h"
#include "report/version.h"

namespace menutrave::report {

namespace {

// Units as an engineer writes them; the window's captions keep "KN".
constexpr const char* metres = "m";
constexpr const char* kiloNewtonMetres = "kN\u00b7m";
constexpr const char* kiloNewtons = "kN";

// A unit of the window's captions as the report writes it; none stays none.
std::string reportUnit(const char* windowUnit) {
    if (windowUnit == nullptr) return {};
    const std::string unit = engineeringUnit(windowUnit);
    // A unit that engineeringUnit() does not know comes back unchanged. That is accepted for the
    // three units already in the report's form; any other is a mistake in the program and throws.
    if (unit == windowUnit && unit != metres && unit != kiloNewtons && unit != kiloNewtonMetres)
        throw std::logic_error("no report unit for " + unit);
    return unit;
}

// Beyond the text forms' range a value is named, not written. A report is
// read by people: the true minus sign.
std::string textOf(Ext v, char separator) {
    if (!fitsCurrency(v)) return "fuori campo";
    return withMinus(RealText(v, separator), Minus::sign);
}

// A typed text or a window's label, in the report's minus sign.
std::string shownText(const std::string& text) { return withMinus(text, Minus::sign); }

// The calculation's own order of operations at any abscissa, stored.
double storedMomentAt(const BeamInputs& in, double x) { return momentAt(in, Ext(x)).store(); }
double storedShearAt(const BeamInputs& in, double x) { return shearAt(in, Ext(x)).store(); }

// The box starts at the origin and grows with the curve and the marks, so marks must be added
// before the call. A curve with y from 5 to 20 still gets yMin 0, and an empty one gets a box of
// no size at the origin.
void fitBounds(Diagram& d) {
    bool any = false;
    auto include = [&](Point p) {
        if (!any) {
            d.xMin = d.xMax = p.x;
            d.yMin = d.yMax = p.y;
            any = true;
            return;
        }
        d.xMin = std::min(d.xMin, p.x);
        d.xMax = std::max(d.xMax, p.x);
        d.yMin = std::min(d.yMin, p.y);
        d.yMax = std::max(d.yMax, p.y);
    };
    include(Point{0, 0});  // the axis is always shown
    for (const Point& p : d.curve) include(p);
    for (const Mark& m : d.marks) include(m.at);
}

// With a second curve drawn over the first, both inside.
void fitBounds(Diagram& d, const std::vector<Point>& second) {
    // The second curve is not part of the diagram, so its points widen the box that the first call
    // has set.
    fitBounds(d);
    for (const Point& p : second) {
        d.xMin = std::min(d.xMin, p.x);
        d.xMax = std::max(d.xMax, p.x);
        d.yMin = std::min(d.yMin, p.y);
        d.yMax = std::max(d.yMax, p.y);
    }
}

std::string decimal(const char* whole, const char* fraction, char separator) {
    // With a comma as separator, 22 and 5 give "22,5". The result is read back by readForm() as
    // well as printed, so it must use the same separator as the form.
    return std::string(whole) + separator + fraction;
}

constexpr const char* missing = "\u2014";
// The origin of Ts and Td the tool worked out.
constexpr const char* workedOutOrigin = "ricavate dall'equilibrio";

Ext magnitude(Ext v) { return v < Ext(0.0) ? -v : v; }

// The checks' tolerance in one sentence, until the checks state it themselves.

// The validation cases: each span typed as an engineer would, calculated by
// the program now, beside its closed form.
struct ClosedForm {
    const char* quantity;
    const char* formula;
    Ext expected;
    Ext computed;
};

// Runs three known spans through the same steps as a typed form, reading, calculation and checks,
// and compares the results with their closed forms. It sets allPassed to true before lowering it
// on a failure, so it must run before ownSpanRows(), which can lower the flag but does not set it.
std::vector<ValidationRow> validationRows(char sep, bool& allPassed) {
    // These must stay equal to the texts "6" and "10" typed in run() below and to the values that
    // validationIntro states, since the expected results are worked out from them.
    const Ext L(6.0), Q(10.0);
    auto run = [sep](const char* Ms, const char* Md, const char* Ts, const char* Td) {
        const TypedTexts texts{std::string("6"), std::string("10"), std::string(Ms),
                               std::string(Md),  std::string(Ts),   std::string(Td)};
        const FormReading reading = readForm(texts, sep);
        const Results results = calculateResults(reading, sep);
        const bool balanced = !anyCheckFailed(runChecks(reading, sep, results.labels, Minus::sign));
        return std::make_pair(results, balanced);
    };
    const std::string twentyTwoAndHalf = decimal("22", "5", sep),
                      thirtySevenAndHalf = decimal("37", "5", sep);
    struct Case {
        const char* scheme;
        std::pair<Results, bool> run;
        std::vector<ClosedForm> forms;
    };
    // The arguments are Ms, Md, Ts and Td. On two simple supports the end moments are 0 and each
    // shear is Q·L/2 = 30.
    const auto simple = run("0", "0", "30", "30");
    // With both ends fixed each end moment is Q·L²/12 = 360/12 = 30, and the shears stay at 30 by
    // symmetry.
    const auto fixed = run("30", "30", "30", "30");
    // Fixed at the right only: Md = Q·L²/8 = 45, Ts = 3·Q·L/8 = 22.5 and Td = 5·Q·L/8 = 37.5.
    const auto propped = run("0", "45", twentyTwoAndHalf.c_str(), thirtySevenAndHalf.c_str());
    // Without a positive maximum the moment counts as 0, which fails against the positive value
    // each scheme expects.
    auto saggingM = [](const Results& r) { return r.exact.sagging ? r.exact.sagging->M : Ext(0.0); };
    // The -1 stands for no position and lies outside the span, so it cannot match an expected
    // abscissa.
    auto saggingX = [](const Results& r) { return r.exact.sagging ? r.exact.sagging->x : Ext(-1.0); };
    // The expected maxima are 45 at x = 3, 15, and 25.3125 at x = 2.25. End moments are expected
    // with a minus sign because a typed Ms or Md is positive when it stretches the top fibres,
    // while M(x) is positive when it stretches the bottom ones.
    const Case cases[] = {
        {"Trave appoggiata",
         simple,
         {{"Momento massimo in campata", "Q\u00b7L\u00b2/8", Q * L * L / Ext(8.0), saggingM(simple.first)},
          {"Ascissa del massimo", "L/2", L / Ext(2.0), saggingX(simple.first)},
          {"Momento agli appoggi", "0", Ext(0.0), simple.first.exact.M0}}},
        {"Trave incastrata agli estremi",
         fixed,
         {{"Momento massimo in campata", "Q\u00b7L\u00b2/24", Q * L * L / Ext(24.0), saggingM(fixed.first)},
          {"Momento all'incastro sinistro", "\u2212Q\u00b7L\u00b2/12", -(Q * L * L / Ext(12.0)),
           fixed.first.exact.M0},
          {"Momento all'incastro destro", "\u2212Q\u00b7L\u00b2/12", -(Q * L * L / Ext(12.0)),
           fixed.first.exact.ML}}},
        {"Trave appoggiata a sinistra e incastrata a destra",
         propped,
         {{"Momento massimo in campata", "9\u00b7Q\u00b7L\u00b2/128", Ext(9.0) * Q * L * L / Ext(128.0),
           saggingM(propped.first)},
          {"Ascissa del massimo", "3\u00b7L/8", Ext(3.0) * L / Ext(8.0), saggingX(propped.first)},
          {"Momento all'incastro", "\u2212Q\u00b7L\u00b2/8", -(Q * L * L / Ext(8.0)),
           propped.first.exact.ML}}},
    };
    std::vector<ValidationRow> rows;
    allPassed = true;
    for (const Case& c : cases) {
        for (const ClosedForm& f : c.forms) {
            // Far below any digit the report prints; only a wrong formula fails.
            const Ext allowed = Ext(1e-9) * (Ext(1.0) + magnitude(f.expected));
            // The 1 added in allowed keeps an expected 0 from asking for an exact match: the
            // margin is 1e-9 for 0 and 4.6e-8 for 45.
            const bool passed = magnitude(f.computed - f.expected) <= allowed;
            allPassed = allPassed && passed;
            rows.push_back(
                {c.scheme, f.quantity, f.formula, textOf(f.expected, sep), textOf(f.computed, sep), passed});
        }
        // The balance of the end actions counts as one more row of the case, and failing it fails
        // the whole validation.
        allPassed = allPassed && c.run.second;
        rows.push_back({c.scheme, "Equilibrio delle azioni di estremit\u00e0", "controlli",
                        "entro la tolleranza", c.run.second ? "entro la tolleranza" : "fuori tolleranza",
                        c.run.second});
    }
    return rows;
}

// A closed-form scheme that typed end moments may fit: the end moments as
// multiples of Q·L², Ts as a multiple of Q·L, and what it gives.
struct OwnScheme {
    const char* name;
    int MsOver, MdOver;  // Ms = Q·L²/MsOver, 0 where MsOver is 0; Md alike
    int TsTimes;         // Ts = TsTimes·Q·L/8
    int xTimes;          // the maximum at xTimes·L/8
    const char* maxForm;
    int maxTimes, maxOver;  // Mmax = maxTimes·Q·L²/maxOver
    const char* xForm;
};
// V is zero at x = Ts/Q, so TsTimes and xTimes agree in each row, and the maximum is Ts²/(2·Q) −
// Ms. For the last row that is 25/128 − 16/128 = 9/128 of Q·L². A new row must keep these
// relations, or its span would fail the validation.
constexpr OwnScheme ownSchemes[] = {
    {"trave appoggiata", 0, 0, 4, 4, "Q\u00b7L\u00b2/8", 1, 8, "L/2"},
    {"trave incastrata agli estremi", 12, 12, 4, 4, "Q\u00b7L\u00b2/24", 1, 24, "L/2"},
    {"trave appoggiata a sinistra e incastrata a destra", 0, 8, 3, 3, "9\u00b7Q\u00b7L\u00b2/128", 9, 128,
     "3\u00b7L/8"},
    {"trave incastrata a sinistra e appoggiata a destra", 8, 0, 5, 5, "9\u00b7Q\u00b7L\u00b2/128", 9, 128,
     "5\u00b7L/8"},
};

// The span of the report against the closed form its typed end moments fit
// (within the end moment check's tolerance), with that scheme's exact end
// actions on this L and Q; none where Md is missing, Q is not positive or no
// scheme fits.
std::vector<ValidationRow> ownSpanRows(const FormReading& reading, char sep, std::string& scheme,
                                       bool& allPassed) {
    // The returns without rows leave scheme and allPassed untouched, so a span that fits no scheme
    // does not count as a failed validation.
    if (!reading.L.value || !reading.Q.value || !reading.Ms.value || !reading.Md.value) return {};
    const Ext L(*reading.L.value), Q(*reading.Q.value);
    if (!(L > Ext(0.0)) || !(Q > Ext(0.0))) return {};
    const Ext QLL = Q * L * L;
    const Ext tolerance = endMomentTolerance(reading);
    auto endMoment = [&](int over) { return over == 0 ? Ext(0.0) : QLL / Ext(over); };
    // The first scheme that fits both moments is taken. With L = 6, Q = 10, Ms = 0 and Md = 45,
    // and a tolerance small beside these, the first row fails on Md, the second on Ms, and the
    // third fits with Md = 360/8.
    for (const OwnScheme& s : ownSchemes) {
        const Ext Ms = endMoment(s.MsOver), Md = endMoment(s.MdOver);
        if (magnitude(Ext(*reading.Ms.value) - Ms) > tolerance ||
            magnitude(Ext(*reading.Md.value) - Md) > tolerance)
            continue;
        const Ext Ts = Ext(s.TsTimes) * Q * L / Ext(8.0);
        // The scheme's own Ms and Ts go in, not the typed ones: an end moment typed with a few
        // decimals would miss the closed form by far more than the 1e-9 allowed below. ML then
        // follows from these inputs and is compared with −Md.
        const ExactResults ex = exactResults(BeamInputs{L.store(), Q.store(), Ms.store(), Ts.store()});
        const std::string name = std::string("Campata di progetto come ") + s.name +
                                 " (L = " + textOf(L, sep) + " m, Q = " + textOf(Q, sep) + " kN/m)";
        const ClosedForm forms[] = {
            {"Momento massimo in campata", s.maxForm, Ext(s.maxTimes) * QLL / Ext(s.maxOver),
             ex.sagging ? ex.sagging->M : Ext(0.0)},
            {"Ascissa del massimo", s.xForm, Ext(s.xTimes) * L / Ext(8.0),
             ex.sagging ? ex.sagging->x : Ext(-1.0)},
            {"Momento all'estremo sinistro",
             s.MsOver == 0   ? "0"
             : s.MsOver == 8 ? "\u2212Q\u00b7L\u00b2/8"
                             : "\u2212Q\u00b7L\u00b2/12",
             -Ms, ex.M0},
            {"Momento all'estremo destro",
             s.MdOver == 0   ? "0"
             : s.MdOver == 8 ? "\u2212Q\u00b7L\u00b2/8"
                             : "\u2212Q\u00b7L\u00b2/12",
             -Md, ex.ML},
        };
        std::vector<ValidationRow> rows;
        for (const ClosedForm& f : forms) {
            // The same margin as in validationRows(), so both groups of rows are held to one
            // standard.
            const Ext allowed = Ext(1e-9) * (Ext(1.0) + magnitude(f.expected));
            const bool passed = magnitude(f.computed - f.expected) <= allowed;
            allPassed = allPassed && passed;
            rows.push_back(
                {name, f.quantity, f.formula, textOf(f.expected, sep), textOf(f.computed, sep), passed});
        }
        // Set only on a match. An empty name is what buildReport() and judgementText() read as no
        // scheme.
        scheme = s.name;
        return rows;
    }
    return {};
}

// A typed text quoted in a sentence: at most `characters` characters of it,
// so that a pasted megabyte does not become the paragraph.
std::string quoted(const std::string& text, std::size_t characters = 200) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the count
        // is of characters, not bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut falls on the first byte of the character after the limit, so no character is
        // split. With a limit of 2, "èab" becomes "èa…", while a text of exactly the limit comes
        // back whole.
        if (count++ == characters) return text.substr(0, i) + "\u2026";
    }
    return text;
}

// Where the end actions come from, as the identification names them: the
// typed origin, and Ts and Td worked out by the tool.
std::string endActionsOrigin(const std::string& typed, bool shearsOwn) {
    // An empty origin stays empty here, and each caller writes its own words for it. Once the
    // shears are worked out the result is no longer empty, and a missing origin is named inside
    // it.
    if (!shearsOwn) return typed;
    return "Ms e Md: " + (typed.empty() ? std::string("non indicata") : typed) +
           "; Ts e Td: " + workedOutOrigin;
}

// The documents the report answers to and the clauses its checks and
// factors come from.
std::vector<InfoRow> codeReferences(const EnvelopeChapter& envelope) {
    std::vector<InfoRow> rows = {
        {"NTC 2018 \u00a710.2",
         "D.M. 17 gennaio 2018, Aggiornamento delle \u00abNorme tecniche per le costruzioni\u00bb: analisi e "
         "verifiche svolte con l'ausilio di codici di calcolo, a cui risponde il contenuto di questa "
         "relazione."},
        {"Circolare 2019 \u00a7C10.2",
         "Circolare 21 gennaio 2019, n. 7 C.S.LL.PP., istruzioni per l'applicazione delle NTC 2018: "
         "affidabilit\u00e0 del codice, casi di validazione (allegato A) e giudizio motivato di "
         "accettabilit\u00e0 dei risultati."},
        {"NTC 2018 \u00a72.5.3, \u00a72.5.2, \u00a72.6.1",
         "Combinazioni delle azioni (\u00a72.5.3), coefficienti di combinazione \u03c8 (Tab. 2.5.I) e "
         "coefficienti parziali \u03b3 (Tab. 2.6.I): la combinazione a cui appartengono Q e le azioni di "
         "estremit\u00e0, e le combinazioni che il programma scrive dai casi di carico."},
    };
    // The deflection clause is cited only when the envelope has a group with that title. The
    // envelope must therefore be filled before this call; without combinations it has no groups
    // and the row is left out.
    bool deflection = false;
    for (const ValueGroup& group : envelope.groups)
        deflection = deflection || group.title == envelopeGroups[2];
    if (deflection)
        rows.push_back({"Circolare 2019 \u00a7C4.1.2.2.2",
                        "Verifiche di deformabilit\u00e0: i limiti L/250 e L/500 della freccia nella "
                        "combinazione quasi permanente."});
    rows.push_back(
        {"Tolleranze dei controlli",
         "Non vengono dalla norma: sono quanto l'arrotondamento dei dati digitati pu\u00f2 spiegare, "
         "pi\u00f9 lo 0,1 % della scala della campata (paragrafo 7)."});
    return rows;
}

// Holds references to the caller's objects, so it must not outlive them; buildReport() makes one
// for the length of a single call.
struct JudgementFindings {
    const std::vector<CheckLine>& lines;
    bool validated;
    const std::string& ownScheme;
    const EnvelopeChapter& envelope;
    const std::string& origin;
};

// The pointer leads into line.terms and holds as long as the line is unchanged; null means the
// line has no term of that name.
const CheckTerm* termNamed(const CheckLine& line, const char* name) {
    for (const CheckTerm& term : line.terms)
        if (term.name == name) return &term;
    return nullptr;
}

// The judgement of this case: the validation, each equilibrium check with
// its margin or why it was not made, the envelope's verdict, what the report
// does not cover, and the conclusion that follows.
std::string judgementText(const JudgementFindings& f) {
    std::string text = f.validated ? "Il programma riproduce i casi di validazione dell'allegato A"
                                   : "Il programma NON riproduce tutti i casi di validazione dell'allegato A";
    text += f.ownScheme.empty() ? std::string(
                                      " (la campata di progetto non corrisponde a uno schema con "
                                      "soluzione in forma chiusa)")
                                : ", compresa la campata di progetto come " + f.ownScheme;
    text += ". Controlli di equilibrio delle azioni di estremit\u00e0: ";
    // These flags gather what the loop finds, and the conclusion at the end is chosen from them.
    bool failed = false, unchecked = false, first = true;
    std::string failedCaptions;
    for (const CheckLine& line : f.lines) {
        // Lines of the other groups are left out of this text and of its conclusion, though one
        // beyond tolerance still sets report.checksFailed.
        if (groupOf(line.kind) != CheckGroup::equilibrium) continue;
        text += first ? "" : "; ";
        first = false;
        // A check that was not made is neither passed nor failed: it is listed with its reason and
        // makes the conclusion conditional.
        if (line.verdict == Verdict::notChecked) {
            unchecked = true;
            text += line.caption + " non eseguito (" + quoted(line.note) + ")";
            continue;
        }
        // The terms are found by their Italian names, so renaming one where the checks are written
        // would drop the margin from this sentence without an error.
        const CheckTerm* difference = termNamed(line, "differenza");
        const CheckTerm* tolerance = termNamed(line, "tolleranza");
        text += line.caption;
        if (difference && tolerance)
            text += ", differenza " + difference->value + " " + difference->unit + " su una tolleranza di " +
                    tolerance->value + " " + tolerance->unit;
        text += std::string(" (") + verdictText(line.verdict) + ")";
        if (line.verdict == Verdict::beyondTolerance) {
            failed = true;
            failedCaptions += (failedCaptions.empty() ? "" : "; ") + line.caption;
        }
    }
    text += ".";
    // An empty title means that no combinations were given, since envelopeChapter() is what sets
    // it.
    if (!f.envelope.title.empty()) text += " Inviluppo delle combinazioni, " + f.envelope.verdict + ".";
    bool deflection = false;
    for (const ValueGroup& group : f.envelope.groups)
        deflection = deflection || group.title == envelopeGroups[2];
    text += std::string(" Non sono oggetto di questa relazione le verifiche di resistenza delle sezioni") +
            (deflection ? "" : ", le deformazioni") +
            " e l'analisi da cui provengono le azioni di estremit\u00e0 (" +
            (f.origin.empty() ? std::string("non indicata") : quoted(f.origin)) + ").";
    // One conclusion is written, the gravest that applies: a failed validation, then end actions
    // out of balance, then a check not made, then an envelope with failed rows, and acceptance
    // last. A case with one check failed and another not made gets the sentence for the failure.
    if (!f.validated) {
        text += " I risultati NON sono accettabili: il codice va verificato prima di qualsiasi uso.";
    } else if (failed) {
        text +=
            " I risultati di questa campata NON sono accettabili cos\u00ec come sono: le azioni di "
            "estremit\u00e0 digitate non sono in equilibrio con il carico oltre quanto l'arrotondamento "
            "dei dati pu\u00f2 spiegare (" +
            failedCaptions + "); vanno ricontrollate nell'analisi da cui provengono.";
    } else if (unchecked) {
        text +=
            " Poich\u00e9 l'equilibrio delle azioni di estremit\u00e0 non \u00e8 verificato, i risultati "
            "sono accettabili solo se il progettista ne ha accertato la coerenza con l'analisi da cui "
            "provengono.";
    } else if (!f.envelope.title.empty() && f.envelope.failed) {
        text +=
            " I risultati della campata sono in equilibrio, ma l'inviluppo contiene combinazioni fuori "
            "tolleranza: va usato solo dopo averle ricontrollate.";
    } else {
        text +=
            " I risultati sono pertanto giudicati accettabili per la campata descritta, nei limiti delle "
            "ipotesi del paragrafo 2: la loro validit\u00e0 resta legata a quella delle azioni di "
            "estremit\u00e0, di cui il progettista \u00e8 responsabile.";
    }
    return text;
}

// The envelope's chapter: the same texts as the batch command prints, and
// the diagram of both M curves with the extremes and the zeros marked.
EnvelopeChapter envelopeChapter(const std::string& L, const CombinationTable& table, char sep) {
    const Envelope env = computeEnvelope(L, table, sep);
    EnvelopeChapter chapter;
    chapter.title = envelopeTexts::title;
    chapter.heading = envelopeHeading(env, sep);
    chapter.linearity = envelopeTexts::linearity;
    // Table rows and envelope rows are paired by position; the test on the size keeps a shorter
    // envelope from being read past its end, and such a row is shown as not failed.
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        const CombinationRow& row = table.rows[k];
        chapter.rows.push_back({visibleText(row.name), rowKindText(row.kind), shownText(row.Q),
                                shownText(row.Ms), shownText(row.Md), shownText(row.Ts), shownText(row.Td),
                                k < env.rows.size() && env.rows[k].failed});
    }
    chapter.failed = !env.failedRows.empty();
    chapter.verdict = envelopeVerdict(env);
    for (const EnvelopeItem& item : envelopeSummary(env, sep, Minus::sign)) {
        // A new group opens when the title differs from the last one, so items of one group must
        // come one after another; a title that came back later would open a second group.
        if (chapter.groups.empty() || chapter.groups.back().title != item.group)
            chapter.groups.push_back({item.group, {}});
        chapter.groups.back().lines.push_back(itemText(item));
    }

    // Every k-th sample and the last, as few as the report's other curve.
    const auto count = static_cast<std::size_t>(env.sampleCount);
    // Rounded up, so that the count divided by the stride stays within the limit. With a limit of
    // 1000, 2500 samples would give a stride of 3 and 834 points.
    const std::size_t stride = count > maxDrawnPoints ? (count + maxDrawnPoints - 1) / maxDrawnPoints : 1;
    // The upper curves go into the diagrams and the lower ones into lists of their own, which is
    // why the bounds below are fitted with both.
    for (const EnvelopeSample& s : envelopeSamplesEvery(env, static_cast<std::int64_t>(stride))) {
        chapter.moment.curve.push_back({s.x, s.Mmax});
        chapter.momentMin.push_back({s.x, s.Mmin});
        chapter.shear.curve.push_back({s.x, s.Vmax});
        chapter.shearMin.push_back({s.x, s.Vmin});
    }
    // A governing value carries the index of its row in env.rows, from which the combination's
    // name is taken.
    auto rowName = [&env](std::int32_t r) { return visibleText(env.rows[static_cast<std::size_t>(r)].name); };
    auto extreme = [&](const char* name, const std::optional<GoverningValue>& g) {
        // An envelope without a positive or a negative extreme gets no mark for it.
        if (!g) return;
        chapter.moment.marks.push_back(
            {Point{g->x.store(), g->value.store()}, std::string(name) + " = " + textOf(g->value, sep) + " " +
                                                        kiloNewtonMetres + " a x = " + textOf(g->x, sep) +
                                                        " m (" + rowName(g->row) + ")"});
    };
    extreme("Mmax", env.sagging);
    extreme("Mmin", env.hogging);
    for (Ext z : env.maxZeros)
        chapter.moment.marks.push_back({Point{z.store(), 0.0}, std::string(envelopeTexts::curveMmax) +
                                                                   " = 0 a x = " + textOf(z, sep) + " m"});
    for (Ext z : env.minZeros)
        chapter.moment.marks.push_back({Point{z.store(), 0.0}, std::string(envelopeTexts::curveMmin) +
                                                                   " = 0 a x = " + textOf(z, sep) + " m"});
    // Called after the marks are added, since they count towards the bounds.
    fitBounds(chapter.moment, chapter.momentMin);

    // Each row's V is straight, so the envelope's extremes lie at the span's
    // ends; on a tie the left end.
    const SectionValues start = envelopeAt(env, Ext(0.0)), end = envelopeAt(env, Ext(env.L));
    auto shearMark = [&](const std::string& name, const GoverningValue& g, bool withRow) {
        chapter.shear.marks.push_back({Point{g.x.store(), g.value.store()},
                                       name + " = " + textOf(g.value, sep) + " " + kiloNewtons +
                                           " a x = " + textOf(g.x, sep) + " m" +
                                           (withRow ? " (" + rowName(g.row) + ")" : std::string())});
    };
    // The strict comparison gives the left end on a tie, and taking the whole value keeps its
    // abscissa and row together with it.
    shearMark("Vmax", end.Vmax.value > start.Vmax.value ? end.Vmax : start.Vmax, true);
    shearMark("Vmin", end.Vmin.value < start.Vmin.value ? end.Vmin : start.Vmin, true);
    // At the faces the table gives and at d from them, the curve that
    // designs the section: the larger V in magnitude, the largest on a tie.
    // Its row is in the values above; the diagram's ends are crowded.
    auto section = [&](const std::string& where, const SectionValues& s) {
        // Vmin = -40 against Vmax = 35 marks the Vmin curve; -40 against 40 marks Vmax, because
        // the comparison is strict.
        const bool smallest = magnitude(s.Vmin.value) > magnitude(s.Vmax.value);
        shearMark(std::string(smallest ? envelopeTexts::curveVmin : envelopeTexts::curveVmax) + " " + where,
                  smallest ? s.Vmin : s.Vmax, false);
    };
    // A face is marked only where the support has a width, and the section at d only where the
    // envelope has one; the optional must be tested before it is read.
    if (env.left.width > Ext(0.0)) section("alla faccia sinistra", env.left.face);
    if (env.left.atD) section("a d dalla faccia sinistra", *env.left.atD);
    if (env.right.width > Ext(0.0)) section("alla faccia destra", env.right.face);
    if (env.right.atD) section("a d dalla faccia destra", *env.right.atD);
    fitBounds(chapter.shear, chapter.shearMin);
    return chapter;
}

}  // namespace

// The comparison is exact, capitals included. A text that is not one of the three comes back
// unchanged, and reportUnit() relies on that to notice a caption it has no form for.
std::string engineeringUnit(std::string_view unit) {
    if (unit == "metri") return metres;
    if (unit == "KN*m") return kiloNewtonMetres;
    if (unit == "KN") return kiloNewtons;
    return std::string(unit);
}

std::string shellQuoted(const std::string& text) {
    // An empty text is not plain: written without quotes it would vanish from the command and the
    // operands after it would shift by one place. Any character outside this list, a space or a
    // semicolon for example, puts the whole text in quotes.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',' ||
               c == '.' || c == '-' || c == '+' || c == '_' || c == '/' || c == ':' || c == '=' || c == '@' ||
               c == '%';
    });
    if (plain) return text;
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // written and the quoting opened again: l'asse becomes 'l'\''asse'.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// Writes the command line that repeats this calculation from the same typed texts. With a comma as
// separator, L = 6, Q = 10, Ms = 0, Ts = 30, Md = 0 and Td = 30, all typed, it gives:
// menutrave-calc --sep , --md 0 --td 30 --controlli -- 6 10 0 30.
std::string reproducingCommand(const ReportRequest& r) {
    const TypedTexts& t = r.texts;
    std::string command = "menutrave-calc --sep " + shellQuoted(std::string(1, r.separator));
    // Worked-out shears are worked out again, with their own tolerance.
    if (shearsWorkedOut(t, r.separator, r.shears)) {
        // Ts and Td are left out here, so three operands follow instead of four. The -- before
        // them ends the options, by the usual convention, so that a negative value is not taken
        // for one.
        command += " --da-equilibrio --md " + shellQuoted(t.Md.value_or("")) + " --controlli --";
        for (const auto& operand : {t.L, t.Q, t.Ms}) command += " " + shellQuoted(operand.value_or(""));
        return command;
    }
    // An option is left out when its field is absent, but a field that is present and empty is
    // written as ''.
    if (t.Md) command += " --md " + shellQuoted(*t.Md);
    if (t.Td) command += " --td " + shellQuoted(*t.Td);
    command += " --controlli --";
    // Operands are told apart by position, so an absent one is still written, as ''.
    for (const auto& operand : {t.L, t.Q, t.Ms, t.Ts}) command += " " + shellQuoted(operand.value_or(""));
    return command;
}

// Works out from the span how many samples will come, n + 2 for n intervals, and from that how
// many go into one run. For n = 600 that is 602 samples. The count is widened to 64 bits before
// the addition, so a very large n cannot overflow, and a negative total becomes 0.
ReportCurve::ReportCurve(const BeamInputs& inputs) {
    const std::int64_t last = std::int64_t{intervalCount(inputs.L)} + 1;
    const std::size_t total = last < 0 ? 0 : static_cast<std::size_t>(last + 1);
    // A run leaves at most four points, hence a quarter of the limit as the number of runs, with
    // the run's length rounded up. With a limit of 1000, 10002 samples would make runs of 41, so
    // 244 runs and at most 976 points.
    if (total > maxDrawnPoints) run_ = (total + maxDrawnPoints / 4 - 1) / (maxDrawnPoints / 4);
}

// Takes the samples in the order of their abscissas and keeps each one, or the outline of each run
// when there are too many. Keeping a run's lowest and highest points means that thinning does not
// flatten a peak. The count in seen_ covers each sample, drawn or not, and buildReport() compares
// it with the calculation's own.
void ReportCurve::observe(const MomentSample& s) {
    ++seen_;
    const Point p{s.x, s.M};
    if (run_ <= 1) {
        points_.push_back(p);
        return;
    }
    // The first sample of a run replaces what the previous run left in these fields.
    if (count_ == 0) first_ = low_ = high_ = p;
    // The comparisons are strict, so among equal values the earliest sample is kept.
    if (p.y < low_.y) low_ = p;
    if (p.y > high_.y) high_ = p;
    last_ = p;
    if (++count_ == run_) {
        flush(points_);
        count_ = 0;
    }
}

std::vector<Point> ReportCurve::points() const {
    std::vector<Point> out = points_;
    // A last run that is not full is added to the copy and not to points_, so the call changes
    // nothing and can be repeated.
    if (count_ > 0) flush(out);
    return out;
}

// Writes one run as up to four points in order of x: first, the two extremes and last. It reads
// the run's fields without clearing them, and observe() starts the next run by setting count_ to
// 0.
void ReportCurve::flush(std::vector<Point>& out) const {
    Point inner[2] = {low_, high_};
    // The highest point may come before the lowest, and the curve must go from left to right.
    if (inner[1].x < inner[0].x) std::swap(inner[0], inner[1]);
    out.push_back(first_);
    for (const Point& p : inner) {
        // Drops an extreme that is also the first or last point, or the same as the other extreme.
        // A run that only rises has its lowest point first and its highest last, and so leaves two
        // points.
        if (p.x > out.back().x && p.x < last_.x) out.push_back(p);
    }
    // A run of a single sample has already been written as its first point.
    if (last_.x > first_.x) out.push_back(last_);
}

Report buildReport(const ReportRequest& r) {
    // The fields are read once, and the same reading serves the curve, the calculation and the
    // report, so the three cannot disagree on an input.
    const FormReading reading = readFields(r.texts, r.separator, r.shears);
    // The curve first: the count sizes its thinning, and the calculation
    // fails on it as the command does.
    ReportCurve curve(reading.beamInputs());
    const Results results = calculateResults(reading, r.separator, &curve);
    return buildReport(r, reading, results, curve);
}

// Fills the report from a calculation already made. The results and the curve must come from the
// same reading and the same run, because nothing is sampled again here for the moment diagram.
Report buildReport(const ReportRequest& r, const FormReading& reading, const Results& results,
                   const ReportCurve& curve) {
    const std::size_t total = static_cast<std::size_t>(results.sampled.sampleCount);
    // A curve that watched another calculation, or none, would put a wrong diagram beside right
    // numbers. The number of samples is what is compared, so two runs with equal counts are not
    // told apart.
    if (curve.seenCount() != total) throw std::logic_error("the report's curve did not see this calculation");
    const char sep = r.separator;
    const BeamInputs& in = results.inputs;
    const ShownLabels& shown = results.labels;
    Report report;
    report.moment.curve = curve.points();

    report.program = code::name;
    report.version = versionText;
    report.commit = commitText;
    report.date = r.date;
    report.separator = sep;

    // Whether the tool worked out Ts and Td changes the origin, the analysis text, the input rows,
    // their note and the tolerance rule, so it is decided once for all of them.
    const bool shearsOwn = shearsWorkedOut(r.texts, sep, r.shears);
    const std::string origin = endActionsOrigin(r.project.origine, shearsOwn);
    for (const project::Field& field : project::fields) {
        if (field.place != project::Place::head) continue;
        // The field's text is a pointer to a member of the project data. The origin is swapped for
        // the version that also names the worked-out shears, and the other fields are read as they
        // are.
        const std::string& text = field.text == &ProjectData::origine ? origin : r.project.*(field.text);
        report.identification.push_back({field.caption, text.empty() ? missing : text});
    }
    report.identification.push_back({"Data della relazione", r.date});
    report.signature = {
        {"Luogo e data", (r.project.luogo.empty() ? std::string() : r.project.luogo + ", ") + r.date},
        {"Il progettista", r.project.progettista},
        {"Ruolo", r.project.ruolo},
        {"Firma", {}},
    };
    report.code = {
        {"Programma", std::string(code::name) + " \u2014 momento flettente e taglio in una campata di trave"},
        {"Versione", versionText},
        {"Revisione del codice", commitText},
        {"Licenza", code::licence},
    };

    // The same lines serve the verdict here and the judgement at the end, so both speak of one set
    // of checks.
    const std::vector<CheckLine> lines = runChecks(reading, sep, shown, Minus::sign);
    report.checksFailed = anyCheckFailed(lines);
    bool equilibriumChecked = false;
    std::string failedCaptions;
    for (const CheckLine& line : lines) {
        // One of these two checks being made is enough for the verdict not to read as not carried
        // out. judgementText() is stricter: any equilibrium check not made leads it to a
        // conditional conclusion, unless a graver one applies.
        if ((line.kind == CheckKind::verticalEquilibrium || line.kind == CheckKind::endMoment) &&
            line.verdict != Verdict::notChecked)
            equilibriumChecked = true;
        if (line.verdict == Verdict::beyondTolerance)
            failedCaptions += (failedCaptions.empty() ? "" : "; ") + line.caption;
    }
    report.verdictTitle = "Esito dei controlli";
    // A failure is looked at first, so it is reported even when the equilibrium checks were not
    // made.
    if (report.checksFailed) {
        report.verdict = "NON SUPERATI \u2014 fuori tolleranza: " + failedCaptions +
                         ". Le azioni di estremit\u00e0 digitate non sono coerenti con il carico: vanno "
                         "ricontrollate prima di usare i risultati (paragrafo 7).";
    } else if (!equilibriumChecked) {
        report.verdict =
            "NON ESEGUITI \u2014 l'equilibrio delle azioni di estremit\u00e0 non \u00e8 stato "
            "verificato perch\u00e9 Md o Td non sono indicati o non si leggono (paragrafo 7).";
    } else {
        report.verdict = "SUPERATI \u2014 tutti i controlli eseguiti sono entro la tolleranza (paragrafo 7).";
    }

    report.analysis = {
        std::string(
            "Analisi lineare elastica di una sola campata di trave, considerata isolata dalla struttura, "
            "soggetta a un carico uniformemente distribuito Q su tutta la luce L e alle azioni di ") +
            (shearsOwn
                 ? "estremit\u00e0 Ms e Md, che provengono da un'altra analisi (per esempio quella della "
                   "trave continua a cui la campata appartiene) e sono assunte come dati, e ai tagli Ts e "
                   "Td che il programma ne ricava con l'equilibrio della campata."
                 : "estremit\u00e0 Ms, Ts, Md e Td, che provengono da un'altra analisi (per esempio quella "
                   "della trave continua a cui la campata appartiene) e sono assunte come dati.") +
            (r.project.origine.empty() ? std::string(" L'analisi da cui provengono non \u00e8 indicata.")
                                       : " Analisi da cui provengono: " + quoted(r.project.origine) + "."),
        "Ipotesi: materiale elastico lineare e piccoli spostamenti; nota l'azione all'estremo sinistro, la "
        "campata \u00e8 staticamente determinata e il momento in ogni sezione segue dall'equilibrio del "
        "tratto a sinistra della sezione, senza che intervengano la sezione o la rigidezza della trave; "
        "Md e Td servono a controllare l'equilibrio della campata.",
        "Convenzione dei segni: momento in campata positivo quando tende le fibre inferiori; Ms e Md "
        "positivi quando tendono le fibre superiori; Ts e Td positivi verso l'alto; Q positivo verso il "
        "basso (paragrafo 4).",
        "Combinazione di carico: " +
            (r.project.combinazione.empty() ? std::string("non indicata") : quoted(r.project.combinazione)) +
            "; le azioni di estremit\u00e0 devono appartenere alla stessa combinazione del carico Q.",
    };

    const std::string notGiven = "non indicato";
    const TypedTexts& t = r.texts;
    // An absent field is written as "non indicato", while one that is present but empty stays an
    // empty cell. The texts are not reformatted, apart from the minus sign.
    report.inputs = {
        {"Luce della campata", "L", shownText(t.L.value_or(notGiven)), metres},
        {"Carico uniformemente distribuito", "Q", shownText(t.Q.value_or(notGiven)), "kN/m"},
        {"Momento all'estremo sinistro", "Ms", shownText(t.Ms.value_or(notGiven)), kiloNewtonMetres},
        {"Momento all'estremo destro", "Md", shownText(t.Md.value_or(notGiven)), kiloNewtonMetres},
        {"Taglio all'estremo sinistro", "Ts", shownText(t.Ts.value_or(notGiven)), kiloNewtons},
        {"Taglio all'estremo destro", "Td", shownText(t.Td.value_or(notGiven)), kiloNewtons},
    };
    if (shearsOwn) {
        // The rows are found by their symbol, so the symbols in the list above must stay as they
        // are.
        for (InputRow& row : report.inputs)
            if (row.symbol == "Ts" || row.symbol == "Td") row.quantity += " (ricavato dall'equilibrio)";
    }
    report.inputsNote =
        std::string(shearsOwn
                        ? "L, Q, Ms e Md sono riportati come digitati; Ts e Td sono ricavati dal programma "
                          "dall'equilibrio della campata (" +
                              std::string(equilibriumFormula) + "), arrotondati alla quarta cifra decimale"
                        : "I valori sono riportati come digitati") +
        "; il separatore decimale \u00e8 \u00ab" + std::string(1, sep) + "\u00bb.";
    // Because of this convention a typed Ms of 30 appears among the results as M(0) = −30.
    report.signConvention =
        "Q positivo verso il basso. Ms e Md positivi quando tendono le fibre superiori "
        "(momenti negativi agli appoggi): Ms antiorario all'estremo sinistro, Md orario "
        "all'estremo destro. Ts e Td positivi verso l'alto. Nella campata il momento M(x) \u00e8 "
        "positivo quando tende le fibre inferiori e si disegna sotto l'asse; il taglio V(x) "
        "\u00e8 positivo verso l'alto alla sinistra della sezione.";
    // With L = 6, Q = 10, Ms = 30 and Ts = 30, M(3) = 90 − 30 − 45 = 15 and V(3) = 30 − 30 = 0,
    // the maximum of the span with both ends fixed.
    report.formula = "M(x) = Ts\u00b7x \u2212 Ms \u2212 Q\u00b7x\u00b2/2";
    report.shearFormula = "V(x) = Ts \u2212 Q\u00b7x";
    // By the rule stated here L = 6 has n = 600 intervals and 602 samples, from x = 0 to x = 6.01,
    // the last one a step past the span. The count agrees with the one ReportCurve works out, and
    // a change to the sampling must be carried into this text too.
    report.sampling =
        "Il momento \u00e8 calcolato nei punti x = i\u00b7\u0394x, con passo \u0394x = " +
        decimal("0", "01", sep) +
        " m, per i = 0, 1, \u2026, n + 1, dove n, il numero di intervalli, \u00e8 la parte intera di "
        "L/\u0394x: n + 2 campioni, l'ultimo alla fine della luce o, quando n = 100\u00b7L, un passo oltre; "
        "un campione oltre la luce \u00e8 disegnato ma non \u00e8 un risultato. Ogni operazione \u00e8 "
        "svolta in "
        "aritmetica estesa (80 bit, mantissa di 64 bit, arrotondamento al pi\u00f9 vicino) nell'ordine "
        "x\u00b7x\u00b7Q/2 e Ts\u00b7x \u2212 Ms, e il risultato \u00e8 memorizzato in doppia precisione. "
        "Il momento in campata \u00e8 il maggiore dei valori campionati nella luce (a parit\u00e0 vale il "
        "punto successivo; se nessun campione ha M \u2265 0 resta 0 e la posizione \u00e8 "
        "\u00ab\u2014\u00bb); "
        "il primo e l'ultimo nullo sono i campioni con M \u2264 0 a meno di un passo dai cambi di segno che "
        "delimitano il tratto a momento positivo, un appoggio compreso dove M vi \u00e8 nullo entro "
        "l'arrotondamento dei dati digitati, e \u00ab\u2014\u00bb dove non ce ne sono. I valori esatti del "
        "paragrafo 6 vengono invece dalle formule chiuse, "
        "in aritmetica estesa. I valori sono scritti con al pi\u00f9 quattro decimali.";

    // The exact results first: what an engineer designs with.
    const ExactResults& ex = results.exact;
    auto number = [sep](Ext v) { return textOf(v, sep); };
    // Three outcomes: a value with its position, a note in words that it lies within rounding,
    // which takes no unit, or a dash where there is no such extreme.
    auto extreme = [&](const char* quantity, const std::optional<ExactMoment>& m, bool rounding) {
        if (m) report.exact.push_back({quantity, number(m->x), number(m->M), kiloNewtonMetres});
        else if (rounding) report.exact.push_back({quantity, missing, withinRounding, {}});
        else report.exact.push_back({quantity, missing, missing, kiloNewtonMetres});
    };
    extreme("Massimo momento positivo (fibre inferiori tese)", ex.sagging, ex.saggingWithinRounding);
    extreme("Massimo momento negativo (fibre superiori tese)", ex.hogging, ex.hoggingWithinRounding);
    // The absence of zeros is said in a row of its own, so that it is not taken for something left
    // out.
    if (ex.zeroCount == 0)
        report.exact.push_back(
            {"Momento nullo: nessun punto nella campata", missing, missing, kiloNewtonMetres});
    for (int k = 0; k < ex.zeroCount; ++k)
        report.exact.push_back({"Momento nullo", number(ex.zeros[k]), "0", kiloNewtonMetres});
    // A negative span counts as one of no length, for the rows here and the marks below.
    const Ext spanEnd(std::max(in.L, 0.0));
    report.exact.push_back({"Momento all'estremo sinistro M(0)", "0", number(ex.M0), kiloNewtonMetres});
    report.exact.push_back(
        {"Momento all'estremo destro M(L)", number(spanEnd), number(ex.ML), kiloNewtonMetres});
    report.exact.push_back({"Taglio all'estremo sinistro V(0)", "0", number(ex.V0), kiloNewtons});
    report.exact.push_back({"Taglio all'estremo destro V(L)", number(spanEnd), number(ex.VL), kiloNewtons});

    report.labelsTitle = "Valori mostrati dalla finestra (campionati ogni " + decimal("0", "01", sep) + " m)";
    // The window's own list of results gives the order and the captions; each entry points to its
    // member of the shown labels, and an entry without a unit gets an empty one.
    for (const form::Result& label : form::results)
        report.results.push_back({label.caption, shownText(shown.*label.text), reportUnit(label.unit)});

    report.checks = checkRows(reading, sep, shown);
    report.tolerance = toleranceRule(sep, shearsOwn);

    bool validated = false;
    // Must come before ownSpanRows(): this call sets validated to true when its cases pass, and
    // the next can only lower it.
    report.validation = validationRows(sep, validated);
    // Also fills validationOwnScheme through the reference, so the note below, which depends on
    // that name, has to be written after it.
    for (ValidationRow& row : ownSpanRows(reading, sep, report.validationOwnScheme, validated))
        report.validation.push_back(std::move(row));
    report.validationIntro =
        "Casi di cui \u00e8 nota la soluzione in forma chiusa (L = 6 m, Q = 10 kN/m), calcolati dal "
        "programma al momento della stampa di questa relazione con lo stesso codice che ha dato i "
        "risultati: le azioni di estremit\u00e0 sono quelle dello schema, scritte come un utente le "
        "digiterebbe. Un valore \u00e8 conforme quando coincide con la forma chiusa a meno di un "
        "miliardesimo.";
    report.validationOwnNote =
        report.validationOwnScheme.empty()
            ? "Le azioni di estremit\u00e0 digitate non corrispondono, entro la tolleranza del momento "
              "all'estremo destro, a nessuno schema con soluzione in forma chiusa (trave appoggiata, "
              "incastrata agli estremi, appoggiata a un estremo e incastrata all'altro): la campata di "
              "progetto non ha un caso di confronto."
            : "Le azioni di estremit\u00e0 digitate corrispondono, entro la tolleranza del momento "
              "all'estremo destro, allo schema di " +
                  report.validationOwnScheme +
                  ": gli ultimi casi sono la campata di progetto, con la sua luce e il suo carico e le "
                  "azioni di estremit\u00e0 esatte di quello schema.";

    // The first number is the calculation's samples and the second the points left after thinning;
    // they are equal when the curve was short enough to be kept whole.
    report.sampleCount = total;
    report.drawnCount = report.moment.curve.size();

    // The diagram's marks: the exact extremes inside the span, the zeros, and
    // both ends, an end that is an extreme saying so.
    const Ext zeroM(0.0);
    auto moment = [&](const char* name, Ext x, Ext M, const std::string& extra) {
        report.moment.marks.push_back({Point{x.store(), M.store()}, std::string(name) + " = " + number(M) +
                                                                        " " + kiloNewtonMetres + extra});
    };
    // Strictly inside the span. An extreme at an end gets no mark of its own, because the mark of
    // that end carries it as a note.
    auto interior = [&](const std::optional<ExactMoment>& m) { return m && m->x > zeroM && m->x < spanEnd; };
    // In a span with both ends fixed the lowest moment lies at an end, so the mark of the end that
    // holds it reads "(minimo)" and no separate Mmin is drawn over it.
    auto endNote = [&](Ext x) {
        std::string note;
        if (ex.sagging && !interior(ex.sagging) && ex.sagging->x == x) note = " (massimo)";
        if (ex.hogging && !interior(ex.hogging) && ex.hogging->x == x) note = " (minimo)";
        return note;
    };
    if (interior(ex.sagging))
        moment("Mmax", ex.sagging->x, ex.sagging->M, " a x = " + number(ex.sagging->x) + " m");
    if (interior(ex.hogging))
        moment("Mmin", ex.hogging->x, ex.hogging->M, " a x = " + number(ex.hogging->x) + " m");
    for (int k = 0; k < ex.zeroCount; ++k) {
        // A zero at an end is skipped, since M(0) or M(L) already marks that point.
        if (ex.zeros[k] > zeroM && ex.zeros[k] < spanEnd)
            report.moment.marks.push_back(
                {Point{ex.zeros[k].store(), 0.0}, "M = 0 a x = " + number(ex.zeros[k]) + " m"});
    }
    // Without samples there is no curve, so the ends are not marked either.
    if (total > 0) {
        moment("M(0)", zeroM, ex.M0, endNote(zeroM));
        moment("M(L)", spanEnd, ex.ML, endNote(spanEnd));
    }
    fitBounds(report.moment);

    // The shear is straight: its ends, and its zero where it lies inside.
    const double span = std::max(in.L, 0.0);
    // Two points are enough for a straight line, so the shear needs no sampling or thinning.
    report.shear.curve = {Point{0, storedShearAt(in, 0)}, Point{span, storedShearAt(in, span)}};
    report.shear.marks.push_back(
        {report.shear.curve.front(), "V(0) = " + textOf(Ext(report.shear.curve.front().y), sep) + " kN"});
    report.shear.marks.push_back(
        {report.shear.curve.back(), "V(L) = " + textOf(Ext(report.shear.curve.back().y), sep) + " kN"});
    // Without a load V is constant and has no single zero, and the division would have no meaning.
    // Otherwise V = Ts − Q·x is zero at Ts/Q, for example 30/10 = 3, and is marked only strictly
    // inside the span, as the ends have their own marks.
    if (in.Q != 0) {
        const double x0 = (Ext(in.Ts) / Ext(in.Q)).store();
        if (x0 > 0 && x0 < span)
            report.shear.marks.push_back({Point{x0, 0}, "V = 0 a x = " + textOf(Ext(x0), sep) + " m"});
    }
    fitBounds(report.shear);

    // Eleven sections, from one end to the other in tenths of the span: 0, 0.6, 1.2 and so on to 6
    // for L = 6. The product is taken before the division, so the last section falls on L itself
    // and not on a sum of rounded steps.
    for (std::int32_t k = 0; k <= 10; ++k) {
        const double x = ((Ext(in.L) * Ext(k)) / Ext(10)).store();
        report.table.push_back({textOf(Ext(x), sep), textOf(Ext(storedMomentAt(in, x)), sep),
                                textOf(Ext(storedShearAt(in, x)), sep)});
    }

    report.command = reproducingCommand(r);
    // Without combinations the envelope stays as constructed, with an empty title, which
    // judgementText() takes as no envelope.
    if (!r.combinations.rows.empty())
        report.envelope = envelopeChapter(t.L.value_or(std::string()), r.combinations, sep);
    // After the envelope, whose groups decide whether the deflection clause is cited.
    report.references = codeReferences(report.envelope);
    // Last of all, because it draws its conclusion from the check lines, the validation, the
    // scheme's name and the envelope as they stand now; a later change to any of them would not
    // reach the text.
    report.judgement = judgementText(
        JudgementFindings{lines, validated, report.validationOwnScheme, report.envelope, origin});
    return report;
}

}  // namespace menutrave::report
