/*
 * Checks how a message is prepared for showing: displayedMessage may add a full stop, visibleText
 * turns control, invisible and malformed bytes into readable escapes, and shownMessage does both.
 * The first two are driven by tables, one test per row, and the last test fixes the order in which
 * the two steps are combined.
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
// GoogleTest finds this by argument lookup and uses it to describe the parameter. Without it the
// struct would be printed as raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class DisplayedMessage : public ::testing::TestWithParam<DisplayCase> {};

// The last byte decides, compared with 0x2E: a quote, a space, a comma or a hyphen is below it and
// a full stop equals it, so nothing is added. It has to be compared as unsigned, or the 0xA8 that
// ends an accented letter would count as negative. An empty message stays empty.
TEST_P(DisplayedMessage, AddsAFullStopOnlyAfterCodesAboveIt) {
    EXPECT_EQ(displayedMessage(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayedMessage,
    ::testing::Values(DisplayCase{"abc", "abc."}, DisplayCase{"", ""}, DisplayCase{"ends.", "ends."},
                      DisplayCase{"quoted \"x\"", "quoted \"x\""}, DisplayCase{"'x'", "'x'"},
                      DisplayCase{"a-", "a-"}, DisplayCase{"a,", "a,"}, DisplayCase{"a ", "a "},
                      DisplayCase{"a/", "a/."},  // 0x2F, just above the full stop
                      DisplayCase{"9", "9."},
                      DisplayCase{"caff\xC3\xA8", "caff\xC3\xA8."}));  // a non-ASCII letter

struct VisibleCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    std::string text, shown;
};
// Prints the name only, because the text itself may hold control bytes that would act on the
// terminal.
void PrintTo(const VisibleCase& c, std::ostream* os) { *os << c.name; }

class VisibleText : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleText, EscapesWhatATerminalWouldObeyOrNobodyWouldSee) {
    EXPECT_EQ(visibleText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VisibleText,
    ::testing::Values(
        // Left alone: text, accents, symbols, a backslash, a no-break space.
        VisibleCase{"Plain", "'4,6x' is not a valid floating point value",
                    "'4,6x' is not a valid floating point value"},
        VisibleCase{"Accents",
                    "non \xC3\xA8 un file: perch\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80",
                    "non \xC3\xA8 un file: perch\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        VisibleCase{"Backslash", "C:\\x1b\\dati", "C:\\x1b\\dati"},
        VisibleCase{"NoBreakSpace",
                    "\xC2\xA0"
                    "4",
                    "\xC2\xA0"
                    "4"},
        VisibleCase{"Empty", "", ""},
        // Bytes below 0x80: C0 and DEL.
        VisibleCase{"Escape", "\x1b[2J\x1b]0;titolo\x07", "\\x1b[2J\\x1b]0;titolo\\x07"},
        VisibleCase{"Nul",
                    std::string("4\0"
                                "6",
                                3),
                    "4\\x006"},
        VisibleCase{"TabLineFeedReturn", "\t1\n2\r", "\\x091\\x0a2\\x0d"},
        VisibleCase{"Delete", "70,75\x7f", "70,75\\x7f"},
        // Code points: C1 and the invisible format characters.
        VisibleCase{"NextLine", "1\xC2\x85", "1\\u0085"},
        VisibleCase{"C1Bounds", "\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009f\xC2\xA0"},
        VisibleCase{"ByteOrderMarkInside",
                    "4,\xEF\xBB\xBF"
                    "6",
                    "4,\\ufeff6"},
        VisibleCase{"ZeroWidth", "\xE2\x80\x8B\xE2\x80\x8F\xE2\x81\xA0\xE2\x81\xA4",
                    "\\u200b\\u200f\\u2060\\u2064"},
        VisibleCase{"Bidi",
                    "\xE2\x80\xAE"
                    "6,4\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9\xD8\x9C",
                    "\\u202e6,4\\u202a\\u2066\\u2069\\u061c"},
        VisibleCase{"LineAndParagraph", "\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
        VisibleCase{"NeighboursStay", "\xE2\x80\x8A\xE2\x80\x90\xE2\x81\xA5\xEF\xBB\xBE",
                    "\xE2\x80\x8A\xE2\x80\x90\xE2\x81\xA5\xEF\xBB\xBE"},
        // Not UTF-8: each byte that starts no valid sequence.
        VisibleCase{"Latin1", "4,6\xE8", "4,6\\xe8"}, VisibleCase{"LoneLead", "\xC3", "\\xc3"},
        VisibleCase{"CutSequence",
                    "\xE2\x82"
                    "4",
                    "\\xe2\\x824"},
        VisibleCase{"Overlong", "\xC0\xAF", "\\xc0\\xaf"},
        VisibleCase{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        VisibleCase{"BeyondUnicode", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        VisibleCase{"InvalidBom", "\xFF\xFE", "\\xff\\xfe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownMessage, TheFullStopRuleReadsTheMessageBeforeItIsEscaped) {
    // An escape ends in a letter or digit, which would earn a full stop.
    EXPECT_EQ(shownMessage("'\x1b'"), "'\\x1b'");
    // The last byte is 0x1B, below the full stop, so none is added. Judged after escaping, the
    // final "b" would have earned one.
    EXPECT_EQ(shownMessage("riga 2: \x1b"), "riga 2: \\x1b");
    // Here the last byte is 0x85, above the full stop, so one is added and follows the escape.
    EXPECT_EQ(shownMessage("riga 2: x\xC2\x85"), "riga 2: x\\u0085.");
    EXPECT_EQ(shownMessage("caff\xC3\xA8"), "caff\xC3\xA8.");
}

}  // namespace
}  // namespace menutrave
