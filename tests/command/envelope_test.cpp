// The envelope against values worked out by hand: closed forms of the
// parabolas, the three-moment equations for a three-span beam, and the
// classical deflections. Expected figures are written as the formulas they
// come from and evaluated in long double here, never taken from the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command/envelope.h"
#include "command/value_table.h"

namespace menutrave {
namespace {

long double value(Ext v) { return static_cast<long double>(v.store()); }

// The table of values with the envelope's columns, as saved.
std::string tableBytes(const BeamInputs& in, const Envelope& env) {
    std::string bytes;
    const FileToSave file = valueTableFile("t.csv", in, 0.05, ',', std::nullopt, {}, &env);
    file.content([&bytes](const char* data, std::size_t size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

CombinationRow row(const char* name, const char* Q, const char* Ms, const char* Md, const char* Ts,
                   const char* Td, RowKind kind = RowKind::unspecified) {
    return CombinationRow{name, kind, Q, Ms, Md, Ts, Td, std::nullopt};
}

// L 6, Q 10 both. A: pinned left, M = 20x − 5x², Md 60. B: pinned right,
// M = 38x − 48 − 5x². M_B − M_A = 18x − 48: A governs the largest M on
// [0, 8/3] and B beyond, and the other way round for the smallest.
CombinationTable twoCaseSpan() {
    CombinationTable t;
    t.rows = {row("A", "10", "0", "60", "20", "40"), row("B", "10", "48", "0", "38", "22")};
    return t;
}

TEST(Envelope, EachCaseGovernsOneHalf) {
    const Envelope env = computeEnvelope("6", twoCaseSpan(), ',');
    // B's maximum at Ts/Q = 3,8: 38²/20 − 48 = 24,2; A's at 2 is only 20.
    ASSERT_TRUE(env.sagging);
    EXPECT_NEAR(value(env.sagging->value), 24.2L, 1e-12L);
    EXPECT_NEAR(value(env.sagging->x), 3.8L, 1e-12L);
    EXPECT_EQ(env.rows[static_cast<std::size_t>(env.sagging->row)].name, "B");
    // A's right end, −60, below B's left end, −48.
    ASSERT_TRUE(env.hogging);
    EXPECT_NEAR(value(env.hogging->value), -60.0L, 1e-12L);
    EXPECT_NEAR(value(env.hogging->x), 6.0L, 1e-12L);
    EXPECT_EQ(env.hogging->row, 0);
    // The smallest M is B's up to 8/3 (zero at 1,6, where A is 19,2) and A's
    // after (zero at 4, where B is 24): the top bars end there.
    ASSERT_EQ(env.minZeros.size(), 2u);
    EXPECT_NEAR(value(env.minZeros[0]), 1.6L, 1e-12L);
    EXPECT_NEAR(value(env.minZeros[1]), 4.0L, 1e-12L);
    // The largest M is positive over the whole span: zero at the supports only.
    ASSERT_EQ(env.maxZeros.size(), 2u);
    EXPECT_NEAR(value(env.maxZeros[0]), 0.0L, 1e-12L);
    EXPECT_NEAR(value(env.maxZeros[1]), 6.0L, 1e-12L);

    // Per sample, the governing row switches where 18x − 48 changes sign.
    ASSERT_EQ(env.samples.size(), 601u);
    for (const EnvelopeSample& s : env.samples) {
        const double MA = 20 * s.x - 5 * s.x * s.x, MB = 38 * s.x - 48 - 5 * s.x * s.x;
        EXPECT_NEAR(s.Mmax, std::max(MA, MB), 1e-9) << s.x;
        EXPECT_NEAR(s.Mmin, std::min(MA, MB), 1e-9) << s.x;
        if (std::abs(18 * s.x - 48) > 1e-9) {
            EXPECT_EQ(s.rowMmax, MB > MA ? 1 : 0) << s.x;
        }
        // V: A is 20 − 10x, B 38 − 10x, so B is always the larger.
        EXPECT_EQ(s.rowVmax, 1);
        EXPECT_EQ(s.rowVmin, 0);
    }
    // Sampled: B's largest sample is at 3,8 itself; the crossings lie within
    // one step of the exact ones, on the side where M ≥ 0.
    ASSERT_TRUE(env.sampledSagging);
    EXPECT_NEAR(env.sampledSagging->x, 3.8, 1e-12);
    ASSERT_EQ(env.sampledMinZeros.size(), 2u);
    EXPECT_NEAR(env.sampledMinZeros[0], 1.6, 0.0100001);
    EXPECT_NEAR(env.sampledMinZeros[1], 4.0, 0.0100001);
    EXPECT_TRUE(env.failedRows.empty()) << envelopeVerdict(env);
}

// The rule for the zero crossings asks whether any row's M lies beyond the
// allowance at a row's zero. Asked of every row it takes the square of the
// rows; the answer must stay that of asking every row, also where rows meet
// at one point, touch the allowance, or have no load.
TEST(Envelope, AnyRowBeyondAnswersAsAskingEveryRow) {
    const double L = 6;
    std::uint64_t state = 12345;
    auto uniform = [&state](double from, double to) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return from + (to - from) * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    auto hundredths = [](double v) { return std::round(v * 100) / 100; };
    // Groups of rows, each asked alone and all together.
    std::vector<std::vector<EnvelopeRow>> groups(4);
    auto add = [&groups, L](std::size_t group, double Q, double Ms, double Ts) {
        EnvelopeRow r;
        r.inputs = BeamInputs{L, Q, Ms, Ts};
        groups[group].push_back(r);
    };
    for (int k = 0; k < 200; ++k) {
        // Pinned at the right end as typed: M(L) is only the rounding of Ts.
        const double Q = hundredths(uniform(5, 60)), Ms = hundredths(uniform(0, 150));
        add(0, Q, Ms, hundredths(Q * L / 2 + Ms / L));
        // Pinned at the left end: every zero at 0.
        add(1, Q, 0, hundredths(uniform(0, 200)));
        // Anything, upward loads among them.
        add(2, hundredths(uniform(-40, 60)), hundredths(uniform(-150, 150)), hundredths(uniform(-200, 200)));
    }
    for (int k = 0; k < 50; ++k) add(3, 20, 45, 60);  // the same row many times
    add(3, 0, 0, 0);                                  // no action at all
    add(3, 0, -0.5, 0);                               // constant M
    add(3, 0, 12, 8);                                 // no load: straight M
    add(3, 10, 50, 0);                                // hogging everywhere, its vertex at 0
    std::vector<EnvelopeRow> all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    // Alone, each row's own boundary is the answer's.
    for (std::size_t k = 0; k < all.size(); k += 15) groups.push_back({all[k]});
    groups.push_back(all);
    const double allowances[] = {0.0, 1e-10, 0.01};
    std::size_t beyond = 0, within = 0;
    for (double allowanceValue : allowances) {
        const Ext allowance(allowanceValue);
        for (std::vector<EnvelopeRow> rows : groups) {
            // Rows whose largest M is the allowance itself, or a hair either side.
            for (double nudge : {-1e-9, 0.0, 1e-9}) {
                EnvelopeRow r;
                r.inputs = BeamInputs{L, 16, 50 - allowanceValue - nudge, 40};  // largest M at 2,5: 50 − Ms
                rows.push_back(r);
            }
            std::vector<Ext> xs;
            for (EnvelopeRow& r : rows) {
                r.exact = exactResults(r.inputs);
                for (int k = 0; k < r.exact.zeroCount; ++k) {
                    const Ext z = r.exact.zeros[k];
                    for (double step : {-1e-12, -1e-17, -2e-19, 0.0, 2e-19, 1e-17, 1e-12})
                        xs.push_back(z + Ext(step) * (z + Ext(1.0)));
                }
            }
            for (int k = 0; k <= 600; ++k) xs.push_back(Ext(k * 0.01));
            for (bool above : {true, false}) {
                // Where one row's answer turns as computed, the two neighbouring
                // abscissas: there rounding decides.
                for (const EnvelopeRow& r : rows) {
                    auto beyondAt = [&](Ext x) {
                        const Ext M = momentAt(r.inputs, x);
                        return above ? M > allowance : M < -allowance;
                    };
                    for (int k = 0; k < 600; ++k) {
                        Ext lo(k * 0.01), hi((k + 1) * 0.01);
                        const bool atLo = beyondAt(lo);
                        if (atLo == beyondAt(hi)) continue;
                        for (;;) {
                            const Ext mid = (lo + hi) / Ext(2);
                            if (!(lo < mid) || !(mid < hi)) break;
                            (beyondAt(mid) == atLo ? lo : hi) = mid;
                        }
                        xs.push_back(lo);
                        xs.push_back(hi);
                    }
                }
            }
            std::sort(xs.begin(), xs.end(), [](Ext a, Ext b) { return a < b; });
            for (bool above : {true, false}) {
                const std::vector<bool> got = detail::anyRowBeyond(rows, allowance, Ext(L), above, xs);
                ASSERT_EQ(got.size(), xs.size());
                std::size_t differ = 0;
                for (std::size_t k = 0; k < xs.size(); ++k) {
                    bool expected = false;
                    for (const EnvelopeRow& r : rows) {
                        const Ext M = momentAt(r.inputs, xs[k]);
                        if (above ? M > allowance : M < -allowance) expected = true;
                    }
                    (expected ? beyond : within) += 1;
                    if (got[k] != expected && differ++ < 5)
                        ADD_FAILURE()
                            << "x = " << value(xs[k]) << (above ? " above " : " below ") << allowanceValue
                            << " in " << rows.size() << " rows: expected " << expected;
                }
            }
        }
    }
    // Both answers occur often, so neither is given blindly.
    EXPECT_GT(beyond, 1000u);
    EXPECT_GT(within, 1000u);
}

TEST(Envelope, SupportFacesAndDistanceD) {
    CombinationTable t = twoCaseSpan();
    t.widthLeft = "0,3";
    t.widthRight = "0,4";
    t.distanceD = "0,5";
    const Envelope env = computeEnvelope("6", t, ',');
    // Faces at 0,15 and 5,8; d further in: 0,65 and 5,3.
    struct Case {
        const SectionValues& s;
        long double x, Mmax, Mmin, Vmax, Vmin;
    };
    const Case cases[] = {
        {env.left.face, 0.15L, 20 * 0.15L - 5 * 0.0225L, 38 * 0.15L - 48 - 5 * 0.0225L, 36.5L, 18.5L},
        {env.right.face, 5.8L, 38 * 5.8L - 48 - 5 * 33.64L, 20 * 5.8L - 5 * 33.64L, -20.0L, -38.0L},
        {*env.left.atD, 0.65L, 20 * 0.65L - 5 * 0.4225L, 38 * 0.65L - 48 - 5 * 0.4225L, 31.5L, 13.5L},
        {*env.right.atD, 5.3L, 38 * 5.3L - 48 - 5 * 28.09L, 20 * 5.3L - 5 * 28.09L, -15.0L, -33.0L},
    };
    ASSERT_TRUE(env.left.atD && env.right.atD);
    for (const Case& c : cases) {
        EXPECT_NEAR(value(c.s.x), c.x, 1e-12L);
        EXPECT_NEAR(value(c.s.Mmax.value), c.Mmax, 1e-9L) << c.x;
        EXPECT_NEAR(value(c.s.Mmin.value), c.Mmin, 1e-9L) << c.x;
        EXPECT_NEAR(value(c.s.Vmax.value), c.Vmax, 1e-9L) << c.x;
        EXPECT_NEAR(value(c.s.Vmin.value), c.Vmin, 1e-9L) << c.x;
    }
}

// The middle span (L 5) of a beam of three equal spans, pinned at both ends,
// g = 20 kN/m on every span and q = 15 kN/m patterned. With M hogging
// positive, the three-moment equations give 4M1 + M2 = (w1 + w2)L²/4 and
// M1 + 4M2 = (w2 + w3)L²/4, so: load on every span M1 = M2 = wL²/10; on the
// middle or on both outer spans wL²/20; on spans 1 and 2 M1 = 7wL²/60,
// M2 = wL²/30. Ts = wL/2 + (M1 − M2)/L.
TEST(Envelope, ThreeSpanBeamUnderPatternedLiveLoad) {
    const long double L = 5, g = 20, q = 15, L2 = L * L;
    CombinationTable t;
    t.rows = {
        row("q sulla campata", "35", "68,75", "68,75", "87,5", "87,5"),  // (g/10 + q/20)L²
        row("q sulle campate esterne", "20", "68,75", "68,75", "50", "50"),
        row("q sulle campate 1 e 2", "35", "93,75", "62,5", "93,75",
            "81,25"),  // (g/10 + 7q/60)L², (g/10 + q/30)L²
        row("q sulle campate 2 e 3", "35", "62,5", "93,75", "81,25", "93,75"),
    };
    const Envelope env = computeEnvelope("5", t, ',');
    // The largest span moment: live load on the span alone, gL²/8 − gL²/10 +
    // qL²/8 − qL²/20 at mid-span.
    ASSERT_TRUE(env.sagging);
    EXPECT_NEAR(value(env.sagging->value), g * L2 / 40 + 3 * q * L2 / 40, 1e-12L);
    EXPECT_NEAR(value(env.sagging->x), L / 2, 1e-12L);
    EXPECT_EQ(env.sagging->row, 0);
    // The largest support moment: live load on the two spans beside it; the
    // tie between the two supports goes to the left one.
    ASSERT_TRUE(env.hogging);
    EXPECT_NEAR(value(env.hogging->value), -(g / 10 + 7 * q / 60) * L2, 1e-12L);
    EXPECT_NEAR(value(env.hogging->x), 0.0L, 1e-12L);
    EXPECT_EQ(env.hogging->row, 2);
    // With live load on the outer spans only the middle span hogs everywhere
    // (gL²/8 − (g/10 + q/20)L² = −6,25 at mid-span): top bars run through,
    // the smallest M never crosses zero.
    EXPECT_TRUE(env.minZeros.empty());
    EXPECT_LT(env.samples[250].Mmin, 0);
    // The bottom bars: the largest M crosses zero at the outer roots of the
    // two unsymmetric rows, M = Ts·x − Ms − Q·x²/2 with (Ts, Ms) = (81,25, 62,5)
    // on the left and (93,75, 93,75) on the right.
    auto root = [](long double Ts, long double Ms, long double Q, int sign) {
        return (Ts + sign * std::sqrt(Ts * Ts - 2 * Q * Ms)) / Q;
    };
    ASSERT_EQ(env.maxZeros.size(), 2u);
    EXPECT_NEAR(value(env.maxZeros[0]), root(81.25L, 62.5L, 35, -1), 1e-12L);
    EXPECT_NEAR(value(env.maxZeros[1]), root(93.75L, 93.75L, 35, +1), 1e-12L);
    EXPECT_NEAR(value(env.maxZeros[0]), L - value(env.maxZeros[1]), 1e-12L);  // symmetric beam
}

// A value as an engineer copies it from another analysis: rounded to 0,01.
std::string hundredths(long double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2Lf", v);
    std::string out = text;
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

// The right span (L2 5,2) of a beam of two spans (L1 4,3), pinned at both
// outer ends; g + q = 17,5 kN/m, g = 10 kN/m. The three-moment equation gives
// the middle support's M1 = (w1·L1³ + w2·L2³)/(8·(L1 + L2)); in the span
// Ts = w2·L2/2 + M1/L2 and Td = w2·L2 − Ts. Rounded to 0,01, each row leaves
// M(L) a few hundredths from zero, within its typed rounding.
TEST(Envelope, APinnedRightSupportKeepsItsZero) {
    const long double L1 = 4.3L, L2 = 5.2L, full = 17.5L, permanent = 10;
    auto spanRow = [&](const char* name, long double w1, long double w2) {
        const long double M1 = (w1 * L1 * L1 * L1 + w2 * L2 * L2 * L2) / (8 * (L1 + L2));
        const long double Ts = w2 * L2 / 2 + M1 / L2;
        return row(name, hundredths(w2).c_str(), hundredths(M1).c_str(), "0,00", hundredths(Ts).c_str(),
                   hundredths(w2 * L2 - Ts).c_str());
    };
    CombinationTable t;
    t.rows = {spanRow("q su entrambe", full, full), spanRow("q sulla seconda", permanent, full),
              spanRow("q sulla prima", full, permanent)};
    const Envelope env = computeEnvelope("5,2", t, ',');
    const long double end = value(Ext(5.2));
    EXPECT_TRUE(env.failedRows.empty()) << envelopeVerdict(env);
    for (const EnvelopeRow& r : env.rows) {
        SCOPED_TRACE(r.name);
        ASSERT_GT(r.exact.zeroCount, 0);
        EXPECT_EQ(value(r.exact.zeros[r.exact.zeroCount - 1]), end);
        EXPECT_GT(std::fabs(value(momentAt(r.inputs, Ext(r.inputs.L)))), 1e-6L);  // not zero as computed
    }
    // No row's M lies beyond its rounding at the pinned end: both curves end
    // at zero there, the bottom bars' zone and the top bars' alike.
    ASSERT_FALSE(env.maxZeros.empty());
    EXPECT_EQ(value(env.maxZeros.back()), end);
    ASSERT_FALSE(env.minZeros.empty());
    EXPECT_EQ(value(env.minZeros.back()), end);
    // The largest M is positive from its first zero on: no other zero there.
    EXPECT_EQ(env.maxZeros.size(), 2u);
}

// L 6, Q 10, EI 10000 kN·m²; w in metres.
TEST(Deflection, ClosedForms) {
    const long double L = 6, Q = 10, EI = 10000, L4 = L * L * L * L;
    const long double propped = (15 - std::sqrt(33.0L)) / 16;  // from the fixed end, = 1 − 0,4215
    struct Case {
        const char* name;
        const char *Ms, *Ts;
        long double w, x;
    } cases[] = {
        {"appoggiata", "0", "30", 5 * Q * L4 / (384 * EI), L / 2},
        {"incastrata", "30", "30", Q * L4 / (384 * EI), L / 2},  // Ms = QL²/12
        {"incastro e appoggio", "45", "37,5", (39 + 55 * std::sqrt(33.0L)) / 65536 * Q * L4 / EI,
         propped * L},  // Ms = QL²/8, Ts = 5QL/8; QL⁴/(184,6 EI)
    };
    for (const Case& c : cases) {
        CombinationTable t;
        t.rows = {row(c.name, "10", c.Ms, "", c.Ts, "")};
        t.EI = "10000";
        const Envelope env = computeEnvelope("6", t, ',');
        ASSERT_TRUE(env.deflection && env.deflection->rows[0].down) << c.name;
        EXPECT_NEAR(value(env.deflection->rows[0].down->w), c.w, 1e-15L) << c.name;
        EXPECT_NEAR(value(env.deflection->rows[0].down->x), c.x, 1e-9L) << c.name;
        EXPECT_FALSE(env.deflection->rows[0].up) << c.name;  // w ≥ 0 all along
    }
    EXPECT_NEAR(1 / ((39 + 55 * std::sqrt(33.0L)) / 65536), 184.634L, 0.001L);
    EXPECT_NEAR(1 - propped, 0.4215L, 0.0001L);
}

TEST(Deflection, QuasiPermanentRowAgainstTheLimits) {
    // Simply supported, L 6, EI 10000: 5QL⁴/384EI is 16,875 mm at Q 10, and
    // the limits are 24 mm (L/250) and 12 mm (L/500).
    CombinationTable t;
    t.rows = {row("SLU", "14", "0", "0", "42", "42", RowKind::ultimate),
              row("QP", "10", "0", "0", "30", "30", RowKind::quasiPermanent)};
    t.EI = "10000";
    const Envelope env = computeEnvelope("6", t, ',');
    ASSERT_TRUE(env.deflection && env.deflection->quasiPermanent);
    EXPECT_EQ(env.deflection->quasiPermanent->row, 1);
    // The ultimate row deflects more, but no limit is for it.
    ASSERT_TRUE(env.deflection->down);
    EXPECT_EQ(env.deflection->down->row, 1);
    EXPECT_EQ(env.deflection->ultimateRows, 1);
    EXPECT_NEAR(value(env.deflection->quasiPermanent->value), 5 * 10 * 1296.0L / (384 * 10000), 1e-15L);
    EXPECT_TRUE(env.deflection->within250);
    EXPECT_FALSE(env.deflection->within500);
    const std::string text = envelopeText(env, ',');
    EXPECT_NE(text.find("L/250 = 24 mm: verificata"), std::string::npos) << text;
    EXPECT_NE(text.find("L/500 = 12 mm: non verificata"), std::string::npos) << text;
    EXPECT_NE(text.find("freccia elastica della sezione non fessurata verso il basso, quasi permanente: "
                        "16,875 mm in x = 3 m "
                        "(QP)"),
              std::string::npos)
        << text;
}

// A row with a hogging left end bends up near it and down further on, its
// upward |w| the larger: L 6, Q 10, Ms 72, Ts 42 (M(6) = 0). Beside it a
// light simply supported row, 5·0,5·L⁴/384EI = 0,84375 mm down at mid-span,
// and an ultimate row that deflects far more. The largest downward w is
// the first row's, though its largest |w| is upward.
TEST(Deflection, DownwardAndUpwardApart) {
    const long double L = 6, EI = 10000;
    CombinationTable t;
    t.rows = {row("A", "10", "72", "0", "42", "18", RowKind::quasiPermanent),
              row("B", "0,5", "0", "0", "1,5", "1,5", RowKind::quasiPermanent),
              row("SLU", "14", "0", "0", "42", "42", RowKind::ultimate)};
    t.EI = "10000";
    const Envelope env = computeEnvelope("6", t, ',');
    ASSERT_TRUE(env.deflection);
    const DeflectionResult& d = *env.deflection;
    // Row A's w from its closed form, on a fine grid.
    auto wA = [&](long double x) {
        const long double Q = 10, Ms = 72, Ts = 42;
        const long double C = (Ts * L * L * L / 6 - Ms * L * L / 2 - Q * L * L * L * L / 24) / L;
        return (C * x - Ts * x * x * x / 6 + Ms * x * x / 2 + Q * x * x * x * x / 24) / EI;
    };
    long double down = 0, xDown = 0, up = 0, xUp = 0;
    for (int k = 0; k <= 600000; ++k) {
        const long double x = L * k / 600000, w = wA(x);
        if (w > down) down = w, xDown = x;
        if (w < up) up = w, xUp = x;
    }
    ASSERT_GT(-up, down);  // the row's largest |w| is upward
    ASSERT_TRUE(d.down && d.up);
    EXPECT_EQ(d.down->row, 0);
    EXPECT_NEAR(value(d.down->value), down, 1e-12L);
    EXPECT_NEAR(value(d.down->x), xDown, 2e-5L);
    EXPECT_EQ(d.up->row, 0);
    EXPECT_NEAR(value(d.up->value), up, 1e-12L);
    EXPECT_NEAR(value(d.up->x), xUp, 2e-5L);
    // B alone bends down only.
    ASSERT_TRUE(d.rows[1].down);
    EXPECT_FALSE(d.rows[1].up);
    EXPECT_NEAR(value(d.rows[1].down->w), 5 * 0.5L * L * L * L * L / (384 * EI), 1e-15L);
    // The limits take the downward one of the quasi-permanent rows.
    ASSERT_TRUE(d.quasiPermanent);
    EXPECT_EQ(d.quasiPermanent->row, 0);
    EXPECT_NEAR(value(d.quasiPermanent->value), down, 1e-12L);
    // Sizes in mm, the direction in the caption; the ultimate row left out
    // and said so.
    const std::string text = envelopeText(env, ',');
    const std::string label = "massima freccia elastica della sezione non fessurata";
    for (const std::string& line : {label + " verso il basso: 1,93", label + " verso l'alto: 2,46",
                                    label + " verso il basso, quasi permanente: 1,93",
                                    std::string("combinazioni SLU: ") + envelopeTexts::ultimateLeftOut})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    for (const EnvelopeItem& item : envelopeSummary(env, ',', Minus::sign))
        if (item.group == envelopeGroups[2]) {
            EXPECT_NE(item.row, "SLU") << itemText(item);
        }
}

TEST(Envelope, ReportsItsProgressToTheEnd) {
    CombinationTable t = twoCaseSpan();
    t.EI = "10000";
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    computeEnvelope("6", t, ',',
                    [&calls](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); });
    ASSERT_GT(calls.size(), 2u);
    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].second, calls.front().second);
        EXPECT_GE(calls[k].first, 0);
        EXPECT_LE(calls[k].first, calls[k].second);
        if (k > 0) {
            EXPECT_GE(calls[k].first, calls[k - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, calls.back().second);
    EXPECT_LT(calls.front().first, calls.front().second);
}

// An envelope keeps only the samples a diagram on screen draws; everything
// it gives must be what keeping every sample gives, to the bit: the texts,
// the deflection, the table's bytes and the points of the drawings, taken
// from the kept samples or worked out again. Spans from one sample under
// the kept count to several times it, with few kept so that every way of
// thinning is met.
TEST(Envelope, KeepingFewSamplesChangesNothingItGives) {
    CombinationTable t = twoCaseSpan();
    t.rows.push_back(row("C", "-3,5", "-12", "7", "4,25", "1", RowKind::quasiPermanent));
    t.EI = "2500";
    t.widthLeft = "0,3";
    t.distanceD = "0,45";
    const BeamInputs in{6, 10, 0, 20};
    for (const char* L : {"6", "0,99", "1", "7,77", "31,41", "250"}) {
        const Envelope all = detail::computeEnvelopeKeeping(L, t, ',', {}, std::int64_t{1} << 40);
        ASSERT_EQ(static_cast<std::int64_t>(all.samples.size()), all.sampleCount) << L;
        for (const std::int64_t shown :
             {std::int64_t{1}, std::int64_t{7}, std::int64_t{100}, all.sampleCount - 1}) {
            const Envelope few = detail::computeEnvelopeKeeping(L, t, ',', {}, shown);
            const std::string what = std::string("L = ") + L + ", kept " + std::to_string(shown);
            ASSERT_EQ(few.sampleCount, all.sampleCount) << what;
            ASSERT_LE(static_cast<std::int64_t>(few.samples.size()), shown + 1) << what;
            EXPECT_EQ(envelopeText(few, ','), envelopeText(all, ',')) << what;
            ASSERT_TRUE(few.deflection && all.deflection) << what;
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                for (auto side : {&RowDeflection::down, &RowDeflection::up}) {
                    const auto& a = all.deflection->rows[r].*side;
                    const auto& b = few.deflection->rows[r].*side;
                    ASSERT_EQ(a.has_value(), b.has_value()) << what;
                    if (a) {
                        EXPECT_EQ(value(a->x), value(b->x)) << what;
                        EXPECT_EQ(value(a->w), value(b->w)) << what;
                    }
                }
            }
            // Each kept sample is the one at its index, and the last is kept.
            for (const EnvelopeSample& s : few.samples) {
                const EnvelopeSample& e = all.samples[static_cast<std::size_t>(s.i)];
                EXPECT_EQ(std::vector<double>({s.x, s.Mmax, s.Mmin, s.Vmax, s.Vmin}),
                          std::vector<double>({e.x, e.Mmax, e.Mmin, e.Vmax, e.Vmin}))
                    << what << ", sample " << s.i;
            }
            ASSERT_FALSE(few.samples.empty());
            EXPECT_EQ(few.samples.back().i, all.samples.back().i) << what;
            for (const std::int64_t stride : {std::int64_t{1}, std::int64_t{3}, all.sampleCount / 4000 + 1}) {
                const auto a = envelopeSamplesEvery(all, stride), b = envelopeSamplesEvery(few, stride);
                ASSERT_EQ(a.size(), b.size()) << what;
                for (std::size_t k = 0; k < a.size(); ++k) {
                    EXPECT_EQ(a[k].i, b[k].i) << what;
                    EXPECT_EQ(std::vector<double>({a[k].x, a[k].Mmax, a[k].Mmin, a[k].Vmax, a[k].Vmin}),
                              std::vector<double>({b[k].x, b[k].Mmax, b[k].Mmin, b[k].Vmax, b[k].Vmin}))
                        << what << ", point " << k;
                    EXPECT_EQ(
                        std::vector<std::int32_t>({a[k].rowMmax, a[k].rowMmin, a[k].rowVmax, a[k].rowVmin}),
                        std::vector<std::int32_t>({b[k].rowMmax, b[k].rowMmin, b[k].rowVmax, b[k].rowVmin}))
                        << what << ", point " << k;
                }
            }
            const EnvelopeCurves ca = envelopeCurves(all), cb = envelopeCurves(few);
            EXPECT_EQ(ca.x, cb.x) << what;
            EXPECT_EQ(ca.Mmax, cb.Mmax) << what;
            EXPECT_EQ(ca.Mmin, cb.Mmin) << what;
            EXPECT_EQ(ca.Vmax, cb.Vmax) << what;
            EXPECT_EQ(ca.Vmin, cb.Vmin) << what;
            EXPECT_EQ(tableBytes(in, all), tableBytes(in, few)) << what;
        }
    }
}

TEST(Envelope, EveryRowIsCheckedAndAFailingOneNamed) {
    // Md 90 and Td 70 against L 6, Q 20, Ms 90, Ts 75 fail both equilibrium
    // checks (the end moment is 0, the shears add up to 145, not 120).
    CombinationTable t;
    t.rows = {row("buona", "20", "90", "0", "75", "45"), row("sbagliata", "20", "90", "90", "75", "70")};
    const Envelope env = computeEnvelope("6", t, ',');
    ASSERT_EQ(env.failedRows, std::vector<std::int32_t>{1});
    EXPECT_FALSE(env.rows[0].failed);
    const std::string verdict = envelopeVerdict(env);
    EXPECT_EQ(verdict.find("esito delle combinazioni: fuori tolleranza \"sbagliata\""), 0u) << verdict;
    EXPECT_EQ(verdict.find("buona"), std::string::npos);
}

TEST(Envelope, RefusesWhatCannotBeAnEnvelope) {
    struct Case {
        const char* L;
        CombinationTable table;
        const char* message;
    };
    CombinationTable badRow = twoCaseSpan();
    badRow.rows[1].Ts = "3x";
    CombinationTable wide = twoCaseSpan();
    wide.widthLeft = "7";
    wide.widthRight = "5,2";  // 3,5 + 2,6 > 6
    CombinationTable noStiffness = twoCaseSpan();
    noStiffness.EI = "0";
    const Case cases[] = {
        {"6", {}, "nessuna combinazione nel testo"},
        {"6", badRow, "combinazione \"B\": Ts: '3x' is not a valid floating point value"},
        {"0", twoCaseSpan(), "la luce L deve essere maggiore di zero"},
        {"6", wide, "le facce degli appoggi si sovrappongono: le larghezze superano la luce"},
        {"6", noStiffness, "EI deve essere maggiore di zero"},
    };
    for (const Case& c : cases) {
        try {
            computeEnvelope(c.L, c.table, ',');
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
}  // namespace menutrave
