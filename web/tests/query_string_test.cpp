/*
 * Checks queryPairs against a table of query strings and the pairs expected in order, broken
 * escapes and empty pieces among them.
 */
#include "web/query_string.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// An escaped plus stays a plus while a bare one becomes a space. The last row's string is given
// its length, since a plain literal would end at the zero byte.
TEST(QueryString, DecodesAsTheBrowserDoes) {
    const struct {
        const char* search;
        Pairs pairs;
    } cases[] = {
        {"", {}},
        {"?", {}},
        {"?seed=7&frames=1500", {{"seed", "7"}, {"frames", "1500"}}},
        {"fps&seed=", {{"fps", ""}, {"seed", ""}}},
        {"?a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"=x", {{"", "x"}}},
        {"%73eed=%37+%2B", {{"seed", "7 +"}}},
        // Escapes that are not two hex digits stay as written.
        {"a=%zz%4&b=%", {{"a", "%zz%4"}, {"b", "%"}}},
        {"a=%0A%00", {{"a", std::string("\n\0", 2)}}},
    };
    for (const auto& c : cases) EXPECT_EQ(queryPairs(c.search), c.pairs) << c.search;
}

}  // namespace
