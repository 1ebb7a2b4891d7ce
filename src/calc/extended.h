// The one place where extended-precision arithmetic happens.
//
// Every figure the program shows is fixed to the last bit: each operation is
// rounded to a 64-bit significand (nearest, ties to even) and only the
// named quantities are stored to double. `Ext` admits no implicit mixing
// with double, so an expression built from it shows its order of operations
// and cannot silently fall back to double arithmetic.
//
// Two engines give the same bits: the x87 FPU where long double is its
// 80-bit type, the software type of softext.h everywhere else, or anywhere
// when MENUTRAVE_SOFT_EXTENDED is defined.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "calc/softext.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define MENUTRAVE_X87 1
#endif
#if defined(MENUTRAVE_X87) && !defined(MENUTRAVE_SOFT_EXTENDED)
#define MENUTRAVE_EXT_HARDWARE 1
#include <cpuid.h>
#endif

namespace menutrave {

#ifdef MENUTRAVE_EXT_HARDWARE
namespace x87 {

// SSE3's truncating store: no change of the rounding mode, and the lowest
// 64-bit integer for NaN, infinities and values beyond the range.
inline std::int64_t truncatingStore(long double v) {
    std::int64_t r;
    __asm__("fisttpll %0" : "=m"(r) : "t"(v) : "st");
    return r;
}

// The few x86-64 processors without SSE3 round to nearest and step back
// toward zero if that went past. False for what does not fit.
inline bool truncateByRounding(long double v, std::int64_t& out) {
    if (!(v > -0x1p63L - 1 && v < 0x1p63L)) return false;
    if (v == 0x1p63L - 0.5L) {  // the one value in range whose rounding leaves it
        out = INT64_MAX;
        return true;
    }
    std::int64_t t = __builtin_llrintl(v);
    if (v >= 0) {
        if (static_cast<long double>(t) > v) --t;
    } else if (static_cast<long double>(t) < v) {
        ++t;
    }
    out = t;
    return true;
}

inline const bool hasTruncatingStore = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSE3) != 0;
}();

}  // namespace x87
#endif

class Ext {
public:
    // The format's fields: sign and biased exponent, then the significand
    // with its integer bit.
    struct Bits {
        std::uint16_t signExp;
        std::uint64_t sig;
    };

#ifdef MENUTRAVE_EXT_HARDWARE
    constexpr explicit Ext(double v) : v_(v) {}
    constexpr explicit Ext(std::int32_t v) : v_(v) {}
    constexpr explicit Ext(std::int64_t v) : v_(static_cast<long double>(v)) {}

    static Ext fromBits(Bits b) {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &b.sig, 8);
        std::memcpy(bytes + 8, &b.signExp, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return Ext(Raw{}, v);
    }
    Bits bits() const {
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &v_, sizeof v_);
        Bits b;
        std::memcpy(&b.sig, bytes, 8);
        std::memcpy(&b.signExp, bytes + 8, 2);
        return b;
    }

    // Rounds to the nearest double, ties to even.
    constexpr double store() const { return static_cast<double>(v_); }

    friend constexpr Ext operator+(Ext a, Ext b) { return Ext(Raw{}, a.v_ + b.v_); }
    friend constexpr Ext operator-(Ext a, Ext b) { return Ext(Raw{}, a.v_ - b.v_); }
    friend constexpr Ext operator*(Ext a, Ext b) { return Ext(Raw{}, a.v_ * b.v_); }
    friend constexpr Ext operator/(Ext a, Ext b) { return Ext(Raw{}, a.v_ / b.v_); }
    friend constexpr Ext operator-(Ext a) { return Ext(Raw{}, -a.v_); }
    friend constexpr bool operator<(Ext a, Ext b) { return a.v_ < b.v_; }
    friend constexpr bool operator>(Ext a, Ext b) { return a.v_ > b.v_; }
    friend constexpr bool operator<=(Ext a, Ext b) { return a.v_ <= b.v_; }
    friend constexpr bool operator>=(Ext a, Ext b) { return a.v_ >= b.v_; }
    friend constexpr bool operator==(Ext a, Ext b) { return a.v_ == b.v_; }
    friend constexpr bool operator!=(Ext a, Ext b) { return a.v_ != b.v_; }

    bool isFinite() const { return __builtin_isfinite(v_); }
    bool isNaN() const { return __builtin_isnan(v_); }
    // To the nearest integer, ties to even; false for NaN, infinities and
    // results beyond the 64-bit range. The range is tested first, also so
    // that no compiler folds an out-of-range rounding of a constant.
    bool roundToInt64(std::int64_t& out) const {
        if (!(v_ >= -0x1p63L && v_ < 0x1p63L - 0.5L)) return false;
        out = __builtin_llrintl(v_);
        return true;
    }
    // Toward zero; false for what does not fit.
    bool truncToInt64(std::int64_t& out) const {
        if (!x87::hasTruncatingStore) return x87::truncateByRounding(v_, out);
        // The lowest integer is also what the store gives for NaN,
        // infinities and values beyond the range.
        const std::int64_t t = x87::truncatingStore(v_);
        if (t == INT64_MIN && !(v_ > -0x1p63L - 1 && v_ < 0)) return false;
        out = t;
        return true;
    }
    Ext trunc() const { return Ext(Raw{}, __builtin_truncl(v_)); }
    Ext ldexp(int n) const { return Ext(Raw{}, __builtin_ldexpl(v_, n)); }

    static constexpr Ext fromLongDouble(long double v) { return Ext(Raw{}, v); }
    constexpr long double toLongDouble() const { return v_; }

private:
    struct Raw {};
    constexpr Ext(Raw, long double v) : v_(v) {}

    long double v_;
#else
    explicit Ext(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        v_ = soft::fromDoubleBits(bits);
    }
    explicit Ext(std::int32_t v) : v_(soft::fromInt64(v)) {}
    explicit Ext(std::int64_t v) : v_(soft::fromInt64(v)) {}

    static Ext fromBits(Bits b) { return Ext(soft::SoftExt{b.signExp, b.sig}); }
    Bits bits() const { return Bits{v_.signExp, v_.sig}; }

    // Rounds to the nearest double, ties to even.
    double store() const {
        const std::uint64_t bits = soft::toDoubleBits(v_);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    friend Ext operator+(Ext a, Ext b) { return Ext(soft::add(a.v_, b.v_)); }
    friend Ext operator-(Ext a, Ext b) { return Ext(soft::sub(a.v_, b.v_)); }
    friend Ext operator*(Ext a, Ext b) { return Ext(soft::mul(a.v_, b.v_)); }
    friend Ext operator/(Ext a, Ext b) { return Ext(soft::div(a.v_, b.v_)); }
    friend Ext operator-(Ext a) { return Ext(soft::negate(a.v_)); }
    friend bool operator<(Ext a, Ext b) { return soft::less(a.v_, b.v_); }
    friend bool operator>(Ext a, Ext b) { return soft::less(b.v_, a.v_); }
    friend bool operator<=(Ext a, Ext b) { return soft::less(a.v_, b.v_) || soft::equal(a.v_, b.v_); }
    friend bool operator>=(Ext a, Ext b) { return soft::less(b.v_, a.v_) || soft::equal(a.v_, b.v_); }
    friend bool operator==(Ext a, Ext b) { return soft::equal(a.v_, b.v_); }
    friend bool operator!=(Ext a, Ext b) { return !soft::equal(a.v_, b.v_); }

    bool isFinite() const { return soft::isFinite(v_); }
    bool isNaN() const { return soft::isNaN(v_); }
    bool roundToInt64(std::int64_t& out) const { return soft::toInt64(v_, false, out); }
    bool truncToInt64(std::int64_t& out) const { return soft::toInt64(v_, true, out); }
    Ext trunc() const { return Ext(soft::trunc(v_)); }
    Ext ldexp(int n) const { return Ext(soft::ldexp(v_, n)); }

#ifdef MENUTRAVE_X87
    // For tests that check against the FPU.
    static Ext fromLongDouble(long double v) {
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &v, sizeof v);
        Bits b;
        std::memcpy(&b.sig, bytes, 8);
        std::memcpy(&b.signExp, bytes + 8, 2);
        return fromBits(b);
    }
    long double toLongDouble() const {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &v_.sig, 8);
        std::memcpy(bytes + 8, &v_.signExp, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
#endif

private:
    explicit Ext(soft::SoftExt v) : v_(v) {}
    soft::SoftExt v_;
#endif

public:
    // As the FPU's integer stores: the lowest 64-bit integer for what
    // cannot be converted.
    std::int64_t roundToInt64() const {
        std::int64_t r;
        return roundToInt64(r) ? r : INT64_MIN;
    }
    std::int64_t truncToInt64() const {
        std::int64_t r;
        return truncToInt64(r) ? r : INT64_MIN;
    }
};

}  // namespace menutrave
