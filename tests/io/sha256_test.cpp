// The digest the report module is checked by, against coreutils' sha256sum
// over the lengths where the padding takes one block or two.
#include "io/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/files.h"
#include "support/temp_folder.h"

namespace menutrave {
namespace {

TEST(Sha256, AgreesWithSha256sum) {
    testing::TempFolder folder("menutrave-sha256");
    ASSERT_FALSE(folder.path().empty());
    for (const std::size_t size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 1000, 300000}) {
        std::string bytes(size, '\0');
        for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 131 + size) & 0xFF);
        const std::string file = folder.file("b");
        testing::writeFile(file, bytes);
        const std::string expected = testing::commandOutput("sha256sum '" + file + "'").substr(0, 64);
        Sha256 whole;
        whole.add(bytes.data(), bytes.size());
        EXPECT_EQ(whole.hex(), expected) << size << " bytes";
        // Fed in uneven pieces, as the module's reads may come.
        Sha256 pieces;
        for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 3 % 97 + 1)
            pieces.add(bytes.data() + at, std::min(piece, size - at));
        EXPECT_EQ(pieces.hex(), expected) << size << " bytes in pieces";
    }
}

}  // namespace
}  // namespace menutrave
