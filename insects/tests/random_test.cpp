/*
 * Checks the generator against known output and an independently written recurrence, checks that
 * two instances stay independent, then checks the scripted source built on top of it. One helper
 * draws from either kind through their shared interface. Each draw advances the object, so adding
 * or removing one shifts the values expected after it.
 */
#include "insects/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "insects/tests/scripted_draws.h"

namespace {

std::vector<int> draw(RandomSource& random, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(random.nextRandom());
    return values;
}

// The recurrence written out in 64 bits, to check the 32-bit wrap-around of the real one.
int referenceNext(std::uint64_t& state) {
    // A state below 2^32 times 214013 stays below 2^50, so nothing is lost before the modulo. From
    // seed 1 the state becomes 2745024, whose bits from 16 up give 41.
    state = (state * 214013u + 2531011u) % (std::uint64_t{1} << 32);
    return static_cast<int>((state >> 16) & 0x7FFF);
}

TEST(Random, KnownRuntimeSequences) {
    Random random;
    EXPECT_EQ(draw(random, 2), (std::vector<int>{41, 18467})) << "unseeded starts like seed 1";
    random.seedRandom(1);
    EXPECT_EQ(draw(random, 10),
              (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
    random.seedRandom(0);
    EXPECT_EQ(draw(random, 10),
              (std::vector<int>{38, 7719, 21238, 2437, 8855, 11797, 8365, 32285, 10450, 30612}));
}

TEST(Random, MatchesRecurrenceAcrossTheWholeSeedRange) {
    // Seeds on both sides of 2^31 and the largest 32-bit value would expose a state handled as
    // signed.
    for (std::uint64_t seed : {std::uint64_t{2}, std::uint64_t{0x7FFFFFFF}, std::uint64_t{0x80000000},
                               std::uint64_t{0xDEADBEEF}, std::uint64_t{0xFFFFFFFF}}) {
        Random random(static_cast<std::uint32_t>(seed));
        std::uint64_t state = seed;
        for (int i = 0; i < 1000; ++i) {
            const int expected = referenceNext(state);
            ASSERT_EQ(random.nextRandom(), expected) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Random, GeneratorsDoNotShareASequence) {
    Random first(1);
    Random second(1);
    EXPECT_EQ(draw(first, 3), (std::vector<int>{41, 18467, 6334}));
    EXPECT_EQ(draw(second, 1), (std::vector<int>{41}));
    // The fourth value follows although the second generator drew in between.
    EXPECT_EQ(draw(first, 1), (std::vector<int>{26500}));
}

TEST(ScriptedDraws, ComeFirstAndLeaveTheSequenceWhereItWas) {
    ScriptedDraws script({7, fromSequence, 32767, 0});
    EXPECT_EQ(draw(script, 6), (std::vector<int>{7, 41, 32767, 0, 18467, 6334}));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.drawsMade(), 6u);
    EXPECT_EQ(script.nextRandom(), 26500);
}

TEST(ScriptedDraws, ClearDropsTheUnusedValues) {
    ScriptedDraws script({5, 6, 7});
    EXPECT_EQ(script.nextRandom(), 5);
    EXPECT_EQ(script.pending(), 2);
    script.clear();
    EXPECT_EQ(script.nextRandom(), 41);
}

TEST(ScriptedDraws, RejectsValuesOutsideTheDrawRange) {
    EXPECT_THROW(ScriptedDraws({32768}), std::invalid_argument);
    // Since -1 is fromSequence, -2 is the nearest negative value refused.
    EXPECT_THROW(ScriptedDraws({1, -2}), std::invalid_argument);
}

}  // namespace
