/*
 * Finds what several rows of end actions ask of one span together: the largest and smallest M and
 * V along it, and the row that gives each. computeEnvelopeKeeping reads the rows against the
 * shared L, passes once over the samples, then takes exact extremes and zeros from the rows' own
 * solutions, the values at the support faces and, where EI is given, the deflections. Sampled and
 * exact results are kept in separate fields. Everything lands in an Envelope whose row numbers
 * index its own `rows`, so their order must stay as it was read. The functions after it only read
 * that Envelope to make curves, summary items and text.
 */
#include "command/envelope.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "calc/currency.h"
#include "calc/display.h"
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
    // An empty text means no width, that is, faces on the support axes. The callers for d and EI
    // test for an empty text first, because there it means that nothing is wanted.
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
    // Compares in whole ten-thousandths of a metre, since 0,01 has no exact binary form. L = 4,257
    // gives 42570, and 42570 / 100 = 425: sample 425 at 4,25 is the last one inside. When L does
    // not fit the conversion the caller's own limit stands.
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
        // The first row seeds the four values, so the defaults never take part in a comparison.
        // The comparisons are strict: on a tie the earlier row governs.
        if (r == 0 || M > s.Mmax.value) s.Mmax = {x, M, row};
        if (r == 0 || M < s.Mmin.value) s.Mmin = {x, M, row};
        if (r == 0 || V > s.Vmax.value) s.Vmax = {x, V, row};
        if (r == 0 || V < s.Vmin.value) s.Vmin = {x, V, row};
    }
    return s;
}

// EI·w and EI·w' of one row.
struct DeflectionCurve {
    // Integrates EI·w'' = −M twice, with w positive downwards and w = 0 at both ends; C is EI
    // times the slope at x = 0 that makes w(L) vanish. For Q = 10, Ts = 20, Ms = 0, L = 4: C =
    // (213,33 − 106,67) / 4 = 26,67, and EI·w(2) = 53,33 − 26,67 + 6,67 = 33,33, which is
    // 5·Q·L⁴/384. L must not be zero.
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
    // Bisection: `a` stays on the side that has its first sign, so the root remains between the
    // two ends.
    const bool aNegative = curve.EIslope(a) < zero;
    for (int step = 0; step < 200; ++step) {
        const Ext middle = (a + b) / Ext(2);
        // Ends once the middle no longer falls strictly between a and b, when the number format
        // can halve the interval no further. The 200 steps are only an upper bound.
        if (!(middle > a) || !(middle < b)) break;
        if ((curve.EIslope(middle) < zero) == aNegative) a = middle;
        else b = middle;
    }
    return (a + b) / Ext(2);
}

// Whether any row's M lies above the allowance (or, for `above` false,
// below minus the allowance) at each of many abscissas: the same answer as
// asking every row at every abscissa, in time n log n in the rows. Each
// row's M is a parabola, beyond the allowance on at most two intervals; where
// an abscissa lies clearly inside or outside them, they answer; within a
// hair of an interval's end (far wider than any rounding of the roots or of
// M) the row's M itself is asked, as the plain rule would.
class RowsBeyond {
public:
    // Keeps a reference to `rows`, which must therefore outlive the object. Starts and ends are
    // sorted apart from each other: at() only counts them and never needs to know which end
    // belongs to which start.
    RowsBeyond(const std::vector<EnvelopeRow>& rows, Ext allowance, Ext L, bool above)
        : rows_(rows), allowance_(allowance), above_(above) {
        for (std::size_t r = 0; r < rows.size(); ++r) addRow(r, L);
        std::sort(starts_.begin(), starts_.end(), less);
        std::sort(ends_.begin(), ends_.end(), less);
        std::sort(zones_.begin(), zones_.end(), [](const Zone& a, const Zone& b) { return a.from < b.from; });
    }

    // `xs` ascending.
    std::vector<bool> at(const std::vector<Ext>& xs) const {
        std::vector<bool> out(xs.size(), false);
        std::vector<const Zone*> active;
        std::size_t next = 0;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const Ext x = xs[k];
            while (next < zones_.size() && !(x < zones_[next].from)) active.push_back(&zones_[next++]);
            for (std::size_t a = 0; a < active.size();) {
                if (active[a]->to < x) {
                    // The order of the active zones does not matter, so the last one fills the
                    // gap; `a` stays put to look at the one moved in.
                    active[a] = active.back();
                    active.pop_back();
                } else {
                    ++a;
                }
            }
            // An abscissa equal to the previous one takes its answer, without asking the same rows
            // again. Several rows sharing a zero make this common.
            if (k > 0 && !(xs[k - 1] < x)) {
                out[k] = out[k - 1];
                continue;
            }
            // Starts before x less ends at or before x is the number of open intervals holding x.
            // With (1, 4) and (2, 6), x = 4 gives 2 opened and 1 closed: still beyond, through the
            // second. At x = 6 both counts are 2.
            const auto opened = std::lower_bound(starts_.begin(), starts_.end(), x, less) - starts_.begin();
            const auto closed = std::upper_bound(ends_.begin(), ends_.end(), x, less) - ends_.begin();
            bool beyond = opened > closed;
            // Rows are asked one by one only when no interval has settled the answer, and only
            // those with a zone around x.
            for (std::size_t a = 0; !beyond && a < active.size(); ++a) beyond = exceeds(active[a]->row, x);
            out[k] = beyond;
        }
        return out;
    }

private:
    struct Zone {
        Ext from, to;
        std::size_t row;
    };

    static bool less(Ext a, Ext b) { return a < b; }

    // The plain rule for one row.
    bool exceeds(std::size_t r, Ext x) const {
        const Ext M = momentAt(rows_[r].inputs, x);
        return above_ ? M > allowance_ : M < -allowance_;
    }

    // Drops an interval that the hairs have used up. Where two roots lie that close, their zones
    // overlap and cover what was between them, so the row itself is asked there.
    void surely(Ext from, Ext to) {
        if (!(from < to)) return;
        starts_.push_back(from);
        ends_.push_back(to);
    }

    // f(x) = ±M(x) − allowance = a·x² + b·x + c, beyond where f > 0.
    void addRow(std::size_t r, Ext L) {
        const BeamInputs& in = rows_[r].inputs;
        const Ext sign(above_ ? 1.0 : -1.0);
        // M = Ts·x − Ms − Q·x²/2 gives these coefficients. For `above`, Q = 10, Ts = 20 and Ms =
        // 15 give a = −5, b = 20 and c = −15 less the allowance. Below, the signs of Q, Ts and Ms
        // turn round but the allowance is still subtracted.
        const Ext a = -(sign * Ext(in.Q)) / Ext(2), b = sign * Ext(in.Ts);
        const Ext c = -(sign * Ext(in.Ms)) - allowance_;
        const Ext far(1e300);
        if (a == zero && b == zero) {
            // M is −Ms exactly, everywhere.
            if (exceeds(r, zero)) surely(-far, far);
            return;
        }
        // Far beyond the rounding of M within the span, or of a root.
        Ext eta = absolute(b) * L + absolute(c);
        // Adds up the largest size each term of f can reach within the span and takes a 1e13th
        // part, so the margin grows with the loads and the span.
        eta = (eta + absolute(a) * L * L) / Ext(10000000000000.0);
        auto zone = [&](Ext from, Ext to) { zones_.push_back({from, to, r}); };
        if (a == zero) {
            // f changes by |b| per metre, so at a distance of one hair from the root it has
            // reached 4·eta.
            const Ext root = -c / b, hair = Ext(4) * eta / absolute(b);
            zone(root - hair, root + hair);
            if (zero < b) surely(root + hair, far);
            else surely(-far, root - hair);
            return;
        }
        const Ext vertex = -b / (Ext(2) * a);
        // The extreme value of f, c − b²/(4a). With a = −5, b = 20, c = −10 the vertex is at 2 and
        // f there is −10 + 20 = 10.
        const Ext atVertex = c - b * b / (Ext(4) * a);
        const bool opensUp = zero < a;
        if (!(absolute(atVertex) > eta)) {
            // Nearly touching: f is within eta of zero only near the vertex.
            const Ext hair = Ext(2) * squareRoot(Ext(2) * eta / absolute(a));
            zone(vertex - hair, vertex + hair);
            if (opensUp) {
                surely(-far, vertex - hair);
                surely(vertex + hair, far);
            }
            return;
        }
        // The vertex lies on the side the parabola opens to, so f has no root and keeps one sign:
        // beyond everywhere when it opens upwards, nowhere otherwise.
        if ((zero < atVertex) == opensUp) {
            if (opensUp) surely(-far, far);
            return;
        }
        // The tests above leave only a vertex value of the opposite sign to a, so b² − 4ac =
        // −4a·f(vertex) is positive and `root` is not zero.
        const Ext root = squareRoot(b * b - Ext(4) * a * c);
        // Adds two terms of the same sign, so no digits cancel when 4ac is small beside b², and q
        // cannot be zero. With a = −5, b = 20, c = −15: root = 10, q = −15, and the roots are q/a
        // = 3 and c/q = 1, then put in order.
        const Ext q = (b < zero ? -(b - root) : -(b + root)) / Ext(2);
        Ext x1 = q / a, x2 = c / q;
        if (x2 < x1) std::swap(x1, x2);
        // `root` is also the size of f' at either root, so one hair away f is close to 4·eta.
        const Ext hair = Ext(4) * eta / root;
        zone(x1 - hair, x1 + hair);
        zone(x2 - hair, x2 + hair);
        if (opensUp) {
            surely(-far, x1 - hair);
            surely(x2 + hair, far);
        } else {
            surely(x1 + hair, x2 - hair);
        }
    }

    const std::vector<EnvelopeRow>& rows_;
    Ext allowance_;
    bool above_;
    std::vector<Ext> starts_, ends_;  // of the intervals where a row is surely beyond, open
    std::vector<Zone> zones_;         // where a row's M decides, closed
};

// The abscissa of sample i, as sampleAt stores it.
double sampleAbscissa(std::int64_t i) { return (Ext(static_cast<double>(i)) * Ext(dx)).store(); }

// The stationary point beside sample `best` (of `count`) where w is more
// extreme than there (larger for `down`, smaller otherwise).
DeflectionPoint refined(const DeflectionCurve& curve, Ext EI, std::int64_t count, std::int64_t best,
                        DeflectionPoint point, bool down) {
    // A stationary point between samples lies next to the best sample on one side or the other, so
    // only its two neighbouring intervals are searched, or one at an end of the span.
    const std::int64_t from = best > 0 ? best - 1 : best;
    const std::int64_t to = std::min(best + 1, count - 1);
    for (std::int64_t k = from; k < to; ++k) {
        const Ext a(sampleAbscissa(k)), b(sampleAbscissa(k + 1));
        if ((curve.EIslope(a) < zero) == (curve.EIslope(b) < zero)) continue;
        const Ext x = slopeRoot(curve, a, b);
        const Ext w = curve.EIw(x) / EI;
        // The sample stands unless the stationary point surpasses it, so a slope root that is an
        // extreme of the other sense is not taken.
        if (down ? w > point.w : w < point.w) point = DeflectionPoint{x, w};
    }
    return point;
}

// A row's largest downward and largest upward w over the samples, as the
// samples come in blocks: a row may bend both ways, and its larger |w| alone
// would hide the other.
struct RowDeflectionSearch {
    // Both searches start from w = 0. A row that never bends one way leaves that side at zero, and
    // result() then gives no point for it.
    std::int64_t largest = 0, smallest = 0;
    Ext wLargest{0.0}, wSmallest{0.0};

    void observe(const DeflectionCurve& curve, Ext EI, std::int64_t first, const std::vector<double>& xs) {
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const Ext w = curve.EIw(Ext(xs[k])) / EI;
            const std::int64_t at = first + static_cast<std::int64_t>(k);
            // Strict comparisons keep the first of equal samples.
            if (w > wLargest) wLargest = w, largest = at;
            if (w < wSmallest) wSmallest = w, smallest = at;
        }
    }
    // Call it only after observe has seen all the samples: refining looks at the neighbours of the
    // best one, which may lie in another block.
    RowDeflection result(const DeflectionCurve& curve, Ext EI, std::int64_t count) const {
        RowDeflection d;
        if (wLargest > zero)
            d.down = refined(curve, EI, count, largest, {Ext(sampleAbscissa(largest)), wLargest}, true);
        if (wSmallest < zero)
            d.up = refined(curve, EI, count, smallest, {Ext(sampleAbscissa(smallest)), wSmallest}, false);
        return d;
    }
};

// The envelope at sample i over the rows' terms; ties go to the earlier row.
EnvelopeSample envelopeSampleAt(const std::vector<SampleTerms>& terms, std::int32_t i) {
    EnvelopeSample s;
    s.i = i;
    for (std::size_t r = 0; r < terms.size(); ++r) {
        const MomentSample m = sampleAt(terms[r], i);
        // V is worked out at the stored abscissa of the sample and then stored as a double, so the
        // rows are compared on rounded values. sectionAt compares extended ones.
        const double V = (terms[r].Ts - terms[r].Q * Ext(m.x)).store();
        const auto row = static_cast<std::int32_t>(r);
        s.x = m.x;
        if (r == 0 || m.M > s.Mmax) s.Mmax = m.M, s.rowMmax = row;
        if (r == 0 || m.M < s.Mmin) s.Mmin = m.M, s.rowMmin = row;
        if (r == 0 || V > s.Vmax) s.Vmax = V, s.rowVmax = row;
        if (r == 0 || V < s.Vmin) s.Vmin = V, s.rowVmin = row;
    }
    return s;
}

// Every stride-th of `count` from the first, and the last.
bool takenEvery(std::int64_t k, std::int64_t stride, std::int64_t count) {
    // With stride 3 and 8 samples this takes 0, 3, 6 and 7. The last one keeps a curve reaching
    // the end of the samples.
    return k % stride == 0 || k == count - 1;
}

// Merges abscissas that are one zero worked out from two rows.
std::vector<Ext> distinct(std::vector<Ext> xs, Ext L) {
    std::sort(xs.begin(), xs.end(), [](Ext a, Ext b) { return a < b; });
    std::vector<Ext> out;
    // A billionth of the span, 5e-9 m for L = 5 m. Each abscissa is compared with the last one
    // kept, not the last one seen, so a run of close values cannot drift into one; the leftmost
    // stays.
    const Ext near = L / Ext(1000000000);
    for (Ext x : xs)
        if (out.empty() || x - out.back() > near) out.push_back(x);
    return out;
}

}  // namespace

std::vector<bool> detail::anyRowBeyond(const std::vector<EnvelopeRow>& rows, Ext allowance, Ext L, bool above,
                                       const std::vector<Ext>& xs) {
    // `xs` must be ascending, as at() requires; the answers come back in the same order.
    return RowsBeyond(rows, allowance, L, above).at(xs);
}

Envelope computeEnvelope(const std::string& Ltext, const CombinationTable& table, char separator,
                         const EnvelopeProgress& progress) {
    return detail::computeEnvelopeKeeping(Ltext, table, separator, progress, envelopeShownSamples);
}

Envelope detail::computeEnvelopeKeeping(const std::string& Ltext, const CombinationTable& table,
                                        char separator, const EnvelopeProgress& progress,
                                        std::int64_t shown) {
    if (table.rows.empty()) throw Error(messages::noCombinationRows);
    Envelope env;
    // Work in passes over the rows: reading them, the samples, the deflection.
    const auto rowCount = static_cast<std::int64_t>(table.rows.size());
    // Progress counts each pass as rowCount units. Ten rows with EI make 30: 10 for reading, 10
    // for the samples, 10 for the deflection.
    const std::int64_t work = rowCount * (table.EI.empty() ? 2 : 3);
    auto done = [&progress, work](std::int64_t units) {
        if (progress) progress(units, work);
    };
    env.rows.reserve(table.rows.size());
    for (const CombinationRow& row : table.rows) {
        FormReading reading = rowReading(Ltext, row, separator);
        EnvelopeRow r;
        r.name = row.name;
        r.kind = row.kind;
        // L is every row's: its failure is the table's, not a row's.
        if (reading.L.failure) throw *reading.L.failure;
        // Md and Td are left out on purpose: only the checks need them, and those report a missing
        // one. The test has to precede beamInputs, which needs Q, Ms and Ts.
        for (const FieldReading* f : {&reading.Q, &reading.Ms, &reading.Ts})
            if (!f->value) throw Error("combinazione \"" + row.name + "\": " + f->problem());
        r.inputs = reading.beamInputs();
        r.exact = exactResults(r.inputs, reading);
        // No labels are passed, so no sampled label is compared; the failures counted here come
        // from the equilibrium of the end actions.
        r.checks = runChecks(reading, separator, std::nullopt, Minus::hyphen);
        r.failed = anyCheckFailed(r.checks);
        // Only a failed row's checks are told; the others' would make the
        // memory grow with the rows many times over.
        if (r.failed) env.failedRows.push_back(static_cast<std::int32_t>(env.rows.size()));
        else r.checks = std::vector<CheckLine>();  // its buffer too
        // The failed row's index was taken as the size before this push, so the two lines must
        // keep their order.
        env.rows.push_back(std::move(r));
        done(static_cast<std::int64_t>(env.rows.size()));
    }
    // The rows share one L text, so the first row's value holds for them all. Written as !(Ld > 0)
    // the test also stops a value that is not a number. It must come before the deflection curves,
    // which divide by L.
    const double Ld = env.rows.front().inputs.L;
    if (!(Ld > 0)) throw Error(messages::spanNotPositive);
    env.L = Ld;
    const Ext L(Ld);

    // The samples of one calculation, those within the span, each worked
    // out once and let go but for those a diagram keeps. Sampled extremes (a
    // tie goes to the later sample, as the labels') and crossings follow.
    const std::int32_t n = intervalCount(Ld);
    // The addition is done in 64 bits, where the largest 32-bit interval count cannot overflow.
    const std::int64_t last = lastSampleInSpan(Ld, std::int64_t{n} + 1);
    env.sampleCount = last + 1;
    // Picks a stride that keeps at most shown + 1 samples. With 1000 samples and shown = 300 the
    // stride is 4: 250 samples from 0 to 996, then the last. Below `shown` samples the stride is 1
    // and they are all kept.
    const std::int64_t keptStride = env.sampleCount / shown + 1;
    std::vector<SampleTerms> terms;
    terms.reserve(env.rows.size());
    for (const EnvelopeRow& r : env.rows) terms.emplace_back(r.inputs);
    env.samples.reserve(static_cast<std::size_t>(std::min(env.sampleCount, shown + 1)));
    // The sample before the current one, needed for the crossings; it is not looked at for the
    // first sample.
    EnvelopeSample p;
    for (std::int64_t wide = 0; wide <= last; ++wide) {
        const EnvelopeSample s = envelopeSampleAt(terms, static_cast<std::int32_t>(wide));
        if (takenEvery(wide, keptStride, env.sampleCount)) env.samples.push_back(s);
        // Only a positive Mmax counts as sagging, so without one the optional stays empty. The
        // negated comparison lets an equal, later sample replace the earlier one.
        if (s.Mmax > 0 && (!env.sampledSagging || !(s.Mmax < env.sampledSagging->value)))
            env.sampledSagging = SampledExtreme{s.x, s.Mmax, s.rowMmax};
        if (s.Mmin < 0 && (!env.sampledHogging || !(s.Mmin > env.sampledHogging->value)))
            env.sampledHogging = SampledExtreme{s.x, s.Mmin, s.rowMmin};
        if (wide > 0) {
            // Records the sample of the pair that is not positive, whichever way the curve
            // crosses. If Mmax is −0,2 at 0,45 and 0,1 at 0,46, the crossing is given as 0,45. For
            // Mmin it is the one that is not negative.
            if ((p.Mmax > 0) != (s.Mmax > 0)) env.sampledMaxZeros.push_back(p.Mmax > 0 ? s.x : p.x);
            if ((p.Mmin < 0) != (s.Mmin < 0)) env.sampledMinZeros.push_back(p.Mmin < 0 ? s.x : p.x);
        }
        p = s;
        done(rowCount + rowCount * (wide + 1) / (last + 1));
    }

    // Exact extremes and crossings.
    Ext scale(0.0);
    for (std::size_t r = 0; r < env.rows.size(); ++r) {
        const EnvelopeRow& row = env.rows[r];
        const BeamInputs& in = row.inputs;
        // The scale is the largest of |Ms|, |Ts·L| and |Q|·L²/8 over the rows. A 1e12th of it
        // becomes the allowance below, so a row's own zero is not mistaken for a moment because of
        // rounding.
        scale = larger(scale, larger(absolute(Ext(in.Ms)), absolute(Ext(in.Ts) * L)));
        scale = larger(scale, absolute(Ext(in.Q)) * L * L / Ext(8));
        const auto index = static_cast<std::int32_t>(r);
        if (const auto& m = row.exact.sagging) {
            // On equal moments the smaller abscissa wins, and with equal abscissas the earlier
            // row.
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
    // Where an envelope curve is zero, the row that gives it is zero too, so the rows' own zeros
    // are the only abscissas to try. A zero belongs to the Mmax curve if no row is above the
    // allowance there, and to the Mmin curve if none is below its negative.
    std::vector<Ext> candidates;
    for (const EnvelopeRow& row : env.rows)
        for (int k = 0; k < row.exact.zeroCount; ++k) candidates.push_back(row.exact.zeros[k]);
    // anyRowBeyond needs ascending abscissas, and its answers are matched to these by index below.
    std::sort(candidates.begin(), candidates.end(), [](Ext a, Ext b) { return a < b; });
    const std::vector<bool> positive = detail::anyRowBeyond(env.rows, allowance, L, true, candidates);
    const std::vector<bool> negative = detail::anyRowBeyond(env.rows, allowance, L, false, candidates);
    std::vector<Ext> maxZeros, minZeros;
    // At a support a row's M within its typed rounding is that support's
    // zero: the rule's one exception, asked of every row once per end.
    auto atSupport = [&](Ext z, bool above) {
        for (const EnvelopeRow& row : env.rows) {
            const Ext M = momentAsTyped(row.inputs, row.exact, z);
            if (above ? M > allowance : M < -allowance) return true;
        }
        return false;
    };
    // Worked out before the loop because many rows may have a zero at a support; asked per
    // candidate, the time would grow with the square of the rows.
    const bool leftAbove = atSupport(zero, true), leftBelow = atSupport(zero, false);
    const bool rightAbove = atSupport(L, true), rightBelow = atSupport(L, false);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Ext z = candidates[k];
        // Equality written through < and >: the support's answer applies only to a candidate
        // exactly at 0 or at L.
        const bool left = !(z < zero || z > zero), right = !(z < L || z > L);
        const bool beyondAbove = left ? leftAbove : right ? rightAbove : bool(positive[k]);
        const bool beyondBelow = left ? leftBelow : right ? rightBelow : bool(negative[k]);
        // The two tests are independent. If one row is zero at z and another gives 12, z is a zero
        // of the Mmin curve only; with a single row it belongs to both.
        if (!beyondAbove) maxZeros.push_back(z);
        if (!beyondBelow) minZeros.push_back(z);
    }
    env.maxZeros = distinct(maxZeros, L);
    env.minZeros = distinct(minZeros, L);

    // Faces.
    const double bLeft = lengthOf(table.widthLeft, separator, "la larghezza dell'appoggio sinistro");
    const double bRight = lengthOf(table.widthRight, separator, "la larghezza dell'appoggio destro");
    // Faces that just meet are accepted. Widths of 0,3 and 0,5 on L = 4 put the faces at 0,15 and
    // 3,75.
    if (Ext(bLeft) / Ext(2) + Ext(bRight) / Ext(2) > L)
        throw Error("le facce degli appoggi si sovrappongono: le larghezze superano la luce");
    const Ext faceLeft = Ext(bLeft) / Ext(2), faceRight = L - Ext(bRight) / Ext(2);
    env.left.width = Ext(bLeft);
    env.right.width = Ext(bRight);
    env.left.face = sectionAt(env.rows, faceLeft);
    env.right.face = sectionAt(env.rows, faceRight);
    if (!table.distanceD.empty()) {
        const Ext d(lengthOf(table.distanceD, separator, "la distanza d"));
        // One test serves both ends: faceLeft + d stays short of faceRight exactly when faceRight
        // − d stays past faceLeft. Otherwise both atD stay empty and d is kept, for the summary to
        // say why there are no values.
        if (!(faceLeft + d > faceRight)) {
            env.left.atD = sectionAt(env.rows, faceLeft + d);
            env.right.atD = sectionAt(env.rows, faceRight - d);
        } else {
            env.dBeyondFaces = d;
        }
    }

    // Deflection.
    if (!table.EI.empty()) {
        const double EIvalue = lengthOf(table.EI, separator, "EI");
        if (!(EIvalue > 0)) {
            // Parses the text again with the form that reports rounding, only to choose the
            // message: a stiffness typed as 0,00001 is not zero to the user but becomes zero at
            // four decimals.
            bool rounded = false;
            ParseCurrency(table.EI, separator, rounded);
            if (rounded)
                throw Error("EI \"" + table.EI +
                            "\" arrotondato a quattro decimali \u00e8 0: deve essere maggiore di zero");
            throw Error("EI deve essere maggiore di zero");
        }
        DeflectionResult def;
        def.EI = Ext(EIvalue);
        // Samples outer, in blocks whose abscissas are worked out once for
        // every row; each row keeps only where its extremes are so far.
        std::vector<DeflectionCurve> curves;
        curves.reserve(env.rows.size());
        for (const EnvelopeRow& r : env.rows) curves.emplace_back(r.inputs);
        // One search per row, with the same index as `curves` and `env.rows`.
        std::vector<RowDeflectionSearch> searches(env.rows.size());
        constexpr std::int64_t block = 4096;
        // Rounds up: 10000 samples make 3 blocks, the last one shorter. At least one block is
        // needed because the progress below divides by the count.
        const std::int64_t blocks = std::max<std::int64_t>(1, (env.sampleCount + block - 1) / block);
        std::vector<double> xs;
        for (std::int64_t b = 0; b < blocks; ++b) {
            const std::int64_t first = b * block, end = std::min(env.sampleCount, first + block);
            xs.clear();
            for (std::int64_t k = first; k < end; ++k) xs.push_back(sampleAbscissa(k));
            for (std::size_t r = 0; r < curves.size(); ++r) {
                searches[r].observe(curves[r], def.EI, first, xs);
                // The third pass runs from 2·rowCount to 3·rowCount, its rows counted over the
                // blocks.
                done(2 * rowCount + (b * rowCount + static_cast<std::int64_t>(r) + 1) / blocks);
            }
        }
        def.rows.reserve(env.rows.size());
        for (std::size_t r = 0; r < env.rows.size(); ++r) {
            const RowDeflection d = searches[r].result(curves[r], def.EI, env.sampleCount);
            // Stored before the ultimate rows are passed over, so def.rows keeps the same indices
            // as env.rows. Those rows have their own deflection but never govern.
            def.rows.push_back(d);
            const auto index = static_cast<std::int32_t>(r);
            const RowKind kind = env.rows[r].kind;
            // The limits are for service; an ultimate row's loads on an
            // uncracked section describe no state of the beam.
            if (kind == RowKind::ultimate) {
                ++def.ultimateRows;
                continue;
            }
            // Downward is positive, so the largest w governs here and the smallest, a negative
            // one, governs upward. Ties stay with the earlier row.
            if (d.down && (!def.down || d.down->w > def.down->value))
                def.down = GoverningValue{d.down->x, d.down->w, index};
            if (d.up && (!def.up || d.up->w < def.up->value))
                def.up = GoverningValue{d.up->x, d.up->w, index};
            if (kind == RowKind::quasiPermanent) {
                // Set even where no such row bends downward. The summary can then tell a missing
                // deflection from a missing combination.
                def.quasiPermanentRows = true;
                if (d.down && (!def.quasiPermanent || d.down->w > def.quasiPermanent->value))
                    def.quasiPermanent = GoverningValue{d.down->x, d.down->w, index};
            }
        }
        // In metres, like w: L = 5 gives 0,020 and 0,010. A deflection equal to the limit is
        // within it.
        def.limit250 = L / Ext(250);
        def.limit500 = L / Ext(500);
        if (def.quasiPermanent) {
            const Ext w = def.quasiPermanent->value;
            def.within250 = !(w > def.limit250);
            def.within500 = !(w > def.limit500);
        }
        env.deflection = def;
    }
    done(work);
    return env;
}

// Gives the samples 0, stride, 2·stride and so on, plus the last. A count or a stride that is not
// positive gives an empty list.
std::vector<EnvelopeSample> envelopeSamplesEvery(const Envelope& envelope, std::int64_t stride) {
    std::vector<EnvelopeSample> out;
    const std::int64_t count = envelope.sampleCount;
    if (count <= 0 || stride <= 0) return out;
    out.reserve(static_cast<std::size_t>((count - 1) / stride + 2));
    // Equal sizes mean that no sample was left out, so position k is sample k. Otherwise the kept
    // list has gaps and the samples are worked out again from the rows, by the same function as in
    // the calculation.
    if (static_cast<std::int64_t>(envelope.samples.size()) == count) {
        for (std::int64_t k = 0; k < count; ++k)
            if (takenEvery(k, stride, count)) out.push_back(envelope.samples[static_cast<std::size_t>(k)]);
        return out;
    }
    std::vector<SampleTerms> terms;
    terms.reserve(envelope.rows.size());
    for (const EnvelopeRow& r : envelope.rows) terms.emplace_back(r.inputs);
    for (std::int64_t k = 0; k < count; k += stride)
        out.push_back(envelopeSampleAt(terms, static_cast<std::int32_t>(k)));
    // The last sample is added only when the stride has missed it: 10 samples with stride 4 give
    // 0, 4, 8 and then 9.
    if ((count - 1) % stride != 0)
        out.push_back(envelopeSampleAt(terms, static_cast<std::int32_t>(count - 1)));
    return out;
}

EnvelopeCurves envelopeCurves(const Envelope& envelope) {
    EnvelopeCurves c;
    for (const EnvelopeSample& s :
         envelopeSamplesEvery(envelope, envelope.sampleCount / annotatedMaxSegments + 1)) {
        c.x.push_back(s.x);
        c.Mmax.push_back(s.Mmax);
        c.Mmin.push_back(s.Mmin);
        c.Vmax.push_back(s.Vmax);
        c.Vmin.push_back(s.Vmin);
    }
    // Copies the row's name in place of its index, so the curves can be used without the Envelope.
    const auto named = [&envelope](const GoverningValue& g) {
        return EnvelopeValue{g.x, g.value, envelope.rows[static_cast<std::size_t>(g.row)].name};
    };
    c.rows = envelope.rows.size();
    if (envelope.sagging) c.sagging = named(*envelope.sagging);
    if (envelope.hogging) c.hogging = named(*envelope.hogging);
    // V of each row is linear: its largest and smallest over the rows lie at an end.
    const SectionValues left = envelopeAt(envelope, zero), right = envelopeAt(envelope, Ext(envelope.L));
    // On equal values the left end is the one named.
    c.shearMax = named(right.Vmax.value > left.Vmax.value ? right.Vmax : left.Vmax);
    c.shearMin = named(right.Vmin.value < left.Vmin.value ? right.Vmin : left.Vmin);
    c.maxZeros = envelope.maxZeros;
    c.minZeros = envelope.minZeros;
    return c;
}

// Worked out from the rows at x itself, not read off the kept samples, so any abscissa will do.
SectionValues envelopeAt(const Envelope& envelope, Ext x) { return sectionAt(envelope.rows, x); }

std::string repeatedRowNames(const Envelope& env) {
    // The keys are views of the names inside `env`, which stays unchanged for as long as the map
    // lives. Rows are numbered from 1, as the text shows them.
    std::map<std::string_view, std::vector<std::size_t>> rowsNamed;
    for (std::size_t r = 0; r < env.rows.size(); ++r) rowsNamed[env.rows[r].name].push_back(r + 1);
    std::string text;
    for (std::size_t r = 0; r < env.rows.size(); ++r) {
        const std::vector<std::size_t>& same = rowsNamed[env.rows[r].name];
        // Speaks up only at the first row of a group, so each name is told once and in row order.
        // Rows 1, 3 and 4 named alike read "1, 3 e 4".
        if (same.size() < 2 || same.front() != r + 1) continue;
        text += text.empty() ? "attenzione: " : "; ";
        text += "le combinazioni ";
        for (std::size_t k = 0; k < same.size(); ++k)
            text += (k == 0 ? "" : k + 1 == same.size() ? " e " : ", ") + std::to_string(same[k]);
        text += " hanno lo stesso nome \"" + visibleText(env.rows[r].name) + "\"";
    }
    return text;
}

std::string envelopeVerdict(const Envelope& env) {
    std::string text;
    if (env.failedRows.empty()) {
        text = "esito delle combinazioni: i controlli di tutte le " + std::to_string(env.rows.size()) +
               " combinazioni entro la tolleranza";
    } else {
        text = "esito delle combinazioni: fuori tolleranza ";
        for (std::size_t k = 0; k < env.failedRows.size(); ++k) {
            // Only failed rows still hold their checks, so checksVerdict can be asked of these
            // rows and not of the others.
            const EnvelopeRow& row = env.rows[static_cast<std::size_t>(env.failedRows[k])];
            text += (k == 0 ? "" : "; ") + ("\"" + visibleText(row.name) + "\" (") +
                    checksVerdict(row.checks) + ")";
        }
    }
    if (const std::string repeated = repeatedRowNames(env); !repeated.empty()) text += "; " + repeated;
    return text;
}

std::vector<EnvelopeItem> envelopeSummary(const Envelope& env, char separator, Minus minus) {
    std::vector<EnvelopeItem> items;
    auto number = [separator, minus](Ext v) { return summaryNumber(v, separator, minus); };
    auto rowName = [&env](std::int32_t r) { return visibleText(env.rows[static_cast<std::size_t>(r)].name); };
    // Items carry these very pointers, and envelopeText compares pointers to see where a group
    // begins. Use them rather than writing the title again, and keep a group's items together.
    const char* exact = envelopeGroups[0];
    const char* faces = envelopeGroups[1];
    const char* deflection = envelopeGroups[2];
    const char* sampled = envelopeGroups[3];
    // A value that does not exist still gets its line, with missingValue, so the reader sees that
    // it was looked for.
    auto governing = [&](const char* group, const std::string& caption,
                         const std::optional<GoverningValue>& g, const char* unit) {
        if (g) items.push_back({group, caption, number(g->value), unit, number(g->x), rowName(g->row)});
        else items.push_back({group, caption, missingValue, {}, {}, {}});
    };
    governing(exact, "massimo momento positivo", env.sagging, units::moment);
    governing(exact, "massimo momento negativo", env.hogging, units::moment);
    // One item for each zero, the abscissa standing as the value; hence the length unit and no "in
    // x".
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
    if (env.dBeyondFaces)
        items.push_back({faces,
                         "M e V a d dalle facce",
                         "nessun valore: d = " + number(*env.dBeyondFaces) +
                             " m supera la luce netta tra le facce (" +
                             number(env.right.face.x - env.left.face.x) + " m)",
                         {},
                         {},
                         {}});

    if (env.deflection) {
        const DeflectionResult& d = *env.deflection;
        const Ext mm(1000);
        // Millimetres, the upward one as a size: its caption gives the direction.
        auto inMm = [&](std::optional<GoverningValue> g) {
            // `g` is a copy, so the envelope itself stays in metres and keeps its signs: an upward
            // −0,0032 m is shown as 3,2 mm.
            if (g) g->value = absolute(g->value * mm);
            return g;
        };
        const std::string label = std::string("massima ") + envelopeTexts::deflectionLabel;
        governing(deflection, label + " verso il basso", inMm(d.down), "mm");
        governing(deflection, label + " verso l'alto", inMm(d.up), "mm");
        if (d.quasiPermanentRows) {
            governing(deflection, label + " verso il basso, quasi permanente", inMm(d.quasiPermanent), "mm");
            // The limit goes into the caption and the outcome into the value, so itemText puts the
            // outcome after the limit.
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
        if (d.ultimateRows > 0)
            items.push_back({deflection, "combinazioni SLU", envelopeTexts::ultimateLeftOut, {}, {}, {}});
    }

    auto sampledExtreme = [&](const std::string& caption, const std::optional<SampledExtreme>& e) {
        if (e)
            items.push_back(
                {sampled, caption, number(Ext(e->value)), units::moment, number(Ext(e->x)), rowName(e->row)});
        else items.push_back({sampled, caption, missingValue, {}, {}, {}});
    };
    sampledExtreme("massimo momento positivo", env.sampledSagging);
    sampledExtreme("massimo momento negativo", env.sampledHogging);
    // `texts` is shared by the four lists of zeros; without clearing it the earlier abscissas
    // would be listed again here.
    texts.clear();
    for (double z : env.sampledMaxZeros) texts.push_back(number(Ext(z)));
    zeros(sampled, std::string("nullo della curva di ") + envelopeTexts::curveMmax, texts);
    texts.clear();
    for (double z : env.sampledMinZeros) texts.push_back(number(Ext(z)));
    zeros(sampled, std::string("nullo della curva di ") + envelopeTexts::curveMmin, texts);
    return items;
}

// Unit, abscissa and row are each left out, with the words around them, when their text is empty.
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
        // Compares pointers, not texts. It works because the summary takes its groups from
        // envelopeGroups and lists each group's items together; the null start makes the first
        // item print its title.
        if (item.group != group) {
            group = item.group;
            text += std::string(group) + "\n";
        }
        text += "  " + itemText(item) + "\n";
    }
    return text;
}

}  // namespace menutrave
