// Each operation of the software extended type on the calculation's own
// operands, and the FPU's for comparison where it has the type.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "calc/moment.h"
#include "calc/softext.h"

namespace {

using namespace menutrave;
using soft::SoftExt;

// Times the software extended type's operations one by one, and for comparison addition,
// multiplication and division of long double where it has a 64-bit significand. The operands come
// from one table of 1024 entries, derived from computed samples and filled on first use, before
// the timed loop begins. The loops step round that table so that operands vary from call to call;
// only the integer conversion generates its own.
SoftExt fromDouble(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return soft::fromDoubleBits(bits);
}

// Abscissas, moments and their extended products: what the samples compute.
struct Operands {
    std::vector<double> doubles;
    std::vector<SoftExt> values;
    Operands() {
        const BeamInputs in{4.6, 70.75, 37.31, 129.19};
        for (int i = 0; i < 1024; ++i) {
            const MomentSample s = sampleAt(in, i % 461);
            // Odd entries are abscissas, even ones moments.
            doubles.push_back(i % 2 ? s.x : s.M);
            // Two entries in three are x·Q and every third is x·M. Sample 0 has x = 0, so entries
            // 0, 461 and 922 are zeros.
            values.push_back(soft::mul(fromDouble(s.x), fromDouble(i % 3 ? in.Q : s.M)));
        }
    }
};

const Operands& operands() {
    static const Operands o;
    return o;
}

// Op is deduced from the argument, so an operation passed by name, such as soft::add, has to stay
// a single function without overloads.
template <class Op>
void binary(benchmark::State& state, Op op) {
    const auto& v = operands().values;
    std::size_t k = 0;
    for (auto _ : state) {
        // Neighbours are paired, and the last entry, 1023, goes with entry 0.
        benchmark::DoNotOptimize(op(v[k], v[(k + 1) & 1023]));
        k = (k + 1) & 1023;
    }
}

void BM_SoftAdd(benchmark::State& s) { binary(s, soft::add); }
void BM_SoftSub(benchmark::State& s) { binary(s, soft::sub); }
void BM_SoftMul(benchmark::State& s) { binary(s, soft::mul); }
void BM_SoftDiv(benchmark::State& s) { binary(s, soft::div); }
void BM_SoftLess(benchmark::State& s) { binary(s, soft::less); }
BENCHMARK(BM_SoftAdd);
BENCHMARK(BM_SoftSub);
BENCHMARK(BM_SoftMul);
BENCHMARK(BM_SoftDiv);
BENCHMARK(BM_SoftLess);

void BM_SoftFromDouble(benchmark::State& state) {
    const auto& v = operands().doubles;
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fromDouble(v[k]));
        k = (k + 1) & 1023;
    }
}
BENCHMARK(BM_SoftFromDouble);

void BM_SoftFromInt32(benchmark::State& state) {
    std::int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(soft::fromInt64(i));
        // The mask keeps i within 0 to 1048575, so the sum cannot overflow, and the odd step
        // visits all 1048576 values before one repeats.
        i = (i + 7919) & 0xFFFFF;
    }
}
BENCHMARK(BM_SoftFromInt32);

template <class Op>
void unary(benchmark::State& state, Op op) {
    const auto& v = operands().values;
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(v[k]));
        k = (k + 1) & 1023;
    }
}

void BM_SoftToDouble(benchmark::State& s) { unary(s, soft::toDoubleBits); }
void BM_SoftRoundToInt64(benchmark::State& s) {
    unary(s, [](SoftExt v) {
        std::int64_t r;
        // r is read only when the conversion returns true; otherwise the result is 0.
        return soft::toInt64(v, false, r) ? r : 0;
    });
}
void BM_SoftTruncToInt64(benchmark::State& s) {
    unary(s, [](SoftExt v) {
        std::int64_t r;
        // The flag is the only difference from the rounding benchmark.
        return soft::toInt64(v, true, r) ? r : 0;
    });
}
BENCHMARK(BM_SoftToDouble);
BENCHMARK(BM_SoftRoundToInt64);
BENCHMARK(BM_SoftTruncToInt64);

#if LDBL_MANT_DIG == 64
// The same on the FPU.
template <class Op>
void hardware(benchmark::State& state, Op op) {
    std::vector<long double> v;
    // 3.25 is 13/4, so a 53-bit significand grows to at most 57 bits: the products are exact in
    // long double yet can need more bits than a double holds. They are not the products that
    // binary works on.
    for (const double d : operands().doubles) v.push_back(static_cast<long double>(d) * 3.25L);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(v[k], v[(k + 1) & 1023]));
        k = (k + 1) & 1023;
    }
}
void BM_FpuAdd(benchmark::State& s) {
    hardware(s, [](long double a, long double b) { return a + b; });
}
void BM_FpuMul(benchmark::State& s) {
    hardware(s, [](long double a, long double b) { return a * b; });
}
void BM_FpuDiv(benchmark::State& s) {
    hardware(s, [](long double a, long double b) { return a / b; });
}
BENCHMARK(BM_FpuAdd);
BENCHMARK(BM_FpuMul);
BENCHMARK(BM_FpuDiv);
#endif

}  // namespace
