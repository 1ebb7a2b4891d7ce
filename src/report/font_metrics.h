// A TrueType font's advance widths, read from the font file's own tables
// (cmap, hmtx): the same glyph for each character and the same unhinted
// advance that cairo gives with FreeType on a PDF surface, so that a layout
// measured here breaks its lines where the desktop's does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace menutrave::report {

class FontMetrics {
public:
    // The font file's bytes. Throws Error when they are no TrueType font
    // with a Unicode character map.
    explicit FontMetrics(std::string_view file);

    // 0 (the missing glyph) for a character the font lacks.
    std::uint16_t glyph(char32_t c) const;
    // In font units.
    std::uint16_t glyphAdvance(std::uint16_t glyph) const;
    int unitsPerEm() const { return unitsPerEm_; }

    // The advance of UTF-8 `text` at `size` points, glyph by glyph without
    // kerning or ligatures, as cairo's text API measures it. An invalid
    // sequence counts as the missing glyph.
    double advance(std::string_view text, double size) const;

private:
    int unitsPerEm_ = 0;
    std::vector<std::uint16_t> advances_;  // by glyph
    std::vector<std::uint16_t> basic_;     // glyph by character, U+0000 to U+FFFF
    std::unordered_map<char32_t, std::uint16_t> supplementary_;
};

}  // namespace menutrave::report
