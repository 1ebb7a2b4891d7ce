/*
 * Draws random beams, finds their support moments twice by independent methods and cuts each beam
 * into single spans with their end actions. continuousBeamCorpus drives it: lengths and loads are
 * drawn as whole hundredths, threeMoments and stiffness each set up their own equations for solve,
 * and their moments must agree before a span is stored. The stored actions come from the
 * threeMoments result. One Random serves the whole run, so adding, dropping or reordering a draw
 * changes what follows it.
 */
#include "support/continuous_beams.h"

#include <cmath>
#include <stdexcept>

namespace menutrave::testing {

namespace {

// splitmix64: fixed, portable, unlike the standard library's distributions.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        // Unsigned arithmetic wraps modulo 2^64, and the generator relies on it here and in the
        // multiplications below.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // An integer in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high) {
        // The + 1 makes the upper bound reachable: between(2, 5) takes the remainder by 4, so 0 to
        // 3, and adds 2. low must not exceed high.
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
};

using Matrix = std::vector<std::vector<long double>>;

// Gaussian elimination with partial pivoting.
std::vector<long double> solve(Matrix a, std::vector<long double> b) {
    // Both arguments are copies and are overwritten here. The matrix must be square, as large as
    // b, and not singular, since the pivots are divided by.
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (std::size_t r = c + 1; r < n; ++r) {
            // The factor is taken before the inner loop, whose first step changes a[r][c].
            const long double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<long double> x(n);
    // Back substitution from the last row up. The index is unsigned, so it is tested before it is
    // decremented; r >= 0 would always hold.
    for (std::size_t r = n; r-- > 0;) {
        long double s = b[r];
        for (std::size_t k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return x;
}

// Support moments, sagging positive, by the three-moment equations.
std::vector<long double> threeMoments(const std::vector<long double>& L, const std::vector<long double>& q,
                                      bool fixedLeft, bool fixedRight) {
    const std::size_t n = L.size();  // spans; supports 0..n
    Matrix a(n + 1, std::vector<long double>(n + 1, 0));
    std::vector<long double> b(n + 1, 0);
    for (std::size_t i = 0; i <= n; ++i) {
        if (i == 0) {
            if (fixedLeft) {
                // A fixed end acts like a neighbouring span of no length. With both ends of a 4 m
                // span under 6 kN/m fixed, the rows read 8 M0 + 4 M1 = -96 and its mirror, so both
                // moments are -8, which is -qL^2/12.
                a[0][0] = 2 * L[0];
                a[0][1] = L[0];
                b[0] = -q[0] * L[0] * L[0] * L[0] / 4;
            } else {
                // A pinned end carries no moment; the row says M0 = 0 and keeps the matrix
                // solvable.
                a[0][0] = 1;
            }
        } else if (i == n) {
            if (fixedRight) {
                a[n][n - 1] = L[n - 1];
                a[n][n] = 2 * L[n - 1];
                b[n] = -q[n - 1] * L[n - 1] * L[n - 1] * L[n - 1] / 4;
            } else {
                a[n][n] = 1;
            }
        } else {
            // Two pinned spans of 4 m under 6 kN/m give 16 M1 = -192 in this row, so M1 = -12,
            // which is -qL^2/8.
            const long double l1 = L[i - 1], l2 = L[i];
            a[i][i - 1] = l1;
            a[i][i] = 2 * (l1 + l2);
            a[i][i + 1] = l2;
            b[i] = -(q[i - 1] * l1 * l1 * l1 + q[i] * l2 * l2 * l2) / 4;
        }
    }
    std::vector<long double> M = solve(a, b);
    // Exactly, whatever the pivoting did.
    if (!fixedLeft) M[0] = 0;
    if (!fixedRight) M[n] = 0;
    return M;
}

// The same by the rotations of the supports (EI = 1), member end moments
// clockwise positive: left 4a/L + 2b/L + qL^2/12, right 2a/L + 4b/L - qL^2/12.
std::vector<long double> stiffness(const std::vector<long double>& L, const std::vector<long double>& q,
                                   bool fixedLeft, bool fixedRight) {
    const std::size_t n = L.size();
    Matrix k(n + 1, std::vector<long double>(n + 1, 0));
    std::vector<long double> f(n + 1, 0);
    for (std::size_t e = 0; e < n; ++e) {
        const long double fem = q[e] * L[e] * L[e] / 12;
        k[e][e] += 4 / L[e];
        k[e][e + 1] += 2 / L[e];
        k[e + 1][e] += 2 / L[e];
        k[e + 1][e + 1] += 4 / L[e];
        // The end moments of a loaded span with clamped ends go to the right-hand side with their
        // signs reversed, because the moments at a support must add up to zero.
        f[e] -= fem;
        f[e + 1] += fem;
    }
    for (std::size_t fixed : {std::size_t{0}, n}) {
        if ((fixed == 0 && !fixedLeft) || (fixed == n && !fixedRight)) continue;
        // Row and column are cleared before the diagonal is set to 1, so the equation left says
        // that the rotation is zero.
        for (std::size_t j = 0; j <= n; ++j) k[fixed][j] = k[j][fixed] = 0;
        k[fixed][fixed] = 1;
        f[fixed] = 0;
    }
    const std::vector<long double> theta = solve(k, f);
    std::vector<long double> M(n + 1, 0);
    for (std::size_t e = 0; e < n; ++e) {
        const long double fem = q[e] * L[e] * L[e] / 12;
        // An inner support is written twice, first as the right end of one span, then as the left
        // end of the next. Equilibrium makes the two equal up to rounding.
        M[e] = -(4 * theta[e] / L[e] + 2 * theta[e + 1] / L[e] + fem);  // left end of e, sagging positive
        M[e + 1] = 2 * theta[e] / L[e] + 4 * theta[e + 1] / L[e] - fem;
    }
    if (!fixedLeft) M[0] = 0;
    if (!fixedRight) M[n] = 0;
    return M;
}

std::string decimalsText(std::int64_t count, int decimals) {
    // The sign is kept apart so that the zeros go in front of the digits only: 5 with two decimals
    // becomes 005 and then "0,05".
    std::string digits = std::to_string(count < 0 ? -count : count);
    while (digits.size() <= static_cast<std::size_t>(decimals)) digits.insert(0, "0");
    std::string text = count < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - decimals);
    text += ',';
    text += digits.substr(digits.size() - decimals);
    return text;
}

}  // namespace

// The sign is taken after rounding, so -0.004 gives "0,00" without a minus.
std::string hundredthsText(long double v) { return decimalsText(std::llround(v * 100), 2); }

std::vector<CorpusSpan> continuousBeamCorpus(std::size_t count, std::uint64_t seed) {
    Random random{seed};
    std::vector<CorpusSpan> corpus;
    for (int beam = 1; corpus.size() < count; ++beam) {
        const auto n = static_cast<std::size_t>(random.between(2, 5));
        std::vector<std::int64_t> centimetres(n), hundredths(n);
        std::vector<long double> L(n), q(n);
        for (std::size_t j = 0; j < n; ++j) {
            centimetres[j] = random.between(300, 800);
            hundredths[j] = random.between(500, 6000);
            // The integers are kept for the typed texts; only the solvers work with the quotients.
            L[j] = static_cast<long double>(centimetres[j]) / 100;
            q[j] = static_cast<long double>(hundredths[j]) / 100;
        }
        const bool fixedLeft = random.between(0, 3) == 0;
        const bool fixedRight = random.between(0, 3) == 0;
        const std::vector<long double> M = threeMoments(L, q, fixedLeft, fixedRight);
        const std::vector<long double> check = stiffness(L, q, fixedLeft, fixedRight);
        // The 1 in the tolerance keeps it above zero where the moment is zero, as at a pinned end.
        for (std::size_t i = 0; i <= n; ++i)
            if (std::fabs(M[i] - check[i]) > 1e-9L * (1 + std::fabs(M[i])))
                throw std::runtime_error("the two solves disagree");
        for (std::size_t j = 0; j < n && corpus.size() < count; ++j) {
            CorpusSpan s;
            s.beam = beam;
            s.span = static_cast<int>(j) + 1;
            s.spans = static_cast<int>(n);
            s.L = L[j];
            s.Q = q[j];
            // The solvers count sagging as positive, the span's end moments hogging, hence the
            // minus signs.
            s.Ms = -M[j];
            s.Md = -M[j + 1];
            // Half the load, corrected by the difference of the end moments. For 4 m, 6 kN/m, Ms =
            // 0 and Md = 12 this gives 12 - 3 = 9, and Td takes the remaining 15.
            s.Ts = s.Q * s.L / 2 + (s.Ms - s.Md) / s.L;
            s.Td = s.Q * s.L - s.Ts;
            s.pinnedLeft = j == 0 && !fixedLeft;
            s.pinnedRight = j + 1 == n && !fixedRight;
            // Each action is rounded on its own from the unrounded value, so the typed Ts and Td
            // need not add up exactly to the load.
            s.typed = TypedTexts{decimalsText(centimetres[j], 2),
                                 decimalsText(hundredths[j], 2),
                                 hundredthsText(s.Ms),
                                 hundredthsText(s.Md),
                                 hundredthsText(s.Ts),
                                 hundredthsText(s.Td)};
            corpus.push_back(std::move(s));
        }
    }
    return corpus;
}

}  // namespace menutrave::testing
