#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "calc/moment.h"
#include "diagram/surface.h"

namespace menutrave {
namespace {

// One sample's screen work: the end pixel of its segment and the segment,
// over the default diagram (short segments, mostly one or two pixels).
void BM_PixelAndSegmentPerSample(benchmark::State& state) {
    const BeamInputs in{4.6, 70.75, 37.31, 129.19};
    std::vector<DiagramPoint> points;
    for (std::int32_t i = 0; i <= 460; ++i) points.push_back(diagramPoint(sampleAt(in, i)));
    Surface surface(320, 300);
    const double r = drawingScale(in.L, 320);
    const std::int32_t b = baselineRow(300);
    for (auto _ : state) {
        DiagramPoint previous{0, 0};
        for (const DiagramPoint& p : points) {
            const Pixel start = pixelOf(previous, r, b);
            const Pixel end = pixelOf(p, r, b);
            drawSegment(surface, start, end);
            previous = p;
        }
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}
BENCHMARK(BM_PixelAndSegmentPerSample);

// A segment whose far end lies near the 32-bit limit: only its visible part
// may cost anything.
void BM_HugeClippedLine(benchmark::State& state) {
    Surface surface(320, 300);
    const Pixel from{std::numeric_limits<std::int32_t>::min(), -2000000000};
    const Pixel to{std::numeric_limits<std::int32_t>::max(), 2000000300};
    for (auto _ : state) {
        drawLine(surface, from, to);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_HugeClippedLine);

// The steepest case: a vertical line from the baseline to a moment far above.
void BM_HugeVerticalLine(benchmark::State& state) {
    Surface surface(320, 300);
    const Pixel from{10, 200};
    const Pixel to{11, std::numeric_limits<std::int32_t>::min()};
    for (auto _ : state) {
        drawSegment(surface, from, to);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_HugeVerticalLine);

}  // namespace
}  // namespace menutrave
