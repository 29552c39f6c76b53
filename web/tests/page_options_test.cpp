/*
 * Runs query strings through queryPairs and parsePageOptions together, as a page address would be
 * read. One test checks that each option reaches its field and that an empty query leaves the
 * defaults. The other pins the exact error texts, so a change of wording in the shared command
 * line grammar fails here.
 */
#include "web/page_options.h"

#include <gtest/gtest.h>

#include "web/query_string.h"

namespace {

TEST(PageOptions, ReadsEveryOption) {
    PageOptions options;
    std::string error;
    // The seed and max-insects are at the top of their ranges, to show that the bounds themselves
    // are accepted.
    ASSERT_TRUE(parsePageOptions(queryPairs("seed=4294967295&max-insects=1000&frames=1500&fps&scaling=fit"),
                                 options, error))
        << error;
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.maxInsects, 1000);
    EXPECT_EQ(options.frames, 1500);
    EXPECT_TRUE(options.fps);
    EXPECT_EQ(options.scaling, Scaling::fit);

    PageOptions defaults;
    ASSERT_TRUE(parsePageOptions({}, defaults, error));
    EXPECT_FALSE(defaults.seed);
    EXPECT_EQ(defaults.maxInsects, 20);
    EXPECT_EQ(defaults.frames, 0);
    EXPECT_FALSE(defaults.fps);
    EXPECT_EQ(defaults.scaling, Scaling::cover);
}

// -seed=7 is refused because names are checked before a dash is put in front; otherwise the
// grammar would be handed --seed=7, a spelling it takes. seed=7+ fails because '+' decodes to a
// space, and %2B7 because a sign is not accepted.
TEST(PageOptions, SaysWhatIsWrong) {
    const struct {
        const char* search;
        const char* error;
    } cases[] = {
        {"seed=abc", "bad value 'abc' for seed: expected a whole number 0..4294967295"},
        {"seed=4294967296", "bad value '4294967296' for seed: expected a whole number 0..4294967295"},
        {"seed=-1", "bad value '-1' for seed: expected a whole number 0..4294967295"},
        {"seed=7+", "bad value '7 ' for seed: expected a whole number 0..4294967295"},
        {"seed=%2B7", "bad value '+7' for seed: expected a whole number 0..4294967295"},
        {"max-insects=0", "bad value '0' for max-insects: expected a whole number 1..1000"},
        {"frames=0", "bad value '0' for frames: expected a whole number 1..1000000000"},
        {"scaling=zoom", "bad value 'zoom' for scaling: expected cover, fit or stretch"},
        {"seed=", "option seed needs a value"},
        {"fps=1", "option fps takes no value"},
        {"seed=1&seed=1", "option seed is given twice"},
        {"sed=7", "unknown option 'sed'"},
        {"-seed=7", "unknown option '-seed'"},
        {"help", "unknown option 'help'"},
        {"=7", "unknown option ''"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so an error left by the one before cannot satisfy the check.
        PageOptions options;
        std::string error;
        EXPECT_FALSE(parsePageOptions(queryPairs(c.search), options, error)) << c.search;
        EXPECT_EQ(error, c.error) << c.search;
    }
}

}  // namespace
