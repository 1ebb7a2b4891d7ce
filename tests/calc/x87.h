// The x87 FPU as the reference for the software extended type: its values
// as the format's fields, and its truncating store.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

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

}  // namespace menutrave::x87
