/*
 * Builds a PNG image in memory from a surface and saves it. encodePng expands the pixels to one
 * byte each, a filter byte before each row, and storedZlib wraps these rows into a zlib stream
 * closed by their Adler-32. putChunk then frames header, image data and end marker with length and
 * CRC-32. savePng encodes the whole image before it calls saveFile.
 */
#include "diagram/png.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "io/save.h"

namespace menutrave {

namespace {

// Entry n is the CRC of byte n worked low bit first, hence the reversed polynomial. For n = 128,
// seven shifts leave 1 and the eighth step gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> crcTable = makeCrcTable();

// Most significant byte first, as PNG's fields and zlib's checksum both need.
void putU32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>((v >> 16) & 0xFFu);
    out += static_cast<char>((v >> 8) & 0xFFu);
    out += static_cast<char>(v & 0xFFu);
}

void putChunk(std::string& out, const char (&type)[5], const std::string& data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length, because the CRC covers only type and data.
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data()) + start;
    putU32(out, crc32(bytes, out.size() - start));
}

// A zlib stream of stored blocks: no compression, so no inflater is needed
// to check it and the encoder stays a few lines.
std::string storedZlib(const std::string& raw) {
    constexpr std::size_t maxBlock = 65535;
    std::string z;
    // Five bytes head each block; the 11 are the zlib header (2), the last block's head (5) and
    // the checksum (4). 65536 raw bytes make two blocks, 65552 bytes in all.
    z.reserve(raw.size() + raw.size() / maxBlock * 5 + 11);
    z += '\x78';  // deflate, 32K window
    z += '\x01';  // no preset dictionary, header divisible by 31
    std::size_t pos = 0;
    // Runs at least once, so empty input still gets the final block a deflate stream must end
    // with.
    do {
        const std::size_t len = std::min(maxBlock, raw.size() - pos);
        const bool last = pos + len == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        const auto n = static_cast<std::uint16_t>(len);
        // Length and complement go low byte first, unlike putU32.
        const auto nn = static_cast<std::uint16_t>(~n);
        z += static_cast<char>(n & 0xFFu);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(nn & 0xFFu);
        z += static_cast<char>(nn >> 8);
        z.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    putU32(z, adler32(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    return z;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    // Inverting on entry undoes the inversion on return, so passing an earlier result as crc
    // continues that checksum over further data.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = crcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t mod = 65521;
    std::uint32_t a = 1, b = 0;
    // 5552 bytes is the most b can take before it could pass 2^32.
    while (size > 0) {
        const std::size_t run = std::min<std::size_t>(size, 5552);
        for (std::size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= mod;
        b %= mod;
        data += run;
        size -= run;
    }
    return (b << 16) | a;
}

std::string encodePng(const Surface& surface) {
    const auto width = static_cast<std::size_t>(surface.width());
    const auto height = static_cast<std::size_t>(surface.height());

    std::string ihdr;
    putU32(ihdr, static_cast<std::uint32_t>(width));
    putU32(ihdr, static_cast<std::uint32_t>(height));
    ihdr += '\x08';  // bit depth
    ihdr += '\x00';  // greyscale
    ihdr += '\x00';  // deflate
    ihdr += '\x00';  // no filtering
    ihdr += '\x00';  // not interlaced

    std::string raw;
    raw.reserve((width + 1) * height);
    const std::uint8_t* pixels = surface.data();
    for (std::size_t row = 0; row < height; ++row) {
        raw += '\x00';  // filter type None
        for (std::size_t col = 0; col < width; ++col) {
            // Any value other than black comes out white.
            raw += pixels[row * width + col] == Surface::black ? '\x00' : '\xFF';
        }
    }

    std::string png("\x89PNG\r\n\x1A\n", 8);
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", std::string());
    return png;
}

void savePng(const Surface& surface, const std::string& path) {
    const std::string bytes = encodePng(surface);
    saveFile(path, [&bytes](const ByteSink& sink) { return sink(bytes.data(), bytes.size()); });
}

}  // namespace menutrave
