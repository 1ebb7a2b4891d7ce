// The software extended type against the x87 FPU on arbitrary bit patterns:
// two extended values (10 bytes each, made canonical), a scale, a double and
// a 64-bit integer. Any difference in the result's bits aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../calc/x87.h"
#include "calc/softext.h"

namespace {

using namespace menutrave;
using soft::SoftExt;

// The operands sit at file scope so that fail can print both without each check passing them
// along.
SoftExt a_, b_;

// The bytes land at the low end of a zeroed word, x86 being little-endian; n must not exceed 8.
std::uint64_t load(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// The integer bit set exactly where the exponent field is not zero: the
// only encodings arithmetic makes.
SoftExt canonical(const std::uint8_t* p) {
    // Bytes 0 to 7 are the significand, bytes 8 and 9 the sign and exponent.
    SoftExt v{static_cast<std::uint16_t>(load(p + 8, 2)), load(p, 8)};
    const std::uint64_t top = std::uint64_t{1} << 63;
    // A signExp of 0x8000 has a zero exponent field: the top bit is cleared although the sign is
    // set.
    v.sig = (v.signExp & 0x7FFF) != 0 ? v.sig | top : v.sig & ~top;
    return v;
}

std::string hex(SoftExt v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X:%016llX", v.signExp, static_cast<unsigned long long>(v.sig));
    return buf;
}

[[noreturn]] void fail(const char* op, const std::string& got, const std::string& want) {
    std::fprintf(stderr, "fuzz_softext: %s(%s, %s): software %s, FPU %s\n", op, hex(a_).c_str(),
                 hex(b_).c_str(), got.c_str(), want.c_str());
    std::abort();
}

// Fields are compared, not values, so +0 against -0 is a difference and two NaNs must agree in
// every bit.
void same(const char* op, SoftExt got, long double want) {
    const SoftExt w = x87::fields(want);
    if (got.signExp != w.signExp || got.sig != w.sig) fail(op, hex(got), hex(w));
}

void same(const char* op, std::int64_t got, std::int64_t want) {
    if (got != want) fail(op, std::to_string(got), std::to_string(want));
}

// INT64_MIN stands for a refusal because the FPU stores that same pattern when a conversion is
// invalid.
std::int64_t integer(SoftExt v, bool truncate) {
    std::int64_t r;
    return soft::toInt64(v, truncate, r) ? r : INT64_MIN;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 20) return 0;
    a_ = canonical(data);
    b_ = canonical(data + 10);
    // Volatile keeps the compiler from working out the FPU's side at build time.
    volatile long double va = x87::value(a_), vb = x87::value(b_);
    const long double x = va, y = vb;

    same("add", soft::add(a_, b_), x + y);
    same("sub", soft::sub(a_, b_), x - y);
    same("mul", soft::mul(a_, b_), x * y);
    same("div", soft::div(a_, b_), x / y);
    same("less", soft::less(a_, b_), x < y);
    same("greater", soft::less(b_, a_), x > y);
    same("equal", soft::equal(a_, b_), x == y);

    double d = static_cast<double>(x);
    std::uint64_t dBits;
    std::memcpy(&dBits, &d, 8);
    same("toDouble", static_cast<std::int64_t>(soft::toDoubleBits(a_)), static_cast<std::int64_t>(dBits));
    same("llrint", integer(a_, false), __builtin_llrintl(x));
    same("truncate", integer(a_, true), x87::truncate(x));
    same("trunc", soft::trunc(a_), std::trunc(x));

    if (size >= 24) {
        std::int32_t n;
        std::memcpy(&n, data + 20, 4);
        // The remainder lies between -39999 and 39999, enough to carry the smallest subnormal past
        // the largest finite value, some 32,800 powers of two away.
        n %= 40000;
        same("ldexp", soft::ldexp(a_, n), std::ldexp(x, n));
    }
    if (size >= 32) {
        // The same eight bytes serve twice, as a double's bits and as a signed integer.
        const std::uint64_t bits = load(data + 24, 8);
        double dv;
        std::memcpy(&dv, &bits, 8);
        volatile double vd = dv;
        same("fromDouble", soft::fromDoubleBits(bits), static_cast<long double>(vd));
        const auto i = static_cast<std::int64_t>(bits);
        volatile std::int64_t vi = i;
        same("fromInt64", soft::fromInt64(i), static_cast<long double>(vi));
    }
    return 0;
}
