// 1063 real spans of continuous beams, their end actions typed rounded to
// 0,01: the checks raise no false alarm, and the zero labels stand within a
// step (and what the rounding moves) of the zeros that bound the sagging
// part of the span.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "calc/currency.h"
#include "calc/moment.h"
#include "command/calculate.h"
#include "command/checks.h"
#include "command/envelope.h"
#include "support/continuous_beams.h"

namespace menutrave {
namespace {

using testing::CorpusSpan;

const std::vector<CorpusSpan>& corpus() {
    static const std::vector<CorpusSpan> spans = testing::continuousBeamCorpus();
    return spans;
}

// How far rounding Ms and Ts to 0,01 can move a zero at x.
long double roundingShift(const CorpusSpan& s, long double x) {
    const long double V = std::fabs(s.Ts - s.Q * x);
    return (0.005L * x + 0.005L) / V;
}

// The zeros of the exact M that bound its sagging part within [0, L] (Q > 0
// throughout the corpus, so that part is one interval). Where the sagging
// part reaches a support with a zero just past it, closer than a step and
// what the rounding moves, the typed values may put that zero on the
// support: that support is then `maybe`, either answer being sound.
struct TrueZero {
    std::optional<long double> at, maybe;
};
struct TrueZeros {
    bool sagging = false;
    TrueZero begins, ends;
};

TrueZeros trueZeros(const CorpusSpan& s) {
    TrueZeros z;
    const long double xm = std::fmin(std::fmax(s.Ts / s.Q, 0.0L), s.L);
    const auto M = [&](long double x) { return s.Ts * x - s.Ms - s.Q * x * x / 2; };
    // The solves leave 1e-16 or so where a moment is 0, at pinned ends.
    if (!(M(xm) > 1e-9L)) return z;
    z.sagging = true;
    const long double root = std::sqrt(s.Ts * s.Ts - 2 * s.Q * s.Ms);
    const long double r1 = (s.Ts - root) / s.Q, r2 = (s.Ts + root) / s.Q;
    if (!(M(0) > 1e-9L)) z.begins.at = std::fmax(r1, 0.0L);
    else if (-r1 <= dx + roundingShift(s, 0)) z.begins.maybe = 0;
    if (!(M(s.L) > 1e-9L)) z.ends.at = std::fmin(r2, s.L);
    else if (r2 - s.L <= dx + roundingShift(s, s.L)) z.ends.maybe = s.L;
    return z;
}

std::optional<double> number(const std::string& label) {
    try {
        return currencyToDouble(ParseCurrency(label, ','));
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Whether a label stands for the true zero as the rule asks: within one step
// plus what the rounding moves, or no number where there is no zero.
bool labelFits(const std::optional<double>& label, const TrueZero& zero, const CorpusSpan& s) {
    const auto near = [&](long double x) {
        return label && std::fabs(*label - x) <= dx + roundingShift(s, x) + 1e-9L;
    };
    if (zero.at) return near(*zero.at);
    if (zero.maybe) return !label || near(*zero.maybe);
    return !label;
}

TEST(ContinuousBeamCorpus, TheTwoSolvesAgreeAndTheSpansAreReal) {
    const auto& spans = corpus();
    ASSERT_EQ(spans.size(), 1063u);
    int pinnedRight = 0;
    for (const CorpusSpan& s : spans) {
        // The load shared between the ends (a support moment may sag where
        // a light span lies beside heavy ones).
        EXPECT_NEAR(static_cast<double>(s.Ts + s.Td), static_cast<double>(s.Q * s.L), 1e-9);
        pinnedRight += s.pinnedRight;
    }
    EXPECT_GT(pinnedRight, 100);
}

TEST(ContinuousBeamCorpus, NoEquilibriumCheckFails) {
    for (const CorpusSpan& s : corpus()) {
        const auto lines = runChecks(readForm(s.typed, ','), ',', std::nullopt, Minus::hyphen);
        ASSERT_FALSE(anyCheckFailed(lines)) << "beam " << s.beam << " span " << s.span << "\n"
                                            << checksText(lines);
    }
}

TEST(ContinuousBeamCorpus, LabelsStandForTheZerosAndTheMaximum) {
    for (const CorpusSpan& s : corpus()) {
        SCOPED_TRACE("beam " + std::to_string(s.beam) + " span " + std::to_string(s.span) + ": " +
                     *s.typed.L + " " + *s.typed.Q + " " + *s.typed.Ms + " " + *s.typed.Ts);
        const Results r = calculateResults(readForm(s.typed, ','), ',');
        const TrueZeros z = trueZeros(s);
        const auto shownZero = [](const TrueZero& zero) {
            return zero.at      ? std::to_string(static_cast<double>(*zero.at))
                   : zero.maybe ? "none or " + std::to_string(static_cast<double>(*zero.maybe))
                                : std::string("none");
        };
        EXPECT_TRUE(labelFits(number(r.labels.pntxt), z.begins, s))
            << r.labels.pntxt << " for " << shownZero(z.begins);
        EXPECT_TRUE(labelFits(number(r.labels.untxt), z.ends, s))
            << r.labels.untxt << " for " << shownZero(z.ends);
        if (!z.sagging) {
            // No position, or at most what the rounding leaves at a support
            // whose moment is zero (M(L) = 0 typed as 0,01, say).
            const auto position = number(r.labels.xmaxtxt);
            const auto moment = number(r.labels.Mcamptxt);
            ASSERT_TRUE(moment);
            EXPECT_LE(*moment, 0.005L * (s.L + 1) + 1e-9L);
            if (position) {
                EXPECT_TRUE(*position <= dx || *position >= s.L - dx) << *position;
            }
        } else {
            const long double x = std::fmin(std::fmax(s.Ts / s.Q, 0.0L), s.L);
            const auto shown = number(r.labels.xmaxtxt);
            ASSERT_TRUE(shown);
            EXPECT_LE(std::fabs(*shown - x), dx + 0.005L / s.Q + 1e-9L);
        }
        // The exact zeros of the results include those of the sagging part.
        for (const auto& zero : {z.begins.at, z.ends.at}) {
            if (!zero) continue;
            bool found = false;
            for (int k = 0; k < r.exact.zeroCount; ++k)
                found |= std::fabs(r.exact.zeros[k].store() - *zero) <= roundingShift(s, *zero) + 1e-9L;
            EXPECT_TRUE(found) << static_cast<double>(*zero);
        }
    }
}

// Q times 1,35, four decimals: exact, as the load is data.
std::string exactText(long double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4Lf", v);
    std::string out = text;
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

// Every span with a pinned right end: the exact results and the envelope of
// its row with the same span under 1,35 times the load (its end actions
// rounded as the first's) keep the zero at the support, whatever each row's
// M(L) carries of its rounding.
TEST(ContinuousBeamCorpus, APinnedRightEndKeepsItsZero) {
    int checked = 0;
    for (const CorpusSpan& s : corpus()) {
        if (!s.pinnedRight) continue;
        SCOPED_TRACE("beam " + std::to_string(s.beam) + " span " + std::to_string(s.span) + ": " +
                     *s.typed.L + " " + *s.typed.Q + " " + *s.typed.Ms + " " + *s.typed.Ts);
        ++checked;
        const long double factor = 1.35L;
        CombinationTable table;
        table.rows = {
            CombinationRow{"G+Q", RowKind::unspecified, *s.typed.Q, *s.typed.Ms, *s.typed.Md, *s.typed.Ts,
                           *s.typed.Td, std::nullopt},
            CombinationRow{"1,35 (G+Q)", RowKind::ultimate, exactText(factor * s.Q),
                           testing::hundredthsText(factor * s.Ms), testing::hundredthsText(factor * s.Md),
                           testing::hundredthsText(factor * s.Ts), testing::hundredthsText(factor * s.Td),
                           std::nullopt}};
        const Envelope env = computeEnvelope(*s.typed.L, table, ',');
        const long double L = env.L;
        for (const EnvelopeRow& r : env.rows) {
            ASSERT_GT(r.exact.zeroCount, 0) << r.name;
            EXPECT_EQ(r.exact.zeros[r.exact.zeroCount - 1].store(), L) << r.name;
        }
        ASSERT_FALSE(env.maxZeros.empty());
        EXPECT_EQ(env.maxZeros.back().store(), L);
        ASSERT_FALSE(env.minZeros.empty());
        EXPECT_EQ(env.minZeros.back().store(), L);
    }
    EXPECT_GT(checked, 100);
}

// What the sampling rules alone and the old 0,5 % tolerance made of the same
// spans: printed for the record, and there must be something to repair.
TEST(ContinuousBeamCorpus, WhatTheOldRulesGave) {
    int falseAlarms = 0, lastZeroFaults = 0, firstZeroFaults = 0, maxPositionFaults = 0, exactZeroDropped = 0;
    for (const CorpusSpan& s : corpus()) {
        const FormReading reading = readForm(s.typed, ',');
        const BeamInputs in = reading.beamInputs();
        // Ts*L - Ms - Q*L^2/2 against -Md, and Ts + Td against Q*L, with
        // max(0,005 * the larger term, 0,01).
        const auto alarm = [](long double a, long double b) {
            return std::fabs(a - b) > std::fmax(0.005L * std::fmax(std::fabs(a), std::fabs(b)), 0.01L);
        };
        const long double L = in.L, Ts = in.Ts, Ms = in.Ms, Q = in.Q;
        falseAlarms +=
            alarm(Ts * L - Ms - Q * L * L / 2, -*reading.Md.value) || alarm(Ts + *reading.Td.value, Q * L);

        MomentTracker tracker;
        std::optional<double> first, last;
        const std::int32_t n = intervalCount(in.L);
        for (std::int32_t i = 0; i <= n + 1; ++i) {
            const MomentSample sample = sampleAt(in, i);
            const ZeroReport report = tracker.observe(in, sample);
            if (report == ZeroReport::firstZero) first = sample.x;
            if (report == ZeroReport::lastZero) last = sample.x;
        }
        const TrueZeros z = trueZeros(s);
        const auto off = [](const std::optional<double>& shown, const std::optional<long double>& zero) {
            if (!zero) return shown.has_value();
            return !shown || std::fabs(*shown - *zero) > 0.02L;
        };
        firstZeroFaults += off(first, z.begins.at);
        lastZeroFaults += off(last, z.ends.at);
        maxPositionFaults += !z.sagging;  // the rules show "Momento in campata 0" at 0
        const ExactResults plain = exactResults(in);
        exactZeroDropped +=
            s.pinnedRight && !(plain.zeroCount > 0 &&
                               plain.zeros[plain.zeroCount - 1].store() > static_cast<double>(s.L) - 0.001);
    }
    std::cout << "old rules on " << corpus().size() << " spans: " << falseAlarms << " false alarms, "
              << lastZeroFaults << " 'ultimo nullo' and " << firstZeroFaults
              << " 'primo nullo' more than 2 cm off, " << maxPositionFaults
              << " spans with no sagging given a position, " << exactZeroDropped
              << " pinned right ends whose exact zero was dropped\n";
    EXPECT_GT(falseAlarms, 0);
    EXPECT_GT(lastZeroFaults, 0);
}

}  // namespace
}  // namespace menutrave
