// The whole calculation without a window, per sample.
#include <benchmark/benchmark.h>

#include "diagram/road.h"

namespace {

// Times calculate with the display callbacks left empty, while a real surface and DXF document,
// owned by NullEffects and reused by every iteration of a run, remain available for its drawing.
struct NullEffects : menutrave::RoadEffects {
    menutrave::Surface drawing{320, 300};
    menutrave::DxfDocument doc;
    void showIntervalCount(const std::string&) override {}
    void showFirstZero(const std::string&) override {}
    void showLastZero(const std::string&) override {}
    void showMaxMoment(const std::string&) override {}
    void showMaxPosition(const std::string&) override {}
    void setBarMaximum(std::int32_t) override {}
    void setBarPosition(std::int32_t) override {}
    menutrave::Surface& surface() override { return drawing; }
    menutrave::DxfDocument& document() override { return doc; }
};

void BM_Road(benchmark::State& state) {
    const std::string L = std::to_string(state.range(0));
    NullEffects fx;
    for (auto _ : state) {
        menutrave::calculate({L, "70,75", "37,31", "129,19"}, ',', fx);
        benchmark::DoNotOptimize(fx.doc.lineCount());
    }
    // A span of 5 m gives 501 samples, one of 1000 m gives 100001.
    const auto samples = static_cast<double>(state.range(0)) * 100 + 1;
    // kIsRate divides by the run's total time, hence the factor of iterations, and kInvert turns
    // samples per second into seconds per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Road)->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
