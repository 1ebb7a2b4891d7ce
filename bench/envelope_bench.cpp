// The envelope of 50 rows on a 30 m span: 3001 samples of each row, every
// row's checks, exact extremes and crossings, faces and deflection.
#include <benchmark/benchmark.h>

#include <string>

#include "command/envelope.h"
#include "envelope_rows.h"

namespace {

using namespace menutrave;

// Fifty rows of a 30 m span in equilibrium: Q from 10 to 59 kN/m, the end
// moments growing with it, Ts and Td from equilibrium, written with a comma.
CombinationTable fiftyRows() {
    CombinationTable table;
    for (int k = 0; k < 50; ++k) {
        const int Q = 10 + k, Ms = 100 + 20 * k, Md = 300 - 4 * k;
        // Ts = Q·L/2 + (Ms − Md)/L, in hundredths so that the text is exact.
        const long long tsHundredths = 100LL * Q * 15 + (100LL * (Ms - Md)) / 30;
        const long long tdHundredths = 100LL * Q * 30 - tsHundredths;
        auto text = [](long long hundredths) {
            std::string sign = hundredths < 0 ? "-" : "";
            const long long a = hundredths < 0 ? -hundredths : hundredths;
            std::string cents = std::to_string(a % 100);
            if (cents.size() < 2) cents.insert(0, "0");
            return sign + std::to_string(a / 100) + "," + cents;
        };
        table.rows.push_back(CombinationRow{"C" + std::to_string(k + 1), RowKind::ultimate, std::to_string(Q),
                                            std::to_string(Ms), std::to_string(Md), text(tsHundredths),
                                            text(tdHundredths), std::nullopt});
    }
    table.widthLeft = table.widthRight = "0,3";
    table.distanceD = "0,5";
    table.EI = "500000";
    return table;
}

void BM_Envelope50Rows30m(benchmark::State& state) {
    const CombinationTable table = fiftyRows();
    for (auto _ : state) {
        const Envelope env = computeEnvelope("30", table, ',');
        benchmark::DoNotOptimize(env.samples.data());
        benchmark::DoNotOptimize(envelopeText(env, ','));
    }
}
BENCHMARK(BM_Envelope50Rows30m)->Unit(benchmark::kMillisecond);

// 10³, 10⁴ and 10⁵ rows of a 6 m span (601 samples each): the time should
// grow as the rows do, not as their square.
void BM_EnvelopeManyRows6m(benchmark::State& state) {
    const CombinationTable table = bench::spanRows(state.range(0));
    for (auto _ : state) {
        const Envelope env = computeEnvelope("6", table, ',');
        benchmark::DoNotOptimize(env.samples.data());
        benchmark::DoNotOptimize(envelopeText(env, ','));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EnvelopeManyRows6m)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

}  // namespace
