/*
 * Solves the span in closed form, in extended arithmetic. Both exactResults overloads let extremes
 * fill everything but the zeros and take the roots of M over the whole line from allRoots, then
 * keep those inside the span. The overload with a rounding first moves roots onto the supports,
 * and only then filters them and drops a sagging or hogging moment too small to count. That order
 * matters, because a root just outside the span would otherwise be lost before it could be moved.
 */
#include "calc/exact.h"

#include <cmath>
#include <utility>

namespace menutrave {

namespace {

bool isZero(Ext v) { return !(v < Ext(0.0)) && !(v > Ext(0.0)); }

}  // namespace

Ext squareRoot(Ext v) {
    if (!(v > Ext(0.0))) return Ext(0.0);
    // A double start then two Newton steps: each roughly doubles the bits,
    // so 53 become more than the 64 of the significand.
    Ext s(std::sqrt(v.store()));
    // A positive v too small for a double is stored as 0, and this start keeps v / s from dividing
    // by zero.
    if (!(s > Ext(0.0))) s = Ext(1e-300);
    for (int step = 0; step < 2; ++step) s = (s + v / s) / Ext(2);
    return s;
}

Ext momentAt(const BeamInputs& in, Ext x) {
    // Each operation rounds, so regrouping these products could change the last bits of M.
    Ext a = x * x;
    a = a * Ext(in.Q);
    a = a / Ext(2);
    Ext b = Ext(in.Ts) * x;
    b = b + Ext(-in.Ms);
    return b - a;
}

Ext shearAt(const BeamInputs& in, Ext x) { return Ext(in.Ts) - Ext(in.Q) * x; }

namespace {

// Every real root of M, ascending; M identically 0 has none.
int allRoots(const BeamInputs& in, Ext roots[2]) {
    const Ext Q(in.Q), Ms(in.Ms), Ts(in.Ts), zero(0.0);
    int count = 0;
    if (isZero(Q)) {
        if (!isZero(Ts)) roots[count++] = Ms / Ts;
    } else {
        // Q/2 x^2 - Ts x + Ms = 0. The root whose formula would subtract
        // nearly equal values is taken from the product of the roots instead.
        Ext c = Q * Ms;
        // With Q = 2, Ts = 5, Ms = 4, c is 16 and the discriminant 9, so s = 3 and t = 8; the
        // roots are 8/2 = 4 and 2*4/8 = 1, swapped below into 1, 4.
        c = c * Ext(2);
        const Ext discriminant = Ts * Ts - c;
        if (!(discriminant < zero)) {
            const Ext s = squareRoot(discriminant);
            // The square root takes the sign of Ts, so the two magnitudes add and no digits
            // cancel.
            const Ext t = Ts < zero ? Ts - s : Ts + s;
            roots[count++] = t / Q;
            // A zero discriminant is a double root, already stored; a zero t could not be divided
            // by.
            if (!isZero(t) && discriminant > zero) roots[count++] = Ms * Ext(2) / t;
        }
    }
    if (count == 2 && roots[1] < roots[0]) std::swap(roots[0], roots[1]);
    return count;
}

Ext distance(Ext a, Ext b) { return a < b ? b - a : a - b; }

// The largest |M| between a and b, either in order: at the ends or at the
// stationary point between them.
Ext largestMagnitude(const BeamInputs& in, Ext a, Ext b) {
    if (b < a) std::swap(a, b);
    const Ext zero(0.0);
    Ext largest = distance(momentAt(in, a), zero);
    const Ext atB = distance(momentAt(in, b), zero);
    if (atB > largest) largest = atB;
    if (!isZero(Ext(in.Q))) {
        const Ext x = Ext(in.Ts) / Ext(in.Q);
        if (x > a && x < b) {
            const Ext atX = distance(momentAt(in, x), zero);
            if (atX > largest) largest = atX;
        }
    }
    return largest;
}

// Everything but the zeros.
ExactResults extremes(const BeamInputs& in) {
    ExactResults p;
    const Ext L(in.L), Q(in.Q), Ms(in.Ms), Ts(in.Ts), zero(0.0);

    if (Q > zero) {
        const Ext x = Ts / Q;
        if (x > zero && x < L) {
            p.hasMax = true;
            p.xMax = x;
            Ext a = Ts * Ts;
            a = a / Q;
            a = a / Ext(2);
            p.MMax = a - Ms;
        }
    }

    p.M0 = momentAt(in, zero);
    p.ML = momentAt(in, L);
    p.V0 = shearAt(in, zero);
    p.VL = shearAt(in, L);
    // The ends, then the stationary point where it lies inside the span.
    ExactMoment candidates[3] = {{zero, p.M0}, {L, p.ML}, {zero, zero}};
    // A negative L leaves x = 0 as the only candidate.
    int candidateCount = L < zero ? 1 : 2;
    if (!isZero(Q)) {
        const Ext x = Ts / Q;
        if (x > zero && x < L) {
            Ext a = Ts * Ts;
            a = a / Q;
            a = a / Ext(2);
            candidates[candidateCount++] = {x, a - Ms};
        }
    }
    for (int k = 0; k < candidateCount; ++k) {
        const ExactMoment& c = candidates[k];
        // The stationary point comes last whatever its x, so a tie has to compare abscissas rather
        // than rely on the order of the candidates.
        if (c.M > zero && (!p.sagging || c.M > p.sagging->M || (!(c.M < p.sagging->M) && c.x < p.sagging->x)))
            p.sagging = c;
        if (c.M < zero && (!p.hogging || c.M < p.hogging->M || (!(c.M > p.hogging->M) && c.x < p.hogging->x)))
            p.hogging = c;
    }
    return p;
}

void keepWithinSpan(ExactResults& p, const Ext roots[2], int count, Ext L) {
    const Ext zero(0.0);
    for (int k = 0; k < count; ++k) {
        // Both ends are included, so a root placed exactly on a support is kept. Roots must arrive
        // ascending, since the next test looks only at the last zero kept.
        if (roots[k] < zero || roots[k] > L) continue;
        // Two roots put on one support are one zero.
        if (p.zeroCount > 0 && !(p.zeros[p.zeroCount - 1] < roots[k])) continue;
        p.zeros[p.zeroCount++] = roots[k];
    }
}

}  // namespace

ExactResults exactResults(const BeamInputs& in) {
    ExactResults p = extremes(in);
    Ext roots[2]{Ext(0.0), Ext(0.0)};
    const int count = allRoots(in, roots);
    for (int k = 0; k < count; ++k)
        if (!(roots[k] < Ext(0.0)) && !(roots[k] > Ext(in.L))) p.zeros[p.zeroCount++] = roots[k];
    return p;
}

ExactResults exactResults(const BeamInputs& in, const SupportRounding& rounding) {
    ExactResults p = extremes(in);
    p.rounding = rounding;
    Ext roots[2]{Ext(0.0), Ext(0.0)};
    const int count = allRoots(in, roots);
    const Ext L(in.L), zero(0.0);
    if (count > 0 && !(L < zero)) {
        const Ext supports[2] = {zero, L};
        const Ext moments[2] = {p.M0, p.ML};
        const Ext widths[2] = {rounding.left, rounding.right};
        for (int s = 0; s < 2; ++s) {
            // M at the support itself must be within the width before any root is considered.
            if (distance(moments[s], zero) > widths[s]) continue;
            int nearest = 0;
            if (count == 2 && distance(roots[1], supports[s]) < distance(roots[0], supports[s])) nearest = 1;
            // With Q = 0, Ts = 10, Ms = 0.01 and a left width of 0.02, the root is 0.001 and |M|
            // reaches only 0.01 on the way to x = 0, so the root becomes 0.
            if (largestMagnitude(in, roots[nearest], supports[s]) > widths[s]) continue;
            roots[nearest] = supports[s];
            (s == 0 ? p.zeroAtLeft : p.zeroAtRight) = true;
        }
        // Moving a root can reverse the pair, and keepWithinSpan needs it ascending.
        if (count == 2 && roots[1] < roots[0]) std::swap(roots[0], roots[1]);
    }
    keepWithinSpan(p, roots, count, L);
    // A moment exactly equal to the rounding still counts as within it.
    if (p.sagging && !(p.sagging->M > roundingAt(rounding, p.sagging->x, L))) {
        p.sagging.reset();
        p.saggingWithinRounding = true;
    }
    if (p.hogging && !(-p.hogging->M > roundingAt(rounding, p.hogging->x, L))) {
        p.hogging.reset();
        p.hoggingWithinRounding = true;
    }
    return p;
}

Ext roundingAt(const SupportRounding& rounding, Ext x, Ext L) {
    if (!(L > Ext(0.0))) return rounding.left;
    // With left 0.02, right 0.06 and L = 4, x = 1 gives 0.02 + 0.04*1/4 = 0.03.
    Ext grown = rounding.right - rounding.left;
    grown = grown * x;
    return rounding.left + grown / L;
}

Ext momentAsTyped(const BeamInputs& in, const ExactResults& exact, Ext x) {
    const Ext zero(0.0), L(in.L);
    // Only an x exactly on a support is treated this way, which a zero moved there by exactResults
    // is. A moment equal to the width gives 0, matching the test that moves the roots.
    if (isZero(x) && !(distance(exact.M0, zero) > exact.rounding.left)) return zero;
    if (!(x < L) && !(x > L) && !(distance(exact.ML, zero) > exact.rounding.right)) return zero;
    return momentAt(in, x);
}

}  // namespace menutrave
