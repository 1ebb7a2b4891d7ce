// The software type's prepared sampler against the x87 FPU on arbitrary
// beams: Q, Ts and Ms as any three doubles, then an index. Where the
// sampler answers, by its steps one by one, its certified road, or the
// pair from that index, x and M must carry the FPU's bits; where its run is
// prepared, the steps must answer all but the samples they are built to
// hand back, and the certified road at least those. Any difference aborts.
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

    const auto check = [&](const char* road, std::int32_t at, bool answered, double x, double M,
                           bool strict) {
        const x87::Sample fpu = x87::sample(Q, Ts, Ms, at);
        if (answered && (bitsOf(x) != bitsOf(fpu.x) || bitsOf(M) != bitsOf(fpu.M))) {
            std::fprintf(stderr, "fuzz_soft_sampler (%s): Q %a Ts %a Ms %a i %d: x %a M %a, FPU x %a M %a\n",
                         road, Q, Ts, Ms, static_cast<int>(at), x, M, fpu.x, fpu.M);
            std::abort();
        }
        if (sampler.ready() && (strict ? answered != fpu.answered : fpu.answered && !answered)) {
            std::fprintf(stderr, "fuzz_soft_sampler (%s): Q %a Ts %a Ms %a i %d: %s\n", road, Q, Ts, Ms,
                         static_cast<int>(at), answered ? "answered where it should not" : "handed back");
            std::abort();
        }
    };

    double x = 0, M = 0;
    const bool stepped = sampler.sampleStepByStep(i, x, M);
    check("steps", i, stepped, x, M, true);
    const bool certified = sampler.sample(i, x, M);
    check("certified", i, certified, x, M, false);
    double xs[2] = {0, 0}, Ms2[2] = {0, 0};
    const unsigned pair = sampler.samplePair(i, xs, Ms2);
    check("pair", i, (pair & 1u) != 0, xs[0], Ms2[0], false);
    if (i < INT32_MAX) check("pair's second", i + 1, (pair & 2u) != 0, xs[1], Ms2[1], false);
    return 0;
}
