#include "report/report.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "calc/currency.h"
#include "calc/exact.h"
#include "calc/extended.h"
#include "calc/moment.h"
#include "command/calculate.h"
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
    const std::string_view unit = windowUnit;
    if (unit == "metri") return metres;
    if (unit == "KN*m") return kiloNewtonMetres;
    if (unit == "KN") return kiloNewtons;
    throw std::logic_error("no report unit for " + std::string(unit));
}

// Beyond the text forms' range a value is named, not written.
std::string textOf(Ext v, char separator) {
    if (!fitsCurrency(v)) return "fuori campo";
    return RealText(v, separator);
}

// The calculation's own order of operations at any abscissa, stored.
double storedMomentAt(const BeamInputs& in, double x) { return momentAt(in, Ext(x)).store(); }
double storedShearAt(const BeamInputs& in, double x) { return shearAt(in, Ext(x)).store(); }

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
    const TypedTexts& t = r.texts;
    std::string command = "menutrave-calc --sep " + shellQuoted(std::string(1, r.separator));
    if (t.Md) command += " --md " + shellQuoted(*t.Md);
    if (t.Td) command += " --td " + shellQuoted(*t.Td);
    command += " --controlli --";
    for (const auto& operand : {t.L, t.Q, t.Ms, t.Ts}) command += " " + shellQuoted(operand.value_or(""));
    return command;
}

ReportCurve::ReportCurve(const BeamInputs& inputs) {
    const std::int64_t last = std::int64_t{intervalCount(inputs.L)} + 1;
    const std::size_t total = last < 0 ? 0 : static_cast<std::size_t>(last + 1);
    if (total > maxDrawnPoints) run_ = (total + maxDrawnPoints / 4 - 1) / (maxDrawnPoints / 4);
}

void ReportCurve::observe(const MomentSample& s) {
    ++seen_;
    const Point p{s.x, s.M};
    if (run_ <= 1) {
        points_.push_back(p);
        return;
    }
    if (count_ == 0) first_ = low_ = high_ = p;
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
    if (count_ > 0) flush(out);
    return out;
}

void ReportCurve::flush(std::vector<Point>& out) const {
    Point inner[2] = {low_, high_};
    if (inner[1].x < inner[0].x) std::swap(inner[0], inner[1]);
    out.push_back(first_);
    for (const Point& p : inner) {
        if (p.x > out.back().x && p.x < last_.x) out.push_back(p);
    }
    if (last_.x > first_.x) out.push_back(last_);
}

Report buildReport(const ReportRequest& r) {
    const FormReading reading = readForm(r.texts, r.separator);
    // The curve first: the count sizes its thinning, and the calculation
    // fails on it as the command does.
    ReportCurve curve(reading.beamInputs());
    const Results results = calculateResults(reading, r.separator, &curve);
    return buildReport(r, reading, results, curve);
}

Report buildReport(const ReportRequest& r, const FormReading& reading, const Results& results,
                   const ReportCurve& curve) {
    const std::size_t total = static_cast<std::size_t>(results.sampled.sampleCount);
    if (curve.seenCount() != total) throw std::logic_error("the report's curve did not see this calculation");
    const char sep = r.separator;
    const BeamInputs& in = results.inputs;
    const ShownLabels& shown = results.labels;
    Report report;
    report.moment.curve = curve.points();

    report.program = "menutrave";
    report.version = versionText;
    report.commit = commitText;
    report.date = r.date;
    report.separator = sep;

    const std::string notGiven = "non indicato";
    const TypedTexts& t = r.texts;
    report.inputs = {
        {"Luce della campata", "L", t.L.value_or(notGiven), metres},
        {"Carico uniformemente distribuito", "Q", t.Q.value_or(notGiven), "kN/m"},
        {"Momento all'estremo sinistro", "Ms", t.Ms.value_or(notGiven), kiloNewtonMetres},
        {"Momento all'estremo destro", "Md", t.Md.value_or(notGiven), kiloNewtonMetres},
        {"Taglio all'estremo sinistro", "Ts", t.Ts.value_or(notGiven), kiloNewtons},
        {"Taglio all'estremo destro", "Td", t.Td.value_or(notGiven), kiloNewtons},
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

    for (const form::Result& label : form::results)
        report.results.push_back({label.caption, shown.*label.text, reportUnit(label.unit)});

    report.checks = checkRows(reading, sep, shown);

    report.sampleCount = total;
    report.drawnCount = report.moment.curve.size();
    if (total > 0) {
        report.moment.marks.push_back(
            {Point{results.sampled.xmax, results.sampled.Mmax},
             "Mmax = " + shown.Mcamptxt + " " + kiloNewtonMetres + " (x = " + shown.xmaxtxt + " m)"});
    }
    if (const auto& z = results.sampled.firstZero)
        report.moment.marks.push_back({Point{z->x, z->M}, "primo nullo x = " + shown.pntxt + " m"});
    if (const auto& z = results.sampled.lastZero)
        report.moment.marks.push_back({Point{z->x, z->M}, "ultimo nullo x = " + shown.untxt + " m"});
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
