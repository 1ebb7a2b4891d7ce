// Reading a small file whole: the bytes as they are, and a refusal that names
// the file for anything that is not a readable regular file within the size.
#include "io/read.h"

#include <gtest/gtest.h>

#include <string>

#include "calc/error.h"
#include "support/error_message.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "support/unwritten_fifo.h"

namespace menutrave {
namespace {

constexpr std::size_t limit = 100;
const std::string tooLarge = "più di cento byte";

std::string readWithLimit(const std::string& path) { return readSmallFile(path, limit, tooLarge); }

class ReadSmallFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    testing::TempFolder folder_{"menutrave-read"};
};

TEST_F(ReadSmallFile, GivesEveryByteUpToTheLimit) {
    // No text mode: CR, NUL and bytes that are no UTF-8 come through.
    const std::string odd("a\r\nb\0\xff\xef\xbb\xbf", 9);
    const std::string full = std::string(limit - odd.size(), 'x') + odd;
    for (const std::string& bytes : {std::string(), odd, full}) {
        testing::writeFile(folder_.file("f"), bytes);
        EXPECT_EQ(readWithLimit(folder_.file("f")), bytes) << bytes.size() << " bytes";
    }
}

TEST_F(ReadSmallFile, RefusesWithThePathAndTheProblem) {
    testing::writeFile(folder_.file("big"), std::string(limit + 1, 'x'));
    testing::writeFile(folder_.file("huge"), std::string(1 << 20, 'x'));
    testing::writeFile(folder_.file("plain"), "x");
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {folder_.file("none"), messages::reason::notFound},
        {folder_.file("plain/inside"), messages::reason::notFolder},
        {folder_.path(), messages::notAFile},
        {"/dev/null", messages::notAFile},
        {folder_.file("big"), tooLarge},
        {folder_.file("huge"), tooLarge},
    };
    for (const auto& c : cases) {
        EXPECT_ERROR_MESSAGE(readWithLimit(c.path), "\"" + c.path + "\": " + c.problem);
    }
}

TEST_F(ReadSmallFile, RefusesAFifoWithoutWaitingForAWriter) {
    testing::UnwrittenFifo fifo(folder_.file("tubo"));
    ASSERT_TRUE(fifo.made());
    EXPECT_ERROR_MESSAGE(readWithLimit(fifo.path()), "\"" + fifo.path() + "\": " + messages::notAFile);
    EXPECT_FALSE(fifo.released()) << "the reading waited for a writer";
}

}  // namespace
}  // namespace menutrave
