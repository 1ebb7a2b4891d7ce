// The one place where extended-precision arithmetic happens.
//
// Every figure the program shows is fixed to the last bit: each operation is
// rounded to a 64-bit significand (nearest, ties to even) and only the
// named quantities are stored to double. `Ext` admits no implicit mixing
// with double, so an expression built from it shows its order of operations
// and cannot silently fall back to double arithmetic.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 && LDBL_MANT_DIG == 64,
              "menutrave needs long double to be the x87 80-bit extended type "
              "(64-bit significand): build with GCC or Clang for x86-64");
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest,
              "menutrave needs round-to-nearest floating point");

namespace menutrave {

class Ext {
public:
    constexpr explicit Ext(double v) : v_(v) {}
    constexpr explicit Ext(std::int32_t v) : v_(v) {}
    constexpr explicit Ext(std::int64_t v) : v_(static_cast<long double>(v)) {}
    static constexpr Ext fromLongDouble(long double v) { return Ext(Raw{}, v); }

    constexpr long double value() const { return v_; }
    // Rounds to the nearest double, ties to even.
    constexpr double store() const { return static_cast<double>(v_); }

    friend constexpr Ext operator+(Ext a, Ext b) { return Ext(Raw{}, a.v_ + b.v_); }
    friend constexpr Ext operator-(Ext a, Ext b) { return Ext(Raw{}, a.v_ - b.v_); }
    friend constexpr Ext operator*(Ext a, Ext b) { return Ext(Raw{}, a.v_ * b.v_); }
    friend constexpr Ext operator/(Ext a, Ext b) { return Ext(Raw{}, a.v_ / b.v_); }
    friend constexpr bool operator<(Ext a, Ext b) { return a.v_ < b.v_; }
    friend constexpr bool operator>(Ext a, Ext b) { return a.v_ > b.v_; }
    friend constexpr bool operator<=(Ext a, Ext b) { return a.v_ <= b.v_; }
    friend constexpr bool operator>=(Ext a, Ext b) { return a.v_ >= b.v_; }

private:
    struct Raw {};
    constexpr Ext(Raw, long double v) : v_(v) {}
    long double v_;
};

}  // namespace menutrave
