#include <gtest/gtest.h>

#include <cstdlib>

#include "insects/random.h"

namespace {

// The child process is a fresh run of this program, so it sees the generator as never seeded.
TEST(RandomDeathTest, UnseededStartsLikeSeedOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(nextRandom() == 41 && nextRandom() == 18467 ? 0 : 1), testing::ExitedWithCode(0),
                "");
}

}  // namespace
