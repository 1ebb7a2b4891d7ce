/*
 * Checks how a decimal-point string becomes one separator character, with '.' as the fallback.
 */
#include "calc/separator.h"

#include <gtest/gtest.h>

#include <utility>

namespace menutrave {
namespace {

TEST(Separator, IsTheOneAsciiCharacterOfTheNumericConvention) {
    // The lone byte b7 has length one but lies above 7f, so it still yields '.'.
    const std::pair<const char*, char> cases[] = {
        {",", ','},  {".", '.'},        {"", '.'},     {nullptr, '.'},
        {",,", '.'}, {"\xd9\xab", '.'}, {"\xb7", '.'}, {"'", '\''},
    };
    for (const auto& [point, expected] : cases) EXPECT_EQ(separatorFromDecimalPoint(point), expected);
}

}  // namespace
}  // namespace menutrave
