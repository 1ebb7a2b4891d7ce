#include "command/envelope.h"

#include <algorithm>

#include "calc/currency.h"
#include "calc/error.h"
#include "command/tolerance.h"
#include "command/units.h"

namespace menutrave {

namespace {

const Ext zero(0.0);

Ext absolute(Ext v) { return v < zero ? -v : v; }
Ext larger(Ext a, Ext b) { return a < b ? b : a; }

// A length typed beside the table: empty is 0.
double lengthOf(const std::string& text, char separator, const char* what) {
    if (text.empty()) return 0;
    double v = 0;
    try {
        v = currencyToDouble(ParseCurrency(text, separator));
    } catch (const Error& e) {
        throw Error(std::string(what) + ": " + e.message());
    }
    if (v < 0) throw Error(std::string(what) + " non pu\u00f2 essere negativa");
    return v;
}

// The index of the last sample not past the span's end (i·0,01 ≤ L as typed).
std::int64_t lastSampleInSpan(double L, std::int64_t last) {
    std::int64_t count = 0;
    if (!detail::roundIntoCurrency(Ext(L) * Ext(10000), count)) return last;
    return std::min<std::int64_t>(last, count < 0 ? -1 : count / 100);
}

SectionValues sectionAt(const std::vector<EnvelopeRow>& rows, Ext x) {
    SectionValues s;
    s.x = x;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Ext M = momentAt(rows[r].inputs, x), V = shearAt(rows[r].inputs, x);
        const auto row = static_cast<std::int32_t>(r);
        if (r == 0 || M > s.Mmax.value) s.Mmax = {x, M, row};
        if (r == 0 || M < s.Mmin.value) s.Mmin = {x, M, row};
        if (r == 0 || V > s.Vmax.value) s.Vmax = {x, V, row};
        if (r == 0 || V < s.Vmin.value) s.Vmin = {x, V, row};
    }
    return s;
}

// EI·w and EI·w' of one row.
struct DeflectionCurve {
    Ext C{0.0}, Q{0.0}, Ms{0.0}, Ts{0.0};
    explicit DeflectionCurve(const BeamInputs& in) : Q(in.Q), Ms(in.Ms), Ts(in.Ts) {
        const Ext L(in.L);
        const Ext L2 = L * L;
        const Ext L3 = L2 * L;
        const Ext L4 = L3 * L;
        Ext c = Ts * L3 / Ext(6);
        c = c - Ms * L2 / Ext(2);
        c = c - Q * L4 / Ext(24);
        C = c / L;
    }
    Ext EIw(Ext x) const {
        const Ext x2 = x * x;
        const Ext x3 = x2 * x;
        const Ext x4 = x3 * x;
        Ext v = C * x;
        v = v - Ts * x3 / Ext(6);
        v = v + Ms * x2 / Ext(2);
        return v + Q * x4 / Ext(24);
    }
    Ext EIslope(Ext x) const {
        const Ext x2 = x * x;
        Ext v = C - Ts * x2 / Ext(2);
        v = v + Ms * x;
        return v + Q * x2 * x / Ext(6);
    }
};

// The root of the slope between a and b, where its signs differ.
Ext slopeRoot(const DeflectionCurve& curve, Ext a, Ext b) {
    const bool aNegative = curve.EIslope(a) < zero;
    for (int step = 0; step < 200; ++step) {
        const Ext middle = (a + b) / Ext(2);
        if (!(middle > a) || !(middle < b)) break;
        if ((curve.EIslope(middle) < zero) == aNegative) a = middle;
        else b = middle;
    }
    return (a + b) / Ext(2);
}

// Merges abscissas that are one zero worked out from two rows.
std::vector<Ext> distinct(std::vector<Ext> xs, Ext L) {
    std::sort(xs.begin(), xs.end(), [](Ext a, Ext b) { return a < b; });
    std::vector<Ext> out;
    const Ext near = L / Ext(1000000000);
    for (Ext x : xs)
        if (out.empty() || x - out.back() > near) out.push_back(x);
    return out;
}

}  // namespace

Envelope computeEnvelope(const std::string& Ltext, const CombinationTable& table, char separator) {
    if (table.rows.empty()) throw Error(messages::noCombinationRows);
    Envelope env;
    std::vector<FormReading> readings;
    for (const CombinationRow& row : table.rows) {
        FormReading reading = rowReading(Ltext, row, separator);
        EnvelopeRow r;
        r.name = row.name;
        r.kind = row.kind;
        // L is every row's: its failure is the table's, not a row's.
        if (reading.L.failure) throw *reading.L.failure;
        for (const FieldReading* f : {&reading.Q, &reading.Ms, &reading.Ts})
            if (!f->value) throw Error("combinazione \"" + row.name + "\": " + f->problem());
        r.inputs = reading.beamInputs();
        r.exact = exactResults(r.inputs, reading);
        r.checks = runChecks(reading, separator, std::nullopt, Minus::hyphen);
        r.failed = anyCheckFailed(r.checks);
        if (r.failed) env.failedRows.push_back(static_cast<std::int32_t>(env.rows.size()));
        env.rows.push_back(std::move(r));
    }
    const double Ld = env.rows.front().inputs.L;
    if (!(Ld > 0)) throw Error(messages::spanNotPositive);
    env.L = Ld;
    const Ext L(Ld);

    // The samples of one calculation, those within the span.
    const std::int32_t n = intervalCount(Ld);
    const std::int64_t last = lastSampleInSpan(Ld, std::int64_t{n} + 1);
    std::vector<SampleTerms> terms;
    for (const EnvelopeRow& r : env.rows) terms.emplace_back(r.inputs);
    env.samples.reserve(static_cast<std::size_t>(last + 1));
    for (std::int64_t wide = 0; wide <= last; ++wide) {
        const auto i = static_cast<std::int32_t>(wide);
        EnvelopeSample s;
        s.i = i;
        for (std::size_t r = 0; r < terms.size(); ++r) {
            const MomentSample m = sampleAt(terms[r], i);
            const double V = (terms[r].Ts - terms[r].Q * Ext(m.x)).store();
            const auto row = static_cast<std::int32_t>(r);
            s.x = m.x;
            if (r == 0 || m.M > s.Mmax) s.Mmax = m.M, s.rowMmax = row;
            if (r == 0 || m.M < s.Mmin) s.Mmin = m.M, s.rowMmin = row;
            if (r == 0 || V > s.Vmax) s.Vmax = V, s.rowVmax = row;
            if (r == 0 || V < s.Vmin) s.Vmin = V, s.rowVmin = row;
        }
        env.samples.push_back(s);
    }

    // Sampled extremes (a tie goes to the later sample, as the labels') and
    // crossings.
    for (std::size_t k = 0; k < env.samples.size(); ++k) {
        const EnvelopeSample& s = env.samples[k];
        if (s.Mmax > 0 && (!env.sampledSagging || !(s.Mmax < env.sampledSagging->value)))
            env.sampledSagging = SampledExtreme{s.x, s.Mmax, s.rowMmax};
        if (s.Mmin < 0 && (!env.sampledHogging || !(s.Mmin > env.sampledHogging->value)))
            env.sampledHogging = SampledExtreme{s.x, s.Mmin, s.rowMmin};
        if (k == 0) continue;
        const EnvelopeSample& p = env.samples[k - 1];
        if ((p.Mmax > 0) != (s.Mmax > 0)) env.sampledMaxZeros.push_back(p.Mmax > 0 ? s.x : p.x);
        if ((p.Mmin < 0) != (s.Mmin < 0)) env.sampledMinZeros.push_back(p.Mmin < 0 ? s.x : p.x);
    }

    // Exact extremes and crossings.
    Ext scale(0.0);
    for (std::size_t r = 0; r < env.rows.size(); ++r) {
        const EnvelopeRow& row = env.rows[r];
        const BeamInputs& in = row.inputs;
        scale = larger(scale, larger(absolute(Ext(in.Ms)), absolute(Ext(in.Ts) * L)));
        scale = larger(scale, absolute(Ext(in.Q)) * L * L / Ext(8));
        const auto index = static_cast<std::int32_t>(r);
        if (const auto& m = row.exact.sagging) {
            if (!env.sagging || m->M > env.sagging->value ||
                (!(m->M < env.sagging->value) && m->x < env.sagging->x))
                env.sagging = GoverningValue{m->x, m->M, index};
        }
        if (const auto& m = row.exact.hogging) {
            if (!env.hogging || m->M < env.hogging->value ||
                (!(m->M > env.hogging->value) && m->x < env.hogging->x))
                env.hogging = GoverningValue{m->x, m->M, index};
        }
    }
    const Ext allowance = scale / Ext(1000000000000.0);
    std::vector<Ext> maxZeros, minZeros;
    for (const EnvelopeRow& row : env.rows) {
        for (int k = 0; k < row.exact.zeroCount; ++k) {
            const Ext z = row.exact.zeros[k];
            bool nonePositive = true, noneNegative = true;
            for (const EnvelopeRow& other : env.rows) {
                // A row's M at a support within its typed rounding is that support's zero.
                const Ext M = momentAsTyped(other.inputs, other.exact, z);
                if (M > allowance) nonePositive = false;
                if (M < -allowance) noneNegative = false;
            }
            if (nonePositive) maxZeros.push_back(z);
            if (noneNegative) minZeros.push_back(z);
        }
    }
    env.maxZeros = distinct(maxZeros, L);
    env.minZeros = distinct(minZeros, L);

    // Faces.
    const double bLeft = lengthOf(table.widthLeft, separator, "la larghezza dell'appoggio sinistro");
    const double bRight = lengthOf(table.widthRight, separator, "la larghezza dell'appoggio destro");
    if (Ext(bLeft) / Ext(2) + Ext(bRight) / Ext(2) > L)
        throw Error("le facce degli appoggi si sovrappongono: le larghezze superano la luce");
    const Ext faceLeft = Ext(bLeft) / Ext(2), faceRight = L - Ext(bRight) / Ext(2);
    env.left.width = Ext(bLeft);
    env.right.width = Ext(bRight);
    env.left.face = sectionAt(env.rows, faceLeft);
    env.right.face = sectionAt(env.rows, faceRight);
    if (!table.distanceD.empty()) {
        const Ext d(lengthOf(table.distanceD, separator, "la distanza d"));
        if (!(faceLeft + d > faceRight)) {
            env.left.atD = sectionAt(env.rows, faceLeft + d);
            env.right.atD = sectionAt(env.rows, faceRight - d);
        }
    }

    // Deflection.
    if (!table.EI.empty()) {
        const double EIvalue = lengthOf(table.EI, separator, "EI");
        if (!(EIvalue > 0)) throw Error("EI deve essere maggiore di zero");
        DeflectionResult def;
        def.EI = Ext(EIvalue);
        def.sampledMax.assign(env.samples.size(), 0.0);
        for (std::size_t r = 0; r < env.rows.size(); ++r) {
            const DeflectionCurve curve(env.rows[r].inputs);
            std::size_t best = 0;
            Ext bestW(0.0);
            for (std::size_t k = 0; k < env.samples.size(); ++k) {
                const Ext w = curve.EIw(Ext(env.samples[k].x)) / def.EI;
                const double stored = w.store();
                if (r == 0 || stored > def.sampledMax[k]) def.sampledMax[k] = stored;
                if (absolute(w) > absolute(bestW)) bestW = w, best = k;
            }
            RowDeflection d{Ext(env.samples.empty() ? 0.0 : env.samples[best].x), bestW};
            // The stationary point beside the largest sample.
            const std::size_t from = best > 0 ? best - 1 : best;
            const std::size_t to = std::min(best + 1, env.samples.size() - 1);
            for (std::size_t k = from; k < to; ++k) {
                const Ext a(env.samples[k].x), b(env.samples[k + 1].x);
                if ((curve.EIslope(a) < zero) == (curve.EIslope(b) < zero)) continue;
                const Ext x = slopeRoot(curve, a, b);
                const Ext w = curve.EIw(x) / def.EI;
                if (absolute(w) > absolute(d.w)) d = RowDeflection{x, w};
            }
            def.rows.push_back(d);
            const auto index = static_cast<std::int32_t>(r);
            if (r == 0 || d.w > def.largest.value) def.largest = GoverningValue{d.x, d.w, index};
            if (env.rows[r].kind == RowKind::quasiPermanent &&
                (!def.quasiPermanent || d.w > def.quasiPermanent->value))
                def.quasiPermanent = GoverningValue{d.x, d.w, index};
        }
        def.limit250 = L / Ext(250);
        def.limit500 = L / Ext(500);
        if (def.quasiPermanent) {
            const Ext w = absolute(def.quasiPermanent->value);
            def.within250 = !(w > def.limit250);
            def.within500 = !(w > def.limit500);
        }
        env.deflection = def;
    }
    return env;
}

EnvelopeCurves envelopeCurves(const Envelope& envelope) {
    EnvelopeCurves c;
    const std::size_t count = envelope.samples.size();
    const std::size_t stride = count / annotatedMaxSegments + 1;
    for (std::size_t k = 0; k < count; k += stride) {
        const EnvelopeSample& s = envelope.samples[k];
        c.x.push_back(s.x);
        c.Mmax.push_back(s.Mmax);
        c.Mmin.push_back(s.Mmin);
        c.Vmax.push_back(s.Vmax);
        c.Vmin.push_back(s.Vmin);
        if (k + stride >= count && k + 1 != count) k = count - 1 - stride;
    }
    return c;
}

SectionValues envelopeAt(const Envelope& envelope, Ext x) { return sectionAt(envelope.rows, x); }

std::string envelopeVerdict(const Envelope& env) {
    if (env.failedRows.empty())
        return "esito delle combinazioni: i controlli di tutte le " + std::to_string(env.rows.size()) +
               " combinazioni entro la tolleranza";
    std::string text = "esito delle combinazioni: fuori tolleranza ";
    for (std::size_t k = 0; k < env.failedRows.size(); ++k) {
        const EnvelopeRow& row = env.rows[static_cast<std::size_t>(env.failedRows[k])];
        text += (k == 0 ? "" : "; ") + ("\"" + row.name + "\" (") + checksVerdict(row.checks) + ")";
    }
    return text;
}

std::vector<EnvelopeItem> envelopeSummary(const Envelope& env, char separator, Minus minus) {
    std::vector<EnvelopeItem> items;
    auto number = [separator, minus](Ext v) { return summaryNumber(v, separator, minus); };
    auto rowName = [&env](std::int32_t r) { return env.rows[static_cast<std::size_t>(r)].name; };
    const char* exact = envelopeGroups[0];
    const char* faces = envelopeGroups[1];
    const char* deflection = envelopeGroups[2];
    const char* sampled = envelopeGroups[3];
    auto governing = [&](const char* group, const std::string& caption,
                         const std::optional<GoverningValue>& g, const char* unit) {
        if (g) items.push_back({group, caption, number(g->value), unit, number(g->x), rowName(g->row)});
        else items.push_back({group, caption, missingValue, {}, {}, {}});
    };
    governing(exact, "massimo momento positivo", env.sagging, units::moment);
    governing(exact, "massimo momento negativo", env.hogging, units::moment);
    auto zeros = [&](const char* group, const std::string& caption, const std::vector<std::string>& xs) {
        if (xs.empty()) items.push_back({group, caption, missingValue, {}, {}, {}});
        for (const std::string& x : xs) items.push_back({group, caption, x, units::length, {}, {}});
    };
    std::vector<std::string> texts;
    for (Ext z : env.maxZeros) texts.push_back(number(z));
    zeros(exact, std::string("nullo della curva di ") + envelopeTexts::curveMmax + " (barre inferiori)",
          texts);
    texts.clear();
    for (Ext z : env.minZeros) texts.push_back(number(z));
    zeros(exact, std::string("nullo della curva di ") + envelopeTexts::curveMmin + " (barre superiori)",
          texts);

    auto section = [&](const std::string& where, const SectionValues& s) {
        const std::string at = number(s.x);
        items.push_back(
            {faces, "M massimo " + where, number(s.Mmax.value), units::moment, at, rowName(s.Mmax.row)});
        items.push_back(
            {faces, "M minimo " + where, number(s.Mmin.value), units::moment, at, rowName(s.Mmin.row)});
        items.push_back(
            {faces, "V massimo " + where, number(s.Vmax.value), units::force, at, rowName(s.Vmax.row)});
        items.push_back(
            {faces, "V minimo " + where, number(s.Vmin.value), units::force, at, rowName(s.Vmin.row)});
    };
    section("alla faccia sinistra", env.left.face);
    if (env.left.atD) section("a d dalla faccia sinistra", *env.left.atD);
    section("alla faccia destra", env.right.face);
    if (env.right.atD) section("a d dalla faccia destra", *env.right.atD);

    if (env.deflection) {
        const DeflectionResult& d = *env.deflection;
        const Ext mm(1000);
        auto inMm = [&](GoverningValue g) {
            g.value = g.value * mm;
            return g;
        };
        governing(deflection, std::string("massima ") + envelopeTexts::deflectionLabel, inMm(d.largest),
                  "mm");
        if (d.quasiPermanent) {
            governing(deflection,
                      std::string("massima ") + envelopeTexts::deflectionLabel + ", quasi permanente",
                      inMm(*d.quasiPermanent), "mm");
            items.push_back({deflection,
                             std::string("L/250 = ") + number(d.limit250 * mm) + " mm",
                             d.within250 ? "verificata" : "non verificata",
                             {},
                             {},
                             {}});
            items.push_back({deflection,
                             std::string("L/500 = ") + number(d.limit500 * mm) + " mm",
                             d.within500 ? "verificata" : "non verificata",
                             {},
                             {},
                             {}});
        } else {
            items.push_back({deflection,
                             "confronto con L/250 e L/500",
                             "nessuna combinazione quasi permanente",
                             {},
                             {},
                             {}});
        }
    }

    auto sampledExtreme = [&](const std::string& caption, const std::optional<SampledExtreme>& e) {
        if (e)
            items.push_back(
                {sampled, caption, number(Ext(e->value)), units::moment, number(Ext(e->x)), rowName(e->row)});
        else items.push_back({sampled, caption, missingValue, {}, {}, {}});
    };
    sampledExtreme("massimo momento positivo", env.sampledSagging);
    sampledExtreme("massimo momento negativo", env.sampledHogging);
    texts.clear();
    for (double z : env.sampledMaxZeros) texts.push_back(number(Ext(z)));
    zeros(sampled, std::string("nullo della curva di ") + envelopeTexts::curveMmax, texts);
    texts.clear();
    for (double z : env.sampledMinZeros) texts.push_back(number(Ext(z)));
    zeros(sampled, std::string("nullo della curva di ") + envelopeTexts::curveMmin, texts);
    return items;
}

std::string itemText(const EnvelopeItem& item) {
    std::string line = item.caption + ": " + item.value;
    if (!item.unit.empty()) line += " " + item.unit;
    if (!item.at.empty()) line += " in x = " + item.at + " " + units::length;
    if (!item.row.empty()) line += " (" + item.row + ")";
    return line;
}

std::string envelopeHeading(const Envelope& env, char separator) {
    return std::string(envelopeTexts::title) + ": " + std::to_string(env.rows.size()) +
           " combinazioni, L = " + RealText(Ext(env.L), separator) + " " + units::length;
}

std::string envelopeText(const Envelope& env, char separator) {
    std::string text = envelopeVerdict(env) + "\n";
    text += envelopeHeading(env, separator) + "\n";
    const char* group = nullptr;
    for (const EnvelopeItem& item : envelopeSummary(env, separator, Minus::hyphen)) {
        if (item.group != group) {
            group = item.group;
            text += std::string(group) + "\n";
        }
        text += "  " + itemText(item) + "\n";
    }
    return text;
}

}  // namespace menutrave
