/*
 * Checks the PNG encoder and its two checksums against independent references. The checksums are
 * compared first with published check values, then with slow, plain versions on a long buffer. The
 * encoder is tested by a round trip: a patterned surface is encoded, decoded by the test reader
 * and compared pixel by pixel, along with the number of stored blocks.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "diagram/png.h"
#include "support/png_decoder.h"

namespace menutrave {
namespace {

using testing::PngReader;

TEST(Checksums, MatchTheStandardCheckValues) {
    const std::string digits = "123456789";
    const auto* d = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(crc32(d, digits.size()), 0xCBF43926u);
    const std::string word = "Wikipedia";
    EXPECT_EQ(adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), 0x11E60398u);
}

TEST(Checksums, AgreeWithPlainVersionsPastTheAdlerRun) {
    // Long runs of 0xFF make the deferred modulo in adler32 matter.
    std::string bytes(200000, '\xFF');
    // A step of 7 shares no factor with 256, so the writes go through all byte values while six of
    // every seven bytes stay 0xFF and keep the sums high.
    for (std::size_t k = 0; k < bytes.size(); k += 7) bytes[k] = static_cast<char>(k);
    const auto* d = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(adler32(d, bytes.size()), testing::plainAdler32(bytes));
    EXPECT_EQ(crc32(d, bytes.size()), testing::bitwiseCrc32(bytes));
}

struct SizeCase {
    std::int32_t width, height;
    int blocks;  // (width + 1) * height bytes in blocks of at most 65535
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SizeCase;
// without it, failures print the parameter as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class EncodePng : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EncodePng, DecodesToTheSurfacePixels) {
    const SizeCase c = GetParam();
    Surface surface(c.width, c.height);
    surface.fillWhite();
    for (std::int32_t row = 0; row < c.height; ++row) {
        for (std::int32_t col = 0; col < c.width; ++col) {
            // Black falls where col and row are equal modulo 5, giving diagonal stripes, so a
            // shifted row or column shows up as a mismatch.
            if ((col * 7 + row * 3) % 5 == 0) surface.setBlack(col, row);
        }
    }
    const auto image = PngReader::decode(encodePng(surface));
    // Fatal checks, because the loop below indexes pixels using the expected size.
    ASSERT_EQ(image.width, static_cast<std::uint32_t>(c.width));
    ASSERT_EQ(image.height, static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(image.storedBlocks, c.blocks);
    for (std::int32_t row = 0; row < c.height; ++row) {
        for (std::int32_t col = 0; col < c.width; ++col) {
            const auto grey = image.pixels[static_cast<std::size_t>(row * c.width + col)];
            ASSERT_EQ(grey, surface.isBlack(col, row) ? 0 : 255) << col << ", " << row;
        }
    }
}

// The extra byte per row counts: 257 * 255 = 65535 fills one block, and 257 * 765 = 196605 fills
// three with no fourth, empty one.
INSTANTIATE_TEST_SUITE_P(BlockBoundaries, EncodePng,
                         ::testing::Values(SizeCase{1, 1, 1}, SizeCase{256, 255, 1},  // exactly 65535 bytes
                                           SizeCase{65535, 1, 2},                     // 65536 bytes
                                           SizeCase{320, 300, 2},
                                           SizeCase{256, 765, 3}));  // exactly 3 full blocks

}  // namespace
}  // namespace menutrave
