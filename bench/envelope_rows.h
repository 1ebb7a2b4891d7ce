// Many rows of one 6 m span, as a table of combinations writes them: end
// moments and loads spread over a realistic range, Ts and Td from
// equilibrium typed to two decimals (so each row carries its rounding), one
// row in four pinned at the right end and one in four at the left. The same
// table for a given count on every run.
#pragma once

#include <cstdint>
#include <string>

#include "command/combinations.h"

namespace menutrave::bench {

inline std::string hundredthsText(long long hundredths) {
    const std::string sign = hundredths < 0 ? "-" : "";
    const long long a = hundredths < 0 ? -hundredths : hundredths;
    std::string cents = std::to_string(a % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return sign + std::to_string(a / 100) + "," + cents;
}

inline CombinationTable spanRows(std::int64_t count) {
    CombinationTable table;
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    auto next = [&state](long long range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long long>((state >> 33) % static_cast<std::uint64_t>(range));
    };
    const long long L = 6;
    table.rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        const long long Q = 1000 + next(6000);  // hundredths of kN/m
        long long Ms = next(20000), Md = next(20000);
        if (k % 4 == 1) Ms = 0;
        if (k % 4 == 2) Md = 0;
        // Ts = Q·L/2 + (Ms − Md)/L, rounded to a hundredth.
        const long long ts = Q * L / 2 + (Ms - Md) / L;
        const long long td = Q * L - ts;
        table.rows.push_back(CombinationRow{"C" + std::to_string(k + 1),
                                            k % 3 == 0 ? RowKind::ultimate : RowKind::quasiPermanent,
                                            hundredthsText(Q), hundredthsText(Ms), hundredthsText(Md),
                                            hundredthsText(ts), hundredthsText(td), std::nullopt});
    }
    table.widthLeft = table.widthRight = "0,3";
    table.distanceD = "0,5";
    table.EI = "50000";
    return table;
}

}  // namespace menutrave::bench
