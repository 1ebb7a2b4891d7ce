#include "diagram/surface.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "calc/currency.h"
#include "calc/extended.h"
#include "calc/wide.h"

namespace menutrave {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// floor((a*b + c) / divisor) and its remainder. The products of clipping
// reach 2^65; each caller's quotient is below 2^33.
u64 mulAddDiv(u64 a, u64 b, u64 c, u64 divisor, u64& remainder) {
    wide::Wide n = wide::mul64(a, b);
    n.lo += c;
    if (n.lo < c) ++n.hi;
    return wide::div128(n.hi, n.lo, divisor, remainder);
}

// Pixel k (0 <= k < D) of a line steps k along the major axis and
// floor((2kd + D - 1) / 2D) along the minor one: k*d/D rounded, an exact half
// toward the start. Being a closed form, the same pixels come out whether or
// not the line is clipped, and only the visible range of k is walked, so a
// line reaching 2^31 costs no more than a short one. Coordinates are 64-bit:
// the closing line's column may lie one below the lowest int32.
void rasterise(Surface& surface, i64 c0, i64 r0, i64 c1, i64 r1) {
    const i64 dc = c1 - c0;
    const i64 dr = r1 - r0;
    const i64 adc = dc < 0 ? -dc : dc;
    const i64 adr = dr < 0 ? -dr : dr;
    const bool columnMajor = adc >= adr;
    const i64 D = columnMajor ? adc : adr;
    const i64 d = columnMajor ? adr : adc;
    if (D == 0) return;
    // Every pixel lies within the ends' bounding box: a line wholly beyond
    // one edge, as most of a long span's hogging curve is, draws nothing.
    const i64 width = surface.width();
    const i64 height = surface.height();
    if ((c0 < 0 && c1 < 0) || (r0 < 0 && r1 < 0) || (c0 >= width && c1 >= width) ||
        (r0 >= height && r1 >= height))
        return;

    const i64 majorStart = columnMajor ? c0 : r0;
    const i64 minorStart = columnMajor ? r0 : c0;
    const i64 majorStep = (columnMajor ? dc : dr) < 0 ? -1 : 1;
    const i64 minorStep = (columnMajor ? dr : dc) < 0 ? -1 : 1;
    const i64 majorSize = columnMajor ? width : height;
    const i64 minorSize = columnMajor ? height : width;
    if (majorSize <= 0 || minorSize <= 0) return;

    // Pixel k lies at offset floor((2kd + D - 1) / 2D) from the minor start;
    // the walk below keeps that quotient's remainder.
    i64 firstK = 0;
    i64 lastK = D - 1;
    i64 offset = 0;
    i64 remainder = D - 1;
    const auto inside = [&](i64 c, i64 r) { return c >= 0 && c < width && r >= 0 && r < height; };
    // Nearly every segment lies wholly on the surface and needs none of the
    // wide divisions of clipping.
    if (!inside(c0, r0) || !inside(c1, r1)) {
        // Visible k along the major axis.
        if (majorStep > 0) {
            firstK = std::max(firstK, -majorStart);
            lastK = std::min(lastK, majorSize - 1 - majorStart);
        } else {
            firstK = std::max(firstK, majorStart - (majorSize - 1));
            lastK = std::min(lastK, majorStart);
        }
        if (firstK > lastK) return;

        // Visible minor offsets [lo, hi]; the offset never decreases with k
        // and stays within [0, d].
        const i64 lo = minorStep > 0 ? -minorStart : minorStart - (minorSize - 1);
        const i64 hi = minorStep > 0 ? minorSize - 1 - minorStart : minorStart;
        if (hi < 0 || lo > d) return;
        // Where used, 0 < lo <= d and 0 <= hi < d, so d >= 1; D <= 2^32.
        const u64 uD = static_cast<u64>(D), ud = static_cast<u64>(d);
        u64 unused = 0;
        if (lo > 0) {
            // offset >= lo  <=>  2kd >= 2D*lo - D + 1  <=>  k > D(2lo - 1) / 2d
            const u64 k = mulAddDiv(uD, 2 * static_cast<u64>(lo) - 1, 0, 2 * ud, unused) + 1;
            if (k > static_cast<u64>(lastK)) return;
            firstK = std::max(firstK, static_cast<i64>(k));
        }
        if (hi < d) {
            // offset <= hi  <=>  2kd <= 2D*(hi + 1) - D  <=>  k <= D(2hi + 1) / 2d
            const u64 k = mulAddDiv(uD, 2 * static_cast<u64>(hi) + 1, 0, 2 * ud, unused);
            if (k < static_cast<u64>(firstK)) return;
            lastK = std::min(lastK, static_cast<i64>(k));
        }
        if (firstK > lastK) return;
        u64 rest = 0;
        offset = static_cast<i64>(mulAddDiv(2 * ud, static_cast<u64>(firstK), uD - 1, 2 * uD, rest));
        remainder = static_cast<i64>(rest);
    }

    const i64 twoD = 2 * D;  // below 2^34
    const i64 twod = 2 * d;
    for (i64 k = firstK; k <= lastK; ++k) {
        const i64 major = majorStart + majorStep * k;
        const i64 minor = minorStart + minorStep * offset;
        if (columnMajor) {
            surface.setBlack(static_cast<std::int32_t>(major), static_cast<std::int32_t>(minor));
        } else {
            surface.setBlack(static_cast<std::int32_t>(minor), static_cast<std::int32_t>(major));
        }
        remainder += twod;
        if (remainder >= twoD) {
            remainder -= twoD;
            ++offset;
        }
    }
}

}  // namespace

Surface::Surface(std::int32_t width, std::int32_t height)
    : width_(std::max<std::int32_t>(width, 0)),
      height_(std::max<std::int32_t>(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), white) {}

void Surface::fillWhite() { std::fill(pixels_.begin(), pixels_.end(), white); }

void clearSurface(Surface& surface) { surface.fillWhite(); }

double drawingScale(double L, double W) {
    const Ext hundredL = Ext(L) * Ext(100);
    if (hundredL <= Ext(W)) return 1;
    return (Ext(W) / hundredL).store();
}

std::int32_t baselineRow(double H) { return WholeThroughText((Ext(H) * Ext(2)) / Ext(3)); }

void drawLine(Surface& surface, Pixel from, Pixel to) {
    rasterise(surface, from.column, from.row, to.column, to.row);
}

void drawClosingLine(Surface& surface, const DiagramPoint& last, double r, std::int32_t b) {
    const i64 a = static_cast<i64>(WholeThroughText(Ext(last.X) * Ext(r))) - 1;
    const std::int32_t row = rowOf(last, r, b);
    rasterise(surface, a, row, a, b);
}

void drawAxis(Surface& surface, double L, double r, std::int32_t b) {
    const std::int32_t end = WholeThroughText((Ext(L) * Ext(100)) * Ext(r));
    rasterise(surface, 0, b, end, b);
}

}  // namespace menutrave
