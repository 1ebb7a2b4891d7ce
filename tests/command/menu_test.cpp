// The menu bar's table, which the window and the page both build from: each
// command once, names and shortcuts that cannot clash, mnemonics a keyboard
// can reach.
#include "command/menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace menutrave::menu {
namespace {

// The letter after the one '&' of a caption, lower case; '\0' for none.
char mnemonic(const std::string& caption) {
    char found = '\0';
    int count = 0;
    // Stops one short of the end, so a final '&' marks nothing. Adding to k rather than
    // subtracting from size() keeps an empty caption from wrapping round.
    for (std::size_t k = 0; k + 1 < caption.size(); ++k) {
        if (caption[k] != '&') continue;
        // "&&" is a literal ampersand. Both characters are skipped, or the second would be taken
        // for a mark: "A && B" has no mnemonic.
        if (caption[k + 1] == '&') {
            ++k;
            continue;
        }
        // tolower is undefined for negative values other than EOF, which a plain char can hold for
        // bytes beyond ASCII.
        found = char(std::tolower(static_cast<unsigned char>(caption[k + 1])));
        ++count;
        ++k;
    }
    // Two marks count as none, so a caption with both fails the callers' check against '\0'.
    return count == 1 ? found : '\0';
}

TEST(Menu, EveryCommandHasOneEntryAndEveryNameIsUnique) {
    // A multiset keeps repeats, so a command entered twice is counted as 2 below, not merged.
    std::multiset<int> commands;
    std::set<std::string> names = {barName};
    for (const Menu& m : menus) EXPECT_TRUE(names.insert(m.objectName).second) << m.objectName;
    for (const Entry& e : entries) {
        ASSERT_LT(e.menu, std::size(menus));
        if (isSeparator(e)) {
            EXPECT_EQ(e.caption, nullptr);
            continue;
        }
        commands.insert(e.command);
        EXPECT_TRUE(names.insert(e.objectName).second) << e.objectName;
        // Compares addresses: the lookup must return this very entry of the table, not an equal
        // copy.
        EXPECT_EQ(&entryOf(e.command), &e);
    }
    for (int c = 0; c < commandCount; ++c) EXPECT_EQ(commands.count(c), 1u) << c;
}

TEST(Menu, EntriesComeMenuByMenuWithSeparatorsOnlyBetweenThem) {
    std::size_t menu = 0;
    bool previousWasSeparator = true;  // a menu never starts with one
    for (const Entry& e : entries) {
        // Menu indices may never go down, which keeps the entries of one menu together.
        EXPECT_GE(e.menu, menu);
        if (e.menu != menu) {
            EXPECT_FALSE(previousWasSeparator) << "a menu ends with a separator";
            menu = e.menu;
            // Reset as at the start, so that a separator opening the next menu is caught by the
            // check for two in a row.
            previousWasSeparator = true;
        }
        if (isSeparator(e)) {
            EXPECT_FALSE(previousWasSeparator) << "two separators in a row";
        }
        previousWasSeparator = isSeparator(e);
    }
    // The loop checks a menu's end only when the next one begins, so the last menu is checked
    // here.
    EXPECT_FALSE(previousWasSeparator);
    EXPECT_EQ(menu + 1, std::size(menus));
}

TEST(Menu, MnemonicsAndShortcutsNeverClash) {
    std::set<char> titles;
    for (const Menu& m : menus) {
        const char key = mnemonic(m.title);
        EXPECT_NE(key, '\0') << m.title;
        EXPECT_TRUE(titles.insert(key).second) << m.title;
    }
    // Keyed by menu and letter, since the same letter may serve in two different menus. Shortcuts
    // share one set, as they must differ across the whole bar.
    std::set<std::pair<std::size_t, char>> inMenu;
    std::set<std::string> shortcuts;
    for (const Entry& e : entries) {
        if (isSeparator(e)) continue;
        const char key = mnemonic(e.caption);
        EXPECT_NE(key, '\0') << e.caption;
        EXPECT_TRUE(inMenu.insert({e.menu, key}).second) << e.caption;
        // An empty text means no shortcut, and many entries may have none.
        if (*e.shortcut) {
            EXPECT_TRUE(shortcuts.insert(e.shortcut).second) << e.shortcut;
        }
    }
}

TEST(Menu, PlainCaptionsDropTheMnemonicMark) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Apri dati\u2026", "Apri dati\u2026"},
        {"DXF &quotato\u2026", "DXF quotato\u2026"},
        {"&?", "?"},
        {"A && B", "A & B"},
        {"fine&", "fine&"},
        {"", ""},
    };
    for (const auto& [caption, plain] : cases) EXPECT_EQ(plainCaption(caption), plain) << caption;
}

TEST(Menu, AboutNamesTheProgramItsVersionAndLicenceAndNoPlaceholder) {
    const std::string about = aboutText("9.8.7");
    // The version passed in must appear right after the name, at the very start of the text.
    EXPECT_EQ(about.rfind("menutrave 9.8.7\n", 0), 0u) << about;
    EXPECT_NE(about.find(std::string("Licenza: ") + code::licence), std::string::npos);
    for (const char* placeholder : {"example.", "autori di", "maintainers"})
        EXPECT_EQ(about.find(placeholder), std::string::npos) << placeholder << "\n" << about;
}

}  // namespace
}  // namespace menutrave::menu
