/*
 * Reads a TrueType file's advances and character map into its own tables, so that text can be
 * measured later without the file. Reader gives bounds-checked big-endian access; the constructor
 * finds the tables, copies the advances and expands one character map into basic_ and
 * supplementary_. advance() then decodes UTF-8, finds each character's glyph and sums the scaled
 * advances. Glyph 0 stands for whatever has no glyph.
 */
#include "report/font_metrics.h"

#include <cstddef>

#include "calc/error.h"

namespace menutrave::report {

namespace {

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::uint32_t u8(std::size_t at) const {
        // The wider reads are built on this one, so a number that runs past the end throws as
        // well.
        if (at >= bytes_.size()) throw Error("Font file cut short");
        return static_cast<unsigned char>(bytes_[at]);
    }
    // Most significant byte first: 01 02 reads as 258.
    std::uint32_t u16(std::size_t at) const { return (u8(at) << 8) | u8(at + 1); }
    std::uint32_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }

    // Where the table `tag` starts; 0 when the font has none.
    std::size_t table(std::string_view tag) const {
        const std::uint32_t count = u16(4);
        for (std::uint32_t k = 0; k < count; ++k) {
            // The directory's records start at byte 12 and take 16 bytes each: tag, checksum,
            // offset, length.
            const std::size_t record = 12 + 16 * static_cast<std::size_t>(k);
            // Reading the record's last field first also proves that the whole record lies in the
            // file, which substr below relies on.
            if (u32(record + 12) > bytes_.size()) throw Error("Font file cut short");
            if (bytes_.substr(record, 4) == tag) return u32(record + 8);
        }
        // Free to mean "none", since the file's own header stands at offset 0.
        return 0;
    }

private:
    std::string_view bytes_;
};

// Decodes one UTF-8 character from text[at], moving `at` past it; U+FFFF
// stands for an invalid sequence (no font maps it).
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto c = static_cast<unsigned char>(text[at++]);
    if (c < 0x80) return c;
    std::size_t length = 0;
    char32_t code = 0;
    // The lead byte gives the length and the first bits; 80 to C1 and F5 upwards cannot start a
    // character.
    if (c >= 0xC2 && c <= 0xDF) length = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, code = c & 0x07;
    else return 0xFFFF;
    for (std::size_t k = 1; k < length; ++k) {
        // `at` stays on the offending byte, which is then decoded by itself: C3 41 gives U+FFFF
        // and then "A".
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFF;
        // Six bits from each further byte: C3 A8 gives 3 * 64 + 40 = 232, U+00E8.
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return code;
}

}  // namespace

FontMetrics::FontMetrics(std::string_view file) : basic_(0x10000, 0) {
    const Reader font(file);
    const std::size_t head = font.table("head"), hhea = font.table("hhea"), hmtx = font.table("hmtx"),
                      maxp = font.table("maxp"), cmap = font.table("cmap");
    if (head == 0 || hhea == 0 || hmtx == 0 || maxp == 0 || cmap == 0) throw Error("Not a TrueType font");
    unitsPerEm_ = static_cast<int>(font.u16(head + 18));
    // advance() divides by it.
    if (unitsPerEm_ == 0) throw Error("Not a TrueType font");
    const std::uint32_t glyphs = font.u16(maxp + 4);
    const std::uint32_t metrics = font.u16(hhea + 34);
    // With no metric, metrics - 1 below would wrap round.
    if (metrics == 0) throw Error("Not a TrueType font");
    advances_.resize(glyphs);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        // Glyphs past the last metric keep its advance.
        const std::uint32_t m = g < metrics ? g : metrics - 1;
        // A record takes four bytes and begins with the advance. With five glyphs and three
        // metrics, glyphs 3 and 4 both read record 2.
        advances_[g] = static_cast<std::uint16_t>(font.u16(hmtx + 4 * static_cast<std::size_t>(m)));
    }

    // The Unicode map FreeType picks: the full repertoire (format 12) where
    // there is one, else the basic plane's (format 4).
    std::size_t full = 0, basicPlane = 0;
    const std::uint32_t maps = font.u16(cmap + 2);
    for (std::uint32_t k = 0; k < maps; ++k) {
        const std::size_t record = cmap + 4 + 8 * static_cast<std::size_t>(k);
        const std::uint32_t platform = font.u16(record), encoding = font.u16(record + 2);
        const std::size_t at = cmap + font.u32(record + 4);
        const std::uint32_t format = font.u16(at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        // The first map of each format wins; later ones are passed over.
        if (format == 12 && full == 0) full = at;
        if (format == 4 && basicPlane == 0) basicPlane = at;
    }
    auto put = [this, glyphs](char32_t c, std::uint32_t g) {
        // A glyph number beyond the font's count becomes the missing glyph.
        if (g >= glyphs) g = 0;
        if (c < 0x10000) basic_[c] = static_cast<std::uint16_t>(g);
        else if (c <= 0x10FFFF) supplementary_[c] = static_cast<std::uint16_t>(g);
    };
    if (full != 0) {
        const std::uint32_t groups = font.u32(full + 12);
        for (std::uint32_t k = 0; k < groups; ++k) {
            const std::size_t group = full + 16 + 12 * static_cast<std::size_t>(k);
            const std::uint32_t first = font.u32(group), last = font.u32(group + 4),
                                glyph = font.u32(group + 8);
            // The upper limit also bounds the loop below, whose counter could otherwise wrap at 32
            // bits and never pass `last`.
            if (last < first || last > 0x10FFFF) throw Error("Font's character map out of range");
            // A group from 0x41 to 0x43 with glyph 36 maps A, B and C to 36, 37 and 38.
            for (std::uint32_t c = first; c <= last; ++c) put(c, glyph + (c - first));
        }
    } else if (basicPlane != 0) {
        // The file stores twice the number of segments.
        const std::size_t segments = font.u16(basicPlane + 6) / 2;
        // Four parallel arrays of two-byte entries; the extra 2 skips the padding between ends and
        // starts.
        const std::size_t ends = basicPlane + 14, starts = ends + 2 * segments + 2,
                          deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
        for (std::size_t s = 0; s < segments; ++s) {
            const std::uint32_t first = font.u16(starts + 2 * s), last = font.u16(ends + 2 * s);
            const std::uint32_t delta = font.u16(deltas + 2 * s), offset = font.u16(offsets + 2 * s);
            for (std::uint32_t c = first; c <= last && c < 0xFFFF; ++c) {
                std::uint32_t g;
                if (offset == 0) {
                    // Modulo 65536, so a delta can act as a negative one: 0x41 + 0xFFE3 gives 36.
                    g = (c + delta) & 0xFFFF;
                } else {
                    // The offset counts bytes from its own place in the array, hence offsets + 2 *
                    // s as the base.
                    g = font.u16(offsets + 2 * s + offset + 2 * (c - first));
                    // Zero means no glyph, so the delta is not added to it.
                    if (g != 0) g = (g + delta) & 0xFFFF;
                }
                put(c, g);
            }
        }
    } else {
        throw Error("Font without a Unicode character map");
    }
}

std::uint16_t FontMetrics::glyph(char32_t c) const {
    // basic_ has an entry for each of the 65536 characters from the start, so no bounds check is
    // needed.
    if (c < 0x10000) return basic_[c];
    const auto found = supplementary_.find(c);
    return found == supplementary_.end() ? 0 : found->second;
}

std::uint16_t FontMetrics::glyphAdvance(std::uint16_t glyph) const {
    return glyph < advances_.size() ? advances_[glyph] : advances_[0];
}

double FontMetrics::advance(std::string_view text, double size) const {
    // Glyph by glyph in user space and summed, as cairo places them.
    double x = 0;
    for (std::size_t at = 0; at < text.size();) {
        // nextCharacter moves `at` by at least one byte, which is what ends the loop.
        const std::uint16_t g = glyph(nextCharacter(text, at));
        // An advance of 1024 in a font of 2048 units per em gives 5 points at size 10.
        x += static_cast<double>(glyphAdvance(g)) * size / unitsPerEm_;
    }
    return x;
}

}  // namespace menutrave::report
