// Sampling of M(x) = Ts*x - Ms - Q*x^2/2 every dx along the span.
#pragma once

#include <cstdint>

#include "calc/currency.h"
#include "calc/extended.h"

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
        : Q(in.Q), Ts(in.Ts), minusMs(-in.Ms), halfL(Ext(in.L) / Ext(2)) {}
    Ext Q, Ts, minusMs, halfL;
};

// x = i*dx stored; then a = ((x*x)*Q)/2, b = Ts*x + (-Ms), M = b - a stored.
inline MomentSample sampleAt(const SampleTerms& t, std::int32_t i) {
    const double x = (Ext(i) * Ext(dx)).store();
    Ext a = Ext(x) * Ext(x);
    a = a * t.Q;
    a = a / Ext(2);
    Ext b = t.Ts * Ext(x);
    b = b + t.minusMs;
    const double M = (b - a).store();
    return MomentSample{i, x, M};
}

inline MomentSample sampleAt(const BeamInputs& in, std::int32_t i) { return sampleAt(SampleTerms(in), i); }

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
        if (!(s.M > 0) && t.halfL > Ext(s.x)) {
            xpn = s.x;
            Mpn = s.M;
            report = ZeroReport::firstZero;
        }
        if (!(s.M > 0) && s.x > xpn && s.M > Mpn) report = ZeroReport::lastZero;
        return report;
    }
    ZeroReport observe(const BeamInputs& in, const MomentSample& s) { return observe(SampleTerms(in), s); }
};

struct DiagramPoint {
    double X = 0;  // 100*x, cm
    double Y = 0;  // -M, kN*m
};

inline DiagramPoint diagramPoint(const MomentSample& s) {
    // Y = -1 * M is an exact negation, the same in any precision.
    return DiagramPoint{(Ext(s.x) * Ext(100)).store(), -s.M};
}

}  // namespace menutrave
