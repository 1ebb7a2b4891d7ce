// The screen diagram: a white surface with one-pixel black lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "calc/currency.h"
#include "calc/moment.h"

namespace menutrave {

struct Pixel {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(Pixel a, Pixel b) { return a.column == b.column && a.row == b.row; }
};

// Row-major, one byte per pixel: 0 black, 1 white.
class Surface {
public:
    static constexpr std::uint8_t black = 0;
    static constexpr std::uint8_t white = 1;

    Surface(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool isBlack(std::int32_t column, std::int32_t row) const { return pixels_[index(column, row)] == black; }
    const std::uint8_t* data() const { return pixels_.data(); }

    void fillWhite();
    void setBlack(std::int32_t column, std::int32_t row) { pixels_[index(column, row)] = black; }

private:
    std::size_t index(std::int32_t column, std::int32_t row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column);
    }
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint8_t> pixels_;
};

void clearSurface(Surface& surface);

// 1 when 100*L <= W, else W / (100*L) stored.
double drawingScale(double L, double W);

// WholeThroughText((H*2)/3).
std::int32_t baselineRow(double H);

// b - WholeThroughText(Y*r). Where b minus a product near the lowest int32
// leaves the 32-bit range the row is far off the surface anyway: saturate.
inline std::int32_t rowOf(const DiagramPoint& p, double r, std::int32_t b) {
    const std::int64_t row = std::int64_t{b} - WholeThroughText(Ext(p.Y) * Ext(r));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Column before row; each through WholeThroughText. Throws as it does.
inline Pixel pixelOf(const DiagramPoint& p, double r, std::int32_t b) {
    const std::int32_t column = WholeThroughText(Ext(p.X) * Ext(r));
    return Pixel{column, rowOf(p, r, b)};
}

// Draws from `from` (included) to `to` (excluded), clipped to the surface.
void drawLine(Surface& surface, Pixel from, Pixel to);

// One segment of the polyline, between pixels worked out with pixelOf.
// A long span's segments often have no length: that costs no call.
inline void drawSegment(Surface& surface, Pixel start, Pixel end) {
    if (!(start == end)) drawLine(surface, start, end);
}

// One column left of the last point's, from its row down to the baseline
// (excluded). `b` is the baseline row. Throws as WholeThroughText.
void drawClosingLine(Surface& surface, const DiagramPoint& last, double r, std::int32_t b);

// Row b from column 0 to WholeThroughText((L*100)*r), excluded.
void drawAxis(Surface& surface, double L, double r, std::int32_t b);

}  // namespace menutrave
