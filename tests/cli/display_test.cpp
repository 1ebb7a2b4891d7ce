/*
 * Checks that a message gains a closing full stop when its last byte has a code above 0x2E and
 * otherwise stays as it is, the empty message included.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "calc/display.h"

namespace menutrave {
namespace {

struct DisplayCase {
    std::string message, shown;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class DisplayedMessage : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayedMessage, AddsAFullStopOnlyAfterCodesAboveIt) {
    EXPECT_EQ(displayedMessage(GetParam().message), GetParam().shown);
}

// The last row ends in byte 0xA8, negative where char is signed, so it fails if codes are compared
// as signed char.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayedMessage,
    ::testing::Values(DisplayCase{"abc", "abc."}, DisplayCase{"", ""}, DisplayCase{"ends.", "ends."},
                      DisplayCase{"quoted \"x\"", "quoted \"x\""}, DisplayCase{"'x'", "'x'"},
                      DisplayCase{"a-", "a-"}, DisplayCase{"a,", "a,"}, DisplayCase{"a ", "a "},
                      DisplayCase{"a/", "a/."},  // 0x2F, just above the full stop
                      DisplayCase{"9", "9."},
                      DisplayCase{"caff\xC3\xA8", "caff\xC3\xA8."}));  // a non-ASCII letter

}  // namespace
}  // namespace menutrave
