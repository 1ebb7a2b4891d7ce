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

namespace {

// The pass split between threads (range 1; 1 is the plain pass) at a span
// of range 0 metres, in wall-clock time: with the drawing made in the pass
// into a sink that only counts its bytes, as the batch command's --dxf.
// Spans below splitFrom samples are not split.
void BM_SplitDrawing(benchmark::State& state) {
    menutrave::TypedTexts texts = menutrave::form::initialTexts();
    texts.L = std::to_string(state.range(0));
    const menutrave::FormReading reading = menutrave::readForm(texts, ',');
    const auto tasks = menutrave::coreTasks(static_cast<unsigned>(state.range(1)));
    menutrave::MemoryWindow fx;
    fx.surfaceWanted = fx.documentWanted = false;
    std::size_t bytes = 0;
    for (auto _ : state) {
        menutrave::DxfStream stream(
            [](void* context, const char*, std::size_t size) {
                *static_cast<std::size_t*>(context) += size;
                return true;
            },
            &bytes);
        menutrave::calculate(reading, ',', fx, nullptr, &stream, tasks.get());
        benchmark::DoNotOptimize(bytes);
    }
    const auto samples = static_cast<double>(state.range(0)) * 100 + 1;
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplitDrawing)
    ->ArgsProduct({{500, 1000, 2000, 3000, 5000, 10000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
