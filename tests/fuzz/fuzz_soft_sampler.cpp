// The software type's prepared sampler against the x87 FPU on arbitrary
// beams: Q, Ts and Ms as any three doubles, then an index. Where the
// sampler answers, x and M must carry the FPU's bits; where its run is
// prepared, it must answer all but the samples it is built to hand back.
// Any difference aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../calc/x87.h"
#include "calc/moment.h"
#include "calc/soft_sampler.h"

namespace {

using namespace menutrave;

double loadDouble(const std::uint8_t* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 28) return 0;
    const double Q = loadDouble(data), Ts = loadDouble(data + 8), Ms = loadDouble(data + 16);
    std::int32_t i;
    std::memcpy(&i, data + 24, sizeof i);
    const soft::PreparedSampler sampler(dx, Q, Ts, Ms);

    // The same six steps on the FPU.
    volatile long double vi = i, vdx = dx, vQ = Q, vTs = Ts, vMinusMs = -Ms;
    const long double xe = vi * vdx;
    const double x = static_cast<double>(xe);
    volatile long double vx = x;
    long double a = vx * vx;
    a = a * vQ;
    a = a / 2;
    const long double b1 = vTs * vx;
    const long double b = b1 + vMinusMs;
    const long double m = b - a;
    const double M = static_cast<double>(m);

    double gotX = 0, gotM = 0;
    const bool answered = sampler.sample(i, gotX, gotM);
    if (answered && (bitsOf(gotX) != bitsOf(x) || bitsOf(gotM) != bitsOf(M))) {
        std::fprintf(stderr, "fuzz_soft_sampler: Q %a Ts %a Ms %a i %d: x %a M %a, FPU x %a M %a\n", Q, Ts,
                     Ms, static_cast<int>(i), gotX, gotM, x, M);
        std::abort();
    }
    if (sampler.ready()) {
        int eb1, ems, eb, ea;
        std::frexp(b1, &eb1);
        std::frexp(static_cast<long double>(Ms), &ems);
        std::frexp(b, &eb);
        std::frexp(a, &ea);
        const bool apart = (Ms != 0 && std::abs(eb1 - ems) >= 64) || std::abs(eb - ea) >= 64;
        const bool expected = i > 0 && b != 0 && m != 0 && !apart;
        if (answered != expected) {
            std::fprintf(stderr, "fuzz_soft_sampler: Q %a Ts %a Ms %a i %d: %s\n", Q, Ts, Ms,
                         static_cast<int>(i), answered ? "answered where it should not" : "handed back");
            std::abort();
        }
    }
    return 0;
}
