// Per-sample costs of the calculation core.
#include <benchmark/benchmark.h>

#include <vector>

#include "calc/currency.h"
#include "calc/moment.h"

namespace {

using namespace menutrave;

// Times single steps of the calculation core, each cycling through varied samples or prepared
// values except the parser, which gets one fixed text.
const BeamInputs initialInputs{4.6, 70.75, 37.31, 129.19};

void BM_SampleObservePoint(benchmark::State& state) {
    MomentTracker tracker;
    std::int32_t i = 0;
    for (auto _ : state) {
        const MomentSample s = sampleAt(initialInputs, i);
        benchmark::DoNotOptimize(tracker.observe(initialInputs, s));
        benchmark::DoNotOptimize(diagramPoint(s));
        // The span of 4.6 m has samples 0 to 460. The tracker is not reset on the wrap, so later
        // rounds start from the state it already holds.
        if (++i > 460) i = 0;
    }
}
BENCHMARK(BM_SampleObservePoint);

std::vector<Ext> pixelProducts() {
    std::vector<Ext> v;
    // Runs from -300 to about 411.65 and changes sign between i = 431 and 432, so both signs get
    // converted.
    for (int i = 0; i < 1024; ++i) v.push_back(Ext(static_cast<double>(i) * 0.6956521739130436 - 300.0));
    return v;
}

void BM_WholeThroughText(benchmark::State& state) {
    const auto values = pixelProducts();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WholeThroughText(values[k]));
        // Works as a modulo only while the count is a power of two: after 1023 comes 1024 & 1023 =
        // 0.
        k = (k + 1) & 1023;
    }
}
BENCHMARK(BM_WholeThroughText);

void BM_RealTextFullStop(benchmark::State& state) {
    std::vector<Ext> values;
    for (int i = 0; i < 1024; ++i) values.push_back(Ext(sampleAt(initialInputs, i % 461).M));
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RealText(values[k], '.'));
        k = (k + 1) & 1023;
    }
}
BENCHMARK(BM_RealTextFullStop);

void BM_ParseCurrency(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseCurrency("129,19", ','));
}
BENCHMARK(BM_ParseCurrency);

}  // namespace
