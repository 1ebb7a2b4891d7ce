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

    const x87::Sample fpu = x87::sample(Q, Ts, Ms, i);

    double gotX = 0, gotM = 0;
    const bool answered = sampler.sample(i, gotX, gotM);
    if (answered && (bitsOf(gotX) != bitsOf(fpu.x) || bitsOf(gotM) != bitsOf(fpu.M))) {
        std::fprintf(stderr, "fuzz_soft_sampler: Q %a Ts %a Ms %a i %d: x %a M %a, FPU x %a M %a\n", Q, Ts,
                     Ms, static_cast<int>(i), gotX, gotM, fpu.x, fpu.M);
        std::abort();
    }
    if (sampler.ready() && answered != fpu.answered) {
        std::fprintf(stderr, "fuzz_soft_sampler: Q %a Ts %a Ms %a i %d: %s\n", Q, Ts, Ms, static_cast<int>(i),
                     answered ? "answered where it should not" : "handed back");
        std::abort();
    }
    return 0;
}
