// The sampling loop itself (sampleAt, then the tracker's rules) on the x87
// and on the software extended type in the same binary, in nanoseconds per
// sample, and the software type's cost over the FPU's. The loop is written
// once over the arithmetic type, in the calculation's order of operations;
// both instances are checked against the program's own sampleAt first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <vector>

#include "calc/moment.h"
#include "calc/soft_sampler.h"
#include "calc/softext.h"

namespace {

using namespace menutrave;

// A span of 1000 m with the initial load and support actions: 100001 samples.
const BeamInputs loopInputs{1000, 70.75, 37.31, 129.19};
constexpr std::int32_t loopLast = 100000;

// The software type with the operators the loop uses.
class Soft {
public:
    explicit Soft(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        v_ = soft::fromDoubleBits(bits);
    }
    explicit Soft(std::int32_t v) : v_(soft::fromInt64(v)) {}
    double store() const {
        const std::uint64_t bits = soft::toDoubleBits(v_);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    friend Soft operator+(Soft a, Soft b) { return Soft(soft::add(a.v_, b.v_)); }
    friend Soft operator-(Soft a, Soft b) { return Soft(soft::sub(a.v_, b.v_)); }
    friend Soft operator*(Soft a, Soft b) { return Soft(soft::mul(a.v_, b.v_)); }
    friend Soft operator/(Soft a, Soft b) { return Soft(soft::div(a.v_, b.v_)); }
    friend bool operator>(Soft a, Soft b) { return soft::less(b.v_, a.v_); }

private:
    explicit Soft(soft::SoftExt v) : v_(v) {}
    soft::SoftExt v_;
};

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define SAMPLE_LOOP_X87 1
// The FPU's type, whichever engine `Ext` was built with.
class Hard {
public:
    explicit Hard(double v) : v_(v) {}
    explicit Hard(std::int32_t v) : v_(v) {}
    double store() const { return static_cast<double>(v_); }
    friend Hard operator+(Hard a, Hard b) { return Hard(Raw{}, a.v_ + b.v_); }
    friend Hard operator-(Hard a, Hard b) { return Hard(Raw{}, a.v_ - b.v_); }
    friend Hard operator*(Hard a, Hard b) { return Hard(Raw{}, a.v_ * b.v_); }
    friend Hard operator/(Hard a, Hard b) { return Hard(Raw{}, a.v_ / b.v_); }
    friend bool operator>(Hard a, Hard b) { return a.v_ > b.v_; }

private:
    struct Raw {};
    Hard(Raw, long double v) : v_(v) {}
    long double v_;
};
#endif

template <class E>
struct Terms {
    explicit Terms(const BeamInputs& in)
        : Q(in.Q),
          Ts(in.Ts),
          minusMs(-in.Ms),
          halfL(E(in.L) / E(2)),
          halfLStored(halfL.store()),
          halfLIsDouble(!(halfL > E(halfLStored)) && !(E(halfLStored) > halfL)),
          prepared(dx, in.Q, in.Ts, in.Ms) {}
    E Q, Ts, minusMs, halfL;
    double halfLStored;
    bool halfLIsDouble;
    soft::PreparedSampler prepared;
};

// With `prepared`, the software engine's road: the run's prepared steps,
// the general ones where those hand a sample back. Without, every sample
// through the general operations, as before the steps were prepared.
template <class E, bool prepared = true>
MomentSample sample(const Terms<E>& t, std::int32_t i) {
    if constexpr (prepared && std::is_same_v<E, Soft>) {
        MomentSample s{i, 0, 0};
        if (t.prepared.sample(i, s.x, s.M)) return s;
    }
    const double x = (E(i) * E(dx)).store();
    E a = E(x) * E(x);
    a = a * t.Q;
    a = a / E(2);
    E b = t.Ts * E(x);
    b = b + t.minusMs;
    const double M = (b - a).store();
    return MomentSample{i, x, M};
}

template <class E>
ZeroReport observe(MomentTracker& m, const Terms<E>& t, const MomentSample& s) {
    if (!(s.M < m.Mmax)) {
        m.Mmax = s.M;
        m.xmax = s.x;
    }
    ZeroReport report = ZeroReport::none;
    if (!(s.M > 0) && (t.halfLIsDouble ? t.halfLStored > s.x : t.halfL > E(s.x))) {
        m.xpn = s.x;
        m.Mpn = s.M;
        report = ZeroReport::firstZero;
    }
    if (!(s.M > 0) && s.x > m.xpn && s.M > m.Mpn) report = ZeroReport::lastZero;
    return report;
}

// One pass over the span; the tracker's final state and the count of
// reports keep the work observable.
template <class E, bool prepared = true>
int loop(const BeamInputs& in, MomentTracker& tracker) {
    const Terms<E> terms(in);
    tracker.reset();
    int reports = 0;
    if constexpr (prepared && std::is_same_v<E, Soft>) {
        // Two at a time, as the program's stream of samples takes them.
        for (std::int32_t i = 0; i <= loopLast; i += 2) {
            double x[2] = {0, 0}, M[2] = {0, 0};
            const unsigned answered = terms.prepared.samplePair(i, x, M);
            for (std::int32_t k = 0; k < 2 && i + k <= loopLast; ++k) {
                const MomentSample s = (answered >> k & 1u) != 0 ? MomentSample{i + k, x[k], M[k]}
                                                                 : sample<E, false>(terms, i + k);
                reports += observe(tracker, terms, s) != ZeroReport::none;
            }
        }
        return reports;
    }
    for (std::int32_t i = 0; i <= loopLast; ++i) {
        const MomentSample s = sample<E, prepared>(terms, i);
        reports += observe(tracker, terms, s) != ZeroReport::none;
    }
    return reports;
}

int programLoop(const BeamInputs& in, MomentTracker& tracker) {
    const SampleTerms terms(in);
    tracker.reset();
    int reports = 0;
    forEachSample(terms, 0, loopLast + 1, [&](const MomentSample& s) {
        reports += tracker.observe(terms, s) != ZeroReport::none;
        return true;
    });
    return reports;
}

// A copy that computed something else would measure something else.
template <class E, bool prepared = true>
void checkAgainstProgram() {
    const SampleTerms programTerms(loopInputs);
    const Terms<E> terms(loopInputs);
    for (std::int32_t i = 0; i <= loopLast; ++i) {
        const MomentSample a = sampleAt(programTerms, i), b = sample<E, prepared>(terms, i);
        if (std::memcmp(&a.x, &b.x, sizeof a.x) != 0 || std::memcmp(&a.M, &b.M, sizeof a.M) != 0) {
            std::fprintf(stderr, "sample_loop_bench: sample %d differs from sampleAt\n", static_cast<int>(i));
            std::abort();
        }
    }
}

template <class E>
void perSample(benchmark::State& state, int (*run)(const BeamInputs&, MomentTracker&)) {
    checkAgainstProgram<E>();
    MomentTracker tracker;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(loopInputs, tracker));
        benchmark::DoNotOptimize(tracker.Mmax);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        1e-9 * (loopLast + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_SampleLoopSoft(benchmark::State& s) { perSample<Soft>(s, loop<Soft>); }
BENCHMARK(BM_SampleLoopSoft)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// The program's own loop, on whichever engine `Ext` was built with.
void BM_SampleLoopExt(benchmark::State& s) { perSample<Soft>(s, programLoop); }
BENCHMARK(BM_SampleLoopExt)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

#ifdef SAMPLE_LOOP_X87
void BM_SampleLoopX87(benchmark::State& s) { perSample<Hard>(s, loop<Hard>); }
BENCHMARK(BM_SampleLoopX87)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// This thread's processor time in nanoseconds where the system keeps it, so
// that time given to other processes counts for neither engine.
double threadNanoseconds() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec);
#else
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

// Both engines in turn within each iteration, so a busy machine slows
// both alike: the ratio is the software type's time over the FPU's.
void BM_SampleLoopSoftOverX87(benchmark::State& state) {
    checkAgainstProgram<Soft>();
    checkAgainstProgram<Soft, false>();
    checkAgainstProgram<Hard>();
    MomentTracker tracker;
    double hard = 0, software = 0, general = 0;
    for (auto _ : state) {
        const double t0 = threadNanoseconds();
        benchmark::DoNotOptimize(loop<Hard>(loopInputs, tracker));
        benchmark::DoNotOptimize(tracker.Mmax);
        const double t1 = threadNanoseconds();
        benchmark::DoNotOptimize(loop<Soft>(loopInputs, tracker));
        benchmark::DoNotOptimize(tracker.Mmax);
        const double t2 = threadNanoseconds();
        benchmark::DoNotOptimize(loop<Soft, false>(loopInputs, tracker));
        benchmark::DoNotOptimize(tracker.Mmax);
        const double t3 = threadNanoseconds();
        hard += t1 - t0;
        software += t2 - t1;
        general += t3 - t2;
    }
    const double samples = static_cast<double>(state.iterations()) * (loopLast + 1);
    state.counters["x87_ns"] = hard / samples;
    state.counters["soft_ns"] = software / samples;
    state.counters["ratio"] = software / hard;
    // The software type without the prepared steps, for comparison.
    state.counters["general_ns"] = general / samples;
    state.counters["general_ratio"] = general / hard;
}
BENCHMARK(BM_SampleLoopSoftOverX87)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
#endif

}  // namespace
