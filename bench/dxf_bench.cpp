// The DXF document of a 1000 m span: 100001 samples, 1600056 lines,
// 9067931 bytes.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "calc/currency.h"
#include "calc/moment.h"
#include "diagram/dxf.h"

namespace {

using namespace menutrave;

// Times three stages of one long drawing separately: building the document, writing it through a
// callback into memory, and saving it to a file. The build benchmark starts over in each
// iteration, while the two output benchmarks share one finished document, fetched before their
// timed loops. A build has to keep its order: clear, begin, the lines, end.
const BeamInputs longSpan{
    currencyToDouble(ParseCurrency("1000", '.')), currencyToDouble(ParseCurrency("70.75", '.')),
    currencyToDouble(ParseCurrency("37.31", '.')), currencyToDouble(ParseCurrency("129.19", '.'))};

// The document's calls in the calculate command's order.
void build(DxfDocument& doc, const BeamInputs& in) {
    // Empties what the last iteration left, as BM_DxfBuild passes the same document each time.
    doc.clear();
    doc.beginEntities();
    const std::int32_t n = intervalCount(in.L);
    // The first segment therefore runs from the origin to the point of sample 0.
    DiagramPoint previous{0, 0};
    for (std::int32_t i = 0; i <= n + 1; ++i) {
        const DiagramPoint current = diagramPoint(sampleAt(in, i));
        doc.addSampleLine(in, i, previous, current);
        previous = current;
    }
    // Drops from the last point to the axis; the call after it draws the axis itself, to X =
    // 100000 for 1000 m.
    doc.addLine(Ext(previous.X), Ext(previous.Y), Ext(previous.X), Ext(0));
    doc.addLine(Ext(0), Ext(0), Ext(in.L) * Ext(100), Ext(0));
    doc.endEntities();
}

const DxfDocument& longDocument() {
    static const DxfDocument doc = [] {
        DxfDocument d;
        build(d, longSpan);
        return d;
    }();
    return doc;
}

void BM_DxfBuild(benchmark::State& state) {
    DxfDocument doc;
    for (auto _ : state) {
        build(doc, longSpan);
        benchmark::DoNotOptimize(doc.lineCount());
    }
    state.counters["lines"] = static_cast<double>(doc.lineCount());
}
BENCHMARK(BM_DxfBuild)->Unit(benchmark::kMillisecond);

void BM_DxfWriteToMemory(benchmark::State& state) {
    const DxfDocument& doc = longDocument();
    const std::size_t capacity = 16u << 20;
    std::unique_ptr<char[]> memory(new char[capacity]);
    // Touches the whole buffer before timing, since new char[] leaves it uninitialised and the
    // first page faults would otherwise fall in the timed loop.
    std::memset(memory.get(), 0, capacity);
    std::size_t used = 0;
    for (auto _ : state) {
        used = 0;
        const bool ok = doc.write([&](const char* data, std::size_t size) {
            // The subtraction cannot wrap, because used never exceeds capacity.
            if (size > capacity - used) return false;
            std::memcpy(memory.get() + used, data, size);
            used += size;
            return true;
        });
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(used);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(used));
}
BENCHMARK(BM_DxfWriteToMemory)->Unit(benchmark::kMillisecond);

void BM_DxfSaveToFile(benchmark::State& state) {
    const DxfDocument& doc = longDocument();
    // The process id keeps simultaneous runs from writing to the same file.
    const std::string path = "/tmp/menutrave_dxf_bench_" + std::to_string(::getpid()) + ".dxf";
    for (auto _ : state) doc.saveToFile(path);
    ::unlink(path.c_str());
}
BENCHMARK(BM_DxfSaveToFile)->Unit(benchmark::kMillisecond);

}  // namespace
