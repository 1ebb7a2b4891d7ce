// Unsigned 128-bit steps on two 64-bit halves: the compiler's 128-bit
// integer where it has one, portable forms elsewhere (MSVC, 32-bit targets).
// The software extended type and the clipping of long lines both need them.
#pragma once

#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(MENUTRAVE_PORTABLE_WIDE)
#define MENUTRAVE_WIDE_INT128 1
#endif

namespace menutrave::wide {

constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

// The portable forms of the wide integer steps, for compilers without a
// 128-bit integer type or the bit-scan builtin; tested against both.
inline int countLeadingZerosPortable(std::uint64_t v) {  // v != 0
    int n = 0;
    for (std::uint64_t bit = topBit; (v & bit) == 0; bit >>= 1) ++n;
    return n;
}

inline int countLeadingZeros(std::uint64_t v) {  // v != 0
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(v);
#else
    return countLeadingZerosPortable(v);
#endif
}

// A 128-bit unsigned value as two halves; the arithmetic the formats need.
struct Wide {
    std::uint64_t hi;
    std::uint64_t lo;
};

inline Wide mul64Portable(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return Wide{p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// (hi:lo) / d with hi < d: quotient and remainder both fit 64 bits.
// Restoring division, one quotient bit a step; the running remainder stays
// below d but may need a 65th bit before the subtraction.
inline std::uint64_t div128Portable(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rem) {
    std::uint64_t r = hi, q = 0;
    for (int i = 63; i >= 0; --i) {
        const bool carry = (r & topBit) != 0;
        r = (r << 1) | ((lo >> i) & 1u);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1u;
        }
    }
    rem = r;
    return q;
}

inline Wide mul64(std::uint64_t a, std::uint64_t b) {
#ifdef MENUTRAVE_WIDE_INT128
    __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return Wide{static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    return mul64Portable(a, b);
#endif
}

inline std::uint64_t div128(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rem) {
#ifdef MENUTRAVE_WIDE_INT128
    __extension__ const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    rem = static_cast<std::uint64_t>(n % d);
    return static_cast<std::uint64_t>(n / d);
#else
    return div128Portable(hi, lo, d, rem);
#endif
}

}  // namespace menutrave::wide
