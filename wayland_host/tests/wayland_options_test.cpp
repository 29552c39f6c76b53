/*
 * Runs argument lists through parseWaylandOptions and checks its result, the options it fills and
 * its error text. A table covers the scaling choices and the ways parsing can end, and a last call
 * checks that several options given together each keep their value.
 */
#include "wayland_host/wayland_options.h"

#include <gtest/gtest.h>

namespace {

TEST(WaylandOptions, TheSharedGrammarWithTheScalingChoices) {
    struct Case {
        std::vector<std::string> args;
        ParseResult result;
        Scaling scaling;
    };
    // The scaling column is compared only where the result is ok; in the other rows it is a
    // filler.
    const Case cases[] = {
        {{}, ParseResult::ok, Scaling::cover},
        {{"-scaling", "fit"}, ParseResult::ok, Scaling::fit},
        {{"--scaling=stretch", "-seed", "7"}, ParseResult::ok, Scaling::stretch},
        {{"-scaling", "cover"}, ParseResult::ok, Scaling::cover},
        {{"-scaling", "zoom"}, ParseResult::usageError, Scaling::cover},
        {{"-scaling"}, ParseResult::usageError, Scaling::cover},
        {{"-root"}, ParseResult::usageError, Scaling::cover},
        {{"-frames", "0"}, ParseResult::usageError, Scaling::cover},
        {{"-help"}, ParseResult::help, Scaling::cover},
        {{"--version"}, ParseResult::version, Scaling::cover},
    };
    for (const Case& c : cases) {
        // Options and error are made anew for each case, so no value carries over from the one
        // before.
        WaylandOptions options;
        std::string error;
        EXPECT_EQ(parseWaylandOptions(c.args, options, error), c.result) << testing::PrintToString(c.args);
        if (c.result == ParseResult::ok) {
            EXPECT_EQ(options.scaling, c.scaling) << testing::PrintToString(c.args);
        }
        if (c.result == ParseResult::usageError) {
            EXPECT_FALSE(error.empty());
        }
    }
    WaylandOptions options;
    std::string error;
    // A failed parse ends the test here, as the values checked below would then mean nothing.
    ASSERT_EQ(
        parseWaylandOptions({"-seed", "9", "-max-insects", "5", "-frames", "30", "-fps"}, options, error),
        ParseResult::ok);
    EXPECT_EQ(options.seed, 9u);
    EXPECT_EQ(options.maxInsects, 5);
    EXPECT_EQ(options.frames, 30);
    EXPECT_TRUE(options.fps);
}

}  // namespace
