// A PNG reader for the tests, written apart from the encoder: bitwise CRC,
// plain Adler-32, stored deflate blocks only, 8-bit greyscale only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace menutrave::testing {

// storedBlocks counts the deflate blocks the image data was split into; the pixels alone would not
// show it.
struct GreyImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row-major
    int storedBlocks = 0;
};

inline std::uint32_t bitwiseCrc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Both sums are reduced at each byte and so cannot overflow. For the single byte 97, a becomes 98
// and b 98, which gives 0x00620062.
inline std::uint32_t plainAdler32(const std::string& bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Strict reader: whatever departs from the accepted form throws std::runtime_error with the
// reason, so decode either returns a complete image or nothing.
class PngReader {
public:
    static GreyImage decode(const std::string& file) { return PngReader(file).run(); }

private:
    explicit PngReader(const std::string& file) : file_(file) {}

    [[noreturn]] static void fail(const std::string& why) { throw std::runtime_error(why); }

    // Big-endian read. The cast to unsigned char keeps a byte of 0x80 or more from being
    // sign-extended into the higher bits.
    std::uint32_t u32(const std::string& s, std::size_t at) const {
        if (at + 4 > s.size()) fail("truncated");
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
        return v;
    }

    GreyImage run() {
        if (file_.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0) fail("no signature");
        GreyImage image;
        std::string idat;
        std::size_t pos = 8;
        bool first = true, ended = false;
        while (!ended) {
            const std::uint32_t length = u32(file_, pos);
            // The 12 bytes are the chunk's fixed part: length, type and CRC, four each. Checking
            // them with the data here keeps the reads below inside the file.
            if (pos + 12 + length > file_.size()) fail("chunk past the end");
            const std::string typeAndData = file_.substr(pos + 4, 4 + length);
            // The CRC covers the type and the data but not the length, and stands right after the
            // data.
            if (bitwiseCrc32(typeAndData) != u32(file_, pos + 8 + length)) fail("bad CRC");
            const std::string type = typeAndData.substr(0, 4);
            const std::string data = typeAndData.substr(4);
            // One comparison refuses two cases: a first chunk that is not IHDR, and a second IHDR
            // later on.
            if (first != (type == "IHDR")) fail("IHDR not first");
            if (type == "IHDR") {
                if (data.size() != 13) fail("IHDR size");
                image.width = u32(data, 0);
                image.height = u32(data, 4);
                if (image.width == 0 || image.height == 0) fail("empty image");
                if (data.substr(8) != std::string("\x08\x00\x00\x00\x00", 5)) {
                    fail("not plain 8-bit greyscale");
                }
            } else if (type == "IDAT") {
                idat += data;
            } else if (type == "IEND") {
                ended = true;
            } else if (!(type[0] & 0x20)) {
                // A clear 0x20 bit means an upper-case first letter, PNG's mark of a chunk that
                // may not be ignored. Other unknown chunks are passed over once their CRC is
                // checked.
                fail("unknown critical chunk " + type);
            }
            first = false;
            pos += 12 + length;
        }
        if (pos != file_.size()) fail("bytes after IEND");
        const std::string raw = inflateStored(idat, image.storedBlocks);
        // Each row is preceded by one filter byte: an image 3 wide and 2 high needs 4 * 2 = 8
        // bytes.
        const std::size_t stride = std::size_t{image.width} + 1;
        if (raw.size() != stride * image.height) fail("wrong amount of image data");
        for (std::uint32_t row = 0; row < image.height; ++row) {
            if (raw[row * stride] != 0) fail("unexpected filter type");
            image.pixels.insert(image.pixels.end(), raw.begin() + row * stride + 1,
                                raw.begin() + (row + 1) * stride);
        }
        return image;
    }

    static std::string inflateStored(const std::string& z, int& blocks) {
        if (z.size() < 6) fail("zlib stream too short");
        const auto cmf = static_cast<unsigned char>(z[0]), flg = static_cast<unsigned char>(z[1]);
        if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7) fail("not deflate");
        // The two header bytes, read as one big-endian number, must be a multiple of 31: 0x78 0x01
        // is 30721 = 31 * 991.
        if ((cmf * 256u + flg) % 31 != 0) fail("bad zlib header check");
        if (flg & 0x20) fail("preset dictionary");
        std::string out;
        std::size_t pos = 2;
        bool final = false;
        while (!final) {
            if (pos + 5 > z.size()) fail("truncated block header");
            const auto header = static_cast<unsigned char>(z[pos]);
            final = header & 1;
            if (((header >> 1) & 3) != 0) fail("compressed block");
            const unsigned len =
                static_cast<unsigned char>(z[pos + 1]) | static_cast<unsigned char>(z[pos + 2]) << 8;
            const unsigned nlen =
                static_cast<unsigned char>(z[pos + 3]) | static_cast<unsigned char>(z[pos + 4]) << 8;
            // NLEN is the ones' complement of LEN, so the two differ in all 16 bits.
            if ((len ^ nlen) != 0xFFFF) fail("LEN and NLEN disagree");
            pos += 5;
            if (pos + len > z.size()) fail("block past the end");
            out.append(z, pos, len);
            pos += len;
            ++blocks;
        }
        if (pos + 4 != z.size()) fail("Adler-32 missing or bytes after it");
        std::uint32_t adler = 0;
        for (std::size_t k = 0; k < 4; ++k) adler = (adler << 8) | static_cast<unsigned char>(z[pos + k]);
        if (adler != plainAdler32(out)) fail("bad Adler-32");
        return out;
    }

    // A reference, not a copy: the string must outlive the reader, as it does within decode.
    const std::string& file_;
};

}  // namespace menutrave::testing
