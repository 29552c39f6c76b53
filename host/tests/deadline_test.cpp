/*
 * Checks the choice of the sooner deadline and the split of the time left into seconds and
 * nanoseconds, with a fixed moment as now so that no result depends on the running clock.
 */
#include "host/deadline.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

TEST(Deadline, KeepsTheSoonerMomentAndTellsWhatIsLeftUntilIt) {
    const SteadyTime now{std::chrono::seconds(100)};
    // Starts empty, so the first moment offered is taken as it is.
    std::optional<SteadyTime> until;
    keepSooner(until, now + milliseconds(2500));
    EXPECT_EQ(until, now + milliseconds(2500));
    keepSooner(until, now + milliseconds(3000));
    EXPECT_EQ(until, now + milliseconds(2500));
    keepSooner(until, now + milliseconds(10));
    EXPECT_EQ(until, now + milliseconds(10));

    // A moment already 5 ms past must give zero, not a negative time.
    const struct {
        milliseconds fromNow;
        std::time_t seconds;
        long nanoseconds;
    } cases[] = {{milliseconds(2500), 2, 500'000'000},
                 {milliseconds(10), 0, 10'000'000},
                 {milliseconds(0), 0, 0},
                 {milliseconds(-5), 0, 0}};
    for (const auto& c : cases) {
        const std::timespec t = timeLeft(now + c.fromNow, now);
        EXPECT_EQ(t.tv_sec, c.seconds) << c.fromNow.count();
        EXPECT_EQ(t.tv_nsec, c.nanoseconds) << c.fromNow.count();
    }
}

}  // namespace
