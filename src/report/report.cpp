#include "report/report.h"

#include <algorithm>
#include <cstdint>

#include "calc/checks.h"
#include "calc/currency.h"
#include "calc/extended.h"
#include "calc/moment.h"
#include "command/memory_window.h"
#include "report/checks_rows.h"
#include "report/version.h"

namespace menutrave::report {

namespace {

// Units as an engineer writes them; the window's captions keep "KN".
constexpr const char* metres = "m";
constexpr const char* kiloNewtonMetres = "kN\u00b7m";
constexpr const char* kiloNewtons = "kN";

// Beyond the text forms' range a value is named, not written.
std::string textOf(Ext v, char separator) {
    if (!fitsCurrency(v)) return "fuori campo";
    return RealText(v, separator);
}

// The calculation's own order of operations at any abscissa, stored.
double storedMomentAt(const BeamInputs& in, double x) { return momentAt(in, Ext(x)).store(); }
double storedShearAt(const BeamInputs& in, double x) { return shearAt(in, Ext(x)).store(); }

// Keeps the shape of a long curve in few points: each run of samples is
// drawn by its first, lowest, highest and last sample, in order.
class Thinner {
public:
    Thinner(std::vector<Point>& out, std::size_t total) : out_(out) {
        if (total > maxDrawnPoints) run_ = (total + maxDrawnPoints / 4 - 1) / (maxDrawnPoints / 4);
    }
    void add(Point p) {
        if (run_ <= 1) {
            out_.push_back(p);
            return;
        }
        if (count_ == 0) first_ = low_ = high_ = p;
        if (p.y < low_.y) low_ = p;
        if (p.y > high_.y) high_ = p;
        last_ = p;
        if (++count_ == run_) flush();
    }
    void finish() {
        if (count_ > 0) flush();
    }

private:
    void flush() {
        Point inner[2] = {low_, high_};
        if (inner[1].x < inner[0].x) std::swap(inner[0], inner[1]);
        out_.push_back(first_);
        for (const Point& p : inner) {
            if (p.x > out_.back().x && p.x < last_.x) out_.push_back(p);
        }
        if (last_.x > first_.x) out_.push_back(last_);
        count_ = 0;
    }

    std::vector<Point>& out_;
    std::size_t run_ = 1;
    std::size_t count_ = 0;
    Point first_, low_, high_, last_;
};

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

std::string decimal(const char* whole, const char* fraction, char separator) {
    return std::string(whole) + separator + fraction;
}

}  // namespace

std::string shellQuoted(const std::string& text) {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',' ||
               c == '.' || c == '-' || c == '+' || c == '_' || c == '/' || c == ':' || c == '=' || c == '@' ||
               c == '%';
    });
    if (plain) return text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string reproducingCommand(const ReportRequest& r) {
    std::string command = "menutrave-calc --sep " + shellQuoted(std::string(1, r.separator));
    if (r.Md) command += " --md " + shellQuoted(*r.Md);
    if (r.Td) command += " --td " + shellQuoted(*r.Td);
    command += " --controlli --";
    for (const std::string* operand : {&r.L, &r.Q, &r.Ms, &r.Ts}) command += " " + shellQuoted(*operand);
    return command;
}

Report buildReport(const ReportRequest& r) {
    const char sep = r.separator;
    MemoryWindow window;
    calculate(TypedInputs{r.L, r.Q, r.Ms, r.Ts}, sep, window);

    BeamInputs in;
    in.L = fieldValue(r.L, sep);
    in.Q = fieldValue(r.Q, sep);
    in.Ms = fieldValue(r.Ms, sep);
    in.Ts = fieldValue(r.Ts, sep);

    Report report;
    report.program = "menutrave";
    report.version = versionText;
    report.commit = commitText;
    report.date = r.date;
    report.separator = sep;

    const std::string notGiven = "non indicato";
    report.inputs = {
        {"Luce della campata", "L", r.L, metres},
        {"Carico uniformemente distribuito", "Q", r.Q, "kN/m"},
        {"Momento all'estremo sinistro", "Ms", r.Ms, kiloNewtonMetres},
        {"Momento all'estremo destro", "Md", r.Md.value_or(notGiven), kiloNewtonMetres},
        {"Taglio all'estremo sinistro", "Ts", r.Ts, kiloNewtons},
        {"Taglio all'estremo destro", "Td", r.Td.value_or(notGiven), kiloNewtons},
    };
    report.signConvention =
        "Q positivo verso il basso. Ms e Md positivi quando tendono le fibre superiori "
        "(momenti negativi agli appoggi): Ms antiorario all'estremo sinistro, Md orario "
        "all'estremo destro. Ts e Td positivi verso l'alto. Nella campata il momento M(x) \u00e8 "
        "positivo quando tende le fibre inferiori e si disegna sotto l'asse; il taglio V(x) "
        "\u00e8 positivo verso l'alto alla sinistra della sezione.";
    report.formula = "M(x) = Ts\u00b7x \u2212 Ms \u2212 Q\u00b7x\u00b2/2";
    report.shearFormula = "V(x) = Ts \u2212 Q\u00b7x";
    report.sampling =
        "Il momento \u00e8 calcolato nei punti x = i\u00b7\u0394x, con passo \u0394x = " +
        decimal("0", "01", sep) +
        " m, per i = 0, 1, \u2026, n + 1, dove n, il numero di intervalli, \u00e8 la parte intera di "
        "L/\u0394x. Ogni operazione \u00e8 svolta in aritmetica estesa (80 bit, mantissa di 64 bit, "
        "arrotondamento al pi\u00f9 vicino) nell'ordine x\u00b7x\u00b7Q/2 e Ts\u00b7x \u2212 Ms, e il "
        "risultato \u00e8 memorizzato in doppia precisione. Il momento in campata \u00e8 il maggiore dei "
        "valori campionati (a parit\u00e0 vale il punto successivo); il primo nullo \u00e8 l'ultimo punto "
        "con M \u2264 0 prima di met\u00e0 campata; l'ultimo nullo \u00e8 un punto con M \u2264 0 oltre la "
        "met\u00e0, con momento maggiore di quello del primo nullo. I valori sono scritti con al "
        "pi\u00f9 quattro decimali.";

    report.results = {
        {"intervalli usati", window.ntxt, ""},
        {"primo nullo", window.pntxt, metres},
        {"ultimo nullo", window.untxt, metres},
        {"Momento in campata", window.Mcamptxt, kiloNewtonMetres},
        {"Posizione da inizio trave", window.xmaxtxt, metres},
    };

    report.checks = checkRows(r, ShownLabels{window.pntxt, window.untxt, window.Mcamptxt, window.xmaxtxt});

    // The samples again, for the diagram: the calculation above succeeded,
    // so the count and every sample are within range.
    const std::int32_t n = intervalCount(in.L);
    const std::int64_t last = std::int64_t{n} + 1;
    const std::size_t total = last < 0 ? 0 : static_cast<std::size_t>(last + 1);
    report.sampleCount = total;
    MomentTracker tracker;
    tracker.reset();
    std::optional<Point> firstZero, lastZero;
    {
        Thinner thinner(report.moment.curve, total);
        const SampleTerms terms(in);
        for (std::int64_t wide = 0; wide <= last; ++wide) {
            const MomentSample s = sampleAt(terms, static_cast<std::int32_t>(wide));
            const ZeroReport seen = tracker.observe(terms, s);
            if (seen == ZeroReport::firstZero) firstZero = Point{s.x, s.M};
            else if (seen == ZeroReport::lastZero) lastZero = Point{s.x, s.M};
            thinner.add(Point{s.x, s.M});
        }
        thinner.finish();
    }
    report.drawnCount = report.moment.curve.size();
    if (total > 0) {
        report.moment.marks.push_back(
            {Point{tracker.xmax, tracker.Mmax},
             "Mmax = " + window.Mcamptxt + " " + kiloNewtonMetres + " (x = " + window.xmaxtxt + " m)"});
    }
    if (firstZero) report.moment.marks.push_back({*firstZero, "primo nullo x = " + window.pntxt + " m"});
    if (lastZero) report.moment.marks.push_back({*lastZero, "ultimo nullo x = " + window.untxt + " m"});
    fitBounds(report.moment);

    // The shear is straight: its ends, and its zero where it lies inside.
    const double span = std::max(in.L, 0.0);
    report.shear.curve = {Point{0, storedShearAt(in, 0)}, Point{span, storedShearAt(in, span)}};
    report.shear.marks.push_back(
        {report.shear.curve.front(), "Ts = " + textOf(Ext(report.shear.curve.front().y), sep) + " kN"});
    report.shear.marks.push_back(
        {report.shear.curve.back(), "V(L) = " + textOf(Ext(report.shear.curve.back().y), sep) + " kN"});
    if (in.Q != 0) {
        const double x0 = (Ext(in.Ts) / Ext(in.Q)).store();
        if (x0 > 0 && x0 < span)
            report.shear.marks.push_back({Point{x0, 0}, "V = 0 a x = " + textOf(Ext(x0), sep) + " m"});
    }
    fitBounds(report.shear);

    for (std::int32_t k = 0; k <= 10; ++k) {
        const double x = ((Ext(in.L) * Ext(k)) / Ext(10)).store();
        report.table.push_back({textOf(Ext(x), sep), textOf(Ext(storedMomentAt(in, x)), sep),
                                textOf(Ext(storedShearAt(in, x)), sep)});
    }

    report.command = reproducingCommand(r);
    return report;
}

}  // namespace menutrave::report
