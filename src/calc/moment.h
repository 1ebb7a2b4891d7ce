// Sampling of M(x) = Ts*x - Ms - Q*x^2/2 every dx along the span.
#pragma once

#include <cstdint>
#include <optional>

#include "calc/currency.h"
#include "calc/extended.h"
#include "calc/soft_sampler.h"

namespace menutrave {

struct BeamInputs {
    double L = 0;   // span, m
    double Q = 0;   // load, kN/m
    double Ms = 0;  // left support moment, kN*m, hogging positive
    double Ts = 0;  // left support shear, kN
};

// The double nearest to 0.01 (bits 3F847AE147AE147B).
inline constexpr double dx = 0.01;

// q = L / dx stays in extended: a quotient rounded to double first would
// give other counts for many spans. Throws as WholeThroughText.
inline std::int32_t intervalCount(double L) { return WholeThroughText(Ext(L) / Ext(dx)); }

struct MomentSample {
    std::int32_t i = 0;
    double x = 0;  // m
    double M = 0;  // kN*m
};

// The inputs as every sample uses them, converted once for a whole loop:
// with the software extended type a conversion costs as much as a product.
struct SampleTerms {
    explicit SampleTerms(const BeamInputs& in)
        : Q(in.Q),
          Ts(in.Ts),
          minusMs(-in.Ms),
          halfL(Ext(in.L) / Ext(2)),
          halfLStored(halfL.store()),
          halfLIsDouble(Ext(halfLStored) == halfL)
#ifndef MENUTRAVE_EXT_HARDWARE
          ,
          prepared(dx, in.Q, in.Ts, in.Ms)
#endif
    {
    }
    Ext Q, Ts, minusMs, halfL;
    // L/2 as a double where that is exact (all but the smallest spans): a
    // comparison of exact values then needs no conversion of x.
    double halfLStored;
    bool halfLIsDouble;
#ifndef MENUTRAVE_EXT_HARDWARE
    // The same steps with the work common to the run's samples done once.
    soft::PreparedSampler prepared;
#endif
};

// x = i*dx stored; then a = ((x*x)*Q)/2, b = Ts*x + (-Ms), M = b - a stored.
inline MomentSample sampleByGeneralSteps(const SampleTerms& t, std::int32_t i) {
    const double x = (Ext(i) * Ext(dx)).store();
    Ext a = Ext(x) * Ext(x);
    a = a * t.Q;
    a = a / Ext(2);
    Ext b = t.Ts * Ext(x);
    b = b + t.minusMs;
    const double M = (b - a).store();
    return MomentSample{i, x, M};
}

inline MomentSample sampleAt(const SampleTerms& t, std::int32_t i) {
#ifndef MENUTRAVE_EXT_HARDWARE
    MomentSample s{i, 0, 0};
    if (t.prepared.sample(i, s.x, s.M)) return s;
#endif
    return sampleByGeneralSteps(t, i);
}

inline MomentSample sampleAt(const BeamInputs& in, std::int32_t i) { return sampleAt(SampleTerms(in), i); }

// Hands f the samples from `first` up to `end` (not included) in order,
// each as sampleAt gives it, while f returns true. The software type works
// them out two at a time, so that the processor overlaps the work of both.
template <class F>
void forEachSample(const SampleTerms& t, std::int64_t first, std::int64_t end, F&& f) {
    std::int64_t i = first;
#ifndef MENUTRAVE_EXT_HARDWARE
    for (; i + 1 < end; i += 2) {
        const auto at = static_cast<std::int32_t>(i);
        double x[2] = {0, 0}, M[2] = {0, 0};
        const unsigned answered = t.prepared.samplePair(at, x, M);
        if (!f((answered & 1u) != 0 ? MomentSample{at, x[0], M[0]} : sampleByGeneralSteps(t, at))) return;
        if (!f((answered & 2u) != 0 ? MomentSample{at + 1, x[1], M[1]} : sampleByGeneralSteps(t, at + 1)))
            return;
    }
#endif
    for (; i < end; ++i)
        if (!f(sampleAt(t, static_cast<std::int32_t>(i)))) return;
}

enum class ZeroReport { none, firstZero, lastZero };

struct MomentTracker {
    double Mmax = 0;
    double xmax = 0;
    double xpn = 0;
    double Mpn = 0;

    void reset() { *this = MomentTracker{}; }

    // Three rules in order, each seeing what the previous one changed. The
    // abscissa to show is the sample's own x.
    ZeroReport observe(const SampleTerms& t, const MomentSample& s) {
        if (!(s.M < Mmax)) {
            Mmax = s.M;
            xmax = s.x;
        }
        ZeroReport report = ZeroReport::none;
        if (!(s.M > 0) && (t.halfLIsDouble ? t.halfLStored > s.x : t.halfL > Ext(s.x))) {
            xpn = s.x;
            Mpn = s.M;
            report = ZeroReport::firstZero;
        }
        if (!(s.M > 0) && s.x > xpn && s.M > Mpn) report = ZeroReport::lastZero;
        return report;
    }
    ZeroReport observe(const BeamInputs& in, const MomentSample& s) { return observe(SampleTerms(in), s); }
};

// What the labels can soundly show, beside the rules above, which stay the
// reference: a label keeps the tracker's sample wherever that sample means
// what the caption says, and takes another only where it does not.
//
// - Only samples within the span count: the last one, a step past the end
//   when n = 100*L, is drawn but shows nothing.
// - "primo nullo" / "ultimo nullo": the non-positive sample next to where the
//   sagging part of the span begins / ends, so within one step of that sign
//   change of M. A support where M is zero as typed (`leftZero`,
//   `rightZero`) counts as non-positive. Where the tracker's sample is not
//   such a sample, the first beginning / the last end is taken; where there
//   is none, nothing.
// - The largest moment follows the tracker's rule over the samples within
//   the span; where none has M >= 0 it stays 0 with no position.
class SoundLabels {
public:
    // `lastInSpan`: the index of the last sample not past the span's end, -1
    // when there is none.
    SoundLabels(std::int64_t lastInSpan, bool leftZero, bool rightZero)
        : lastInSpan_(lastInSpan), leftZero_(leftZero), rightZero_(rightZero) {}

    // Every sample in order, with what the tracker reported for it.
    void observe(const MomentSample& s, ZeroReport rules) {
        if (s.i > lastInSpan_) {
            if (rules == ZeroReport::lastZero) {
                ruleLast_ = s;
                ruleLastSound_ = false;
            }
            return;
        }
        const bool zeroSupport = (s.i == 0 && leftZero_) || (s.i == lastInSpan_ && rightZero_);
        const bool positive = s.M > 0 && !zeroSupport;
        if (!(s.M < Mmax_)) {
            Mmax_ = s.M;
            xmax_ = s.x;
        }
        if (!(s.M < 0)) hasMax_ = true;
        if (previous_) {
            if (!previousPositive_ && positive) {
                if (!begins_) begins_ = previous_;
                if (ruleFirst_ && ruleFirst_->i == previous_->i) ruleFirstSound_ = true;
            }
            if (previousPositive_ && !positive) ends_ = s;
        }
        if (rules == ZeroReport::firstZero) {
            ruleFirst_ = s;
            ruleFirstSound_ = false;
        } else if (rules == ZeroReport::lastZero) {
            ruleLast_ = s;
            ruleLastSound_ = previous_ && previousPositive_ && !positive;
        }
        previous_ = s;
        previousPositive_ = positive;
    }

    std::optional<MomentSample> firstZero() const { return ruleFirstSound_ ? ruleFirst_ : begins_; }
    std::optional<MomentSample> lastZero() const { return ruleLastSound_ ? ruleLast_ : ends_; }
    double Mmax() const { return Mmax_; }
    // None where no sample within the span has M >= 0.
    std::optional<double> xmax() const { return hasMax_ ? std::optional<double>(xmax_) : std::nullopt; }

private:
    std::int64_t lastInSpan_;
    bool leftZero_, rightZero_;
    double Mmax_ = 0, xmax_ = 0;
    bool hasMax_ = false;
    std::optional<MomentSample> previous_;
    bool previousPositive_ = false;
    std::optional<MomentSample> begins_, ends_;
    std::optional<MomentSample> ruleFirst_, ruleLast_;
    bool ruleFirstSound_ = false, ruleLastSound_ = false;
};

struct DiagramPoint {
    double X = 0;  // 100*x, cm
    double Y = 0;  // -M, kN*m
};

inline DiagramPoint diagramPoint(const MomentSample& s) {
    // X = Ext(x) * Ext(100), stored: 100 has 5 significant bits, so the
    // extended product of any double is exact and its store is the one
    // rounding of a product of doubles, in any precision that evaluates it.
    // Y = -1 * M is an exact negation, the same in any precision.
    return DiagramPoint{s.x * 100.0, -s.M};
}

}  // namespace menutrave
