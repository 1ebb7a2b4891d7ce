// The whole calculation in an in-memory window, and its results alone (what
// the checks and the report take), per sample.
#include <benchmark/benchmark.h>

#include "command/memory_window.h"

namespace {

void BM_Calculate(benchmark::State& state) {
    const std::string L = std::to_string(state.range(0));
    menutrave::TypedTexts texts = menutrave::form::initialTexts();
    texts.L = L;
    menutrave::MemoryWindow fx;
    for (auto _ : state) {
        menutrave::calculate(texts, ',', fx);
        benchmark::DoNotOptimize(fx.doc.lineCount());
    }
    const auto samples = static_cast<double>(state.range(0)) * 100 + 1;
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Calculate)->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CalculateResults(benchmark::State& state) {
    menutrave::TypedTexts texts = menutrave::form::initialTexts();
    texts.L = std::to_string(state.range(0));
    const menutrave::FormReading reading = menutrave::readForm(texts, ',');
    for (auto _ : state) benchmark::DoNotOptimize(menutrave::calculateResults(reading, ',').sampled.Mmax);
    const auto samples = static_cast<double>(state.range(0)) * 100 + 1;
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculateResults)->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
