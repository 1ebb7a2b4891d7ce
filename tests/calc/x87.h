// The x87 FPU as the reference for the software extended type: its values
// as the format's fields, and its truncating store.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calc/moment.h"
#include "calc/softext.h"

static_assert(LDBL_MANT_DIG == 64, "the comparison with the FPU needs the x87 extended type");

namespace menutrave::x87 {

inline soft::SoftExt fields(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    soft::SoftExt s;
    std::memcpy(&s.sig, bytes, 8);
    std::memcpy(&s.signExp, bytes + 8, 2);
    return s;
}

inline long double value(soft::SoftExt s) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &s.sig, 8);
    std::memcpy(bytes + 8, &s.signExp, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// Truncating store of the SSE3 instruction set: the lowest 64-bit integer
// for NaN, infinities and values beyond the range.
inline std::int64_t truncate(long double v) {
    std::int64_t r;
    __asm__("fisttpll %0" : "=m"(r) : "t"(v) : "st");
    return r;
}

// Sample i's six steps on the FPU, and whether the software type's prepared
// sampler answers it: not for x = 0, an exact zero, or addends 64 or more
// binary places apart, as the FPU's own exponents (frexp) tell.
struct Sample {
    double x = 0, M = 0;
    bool answered = false;
};

inline Sample sample(double Q, double Ts, double Ms, std::int32_t i) {
    // volatile: the FPU must compute these at run time.
    volatile long double vi = i, vdx = dx, vQ = Q, vTs = Ts, vMinusMs = -Ms;
    Sample r;
    const long double xe = vi * vdx;
    r.x = static_cast<double>(xe);
    volatile long double vx = r.x;
    long double a = vx * vx;
    a = a * vQ;
    a = a / 2;
    const long double b1 = vTs * vx;
    const long double b = b1 + vMinusMs;
    const long double m = b - a;
    r.M = static_cast<double>(m);
    int eb1, ems, eb, ea;
    std::frexp(b1, &eb1);
    std::frexp(static_cast<long double>(Ms), &ems);
    std::frexp(b, &eb);
    std::frexp(a, &ea);
    const bool apart = (Ms != 0 && std::abs(eb1 - ems) >= 64) || std::abs(eb - ea) >= 64;
    r.answered = i > 0 && b != 0 && m != 0 && !apart;
    return r;
}

}  // namespace menutrave::x87
