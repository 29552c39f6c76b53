/*
 * Feeds FramePacer made-up times in place of a real clock and checks how many frames it hands out:
 * exact counts for short sequences, the total over ten seconds at several display rates, and the
 * restart after a pause.
 */
#include "web/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The frames due at each of `times`, from a fresh pacer.
std::vector<int> due(const std::vector<double>& times) {
    FramePacer pacer;
    std::vector<int> out;
    for (const double t : times) out.push_back(pacer.framesDue(t));
    return out;
}

// In the 60 Hz row the frame due at 10 comes at 16.7, and those due at 20 and 30 come together at
// 33.3: 1, then 2.
TEST(FramePacer, OneFrameForEachTenMilliseconds) {
    const struct {
        const char* what;
        std::vector<double> times;
        std::vector<int> frames;
    } cases[] = {
        {"every 10 ms", {0, 10, 20, 30}, {0, 1, 1, 1}},
        {"every 5 ms", {0, 5, 10, 15, 20}, {0, 0, 1, 0, 1}},
        {"a 60 Hz display", {0, 16.7, 33.3, 50, 66.7, 83.3, 100}, {0, 1, 2, 2, 1, 2, 2}},
        {"late and early wakes", {1000, 1019.9, 1020, 1031, 1039}, {0, 1, 1, 1, 0}},
        {"a clock that stands", {5, 5, 5}, {0, 0, 0}},
        // A stall owes many frames: a few are caught up and the clock starts again from then.
        {"a stall", {0, 10, 1000, 1005, 1010, 1020}, {0, 1, FramePacer::maxCatchUp, 0, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(due(c.times), c.frames) << c.what;
}

TEST(FramePacer, KeepsThePaceOverAnyDisplayRate) {
    // At 30 Hz the 33.3 ms gaps owe 3 or 4 frames, within maxCatchUp; gaps of 50 ms would owe 5
    // and lose time.
    for (const double hz : {30.0, 59.94, 60.0, 75.0, 144.0, 240.0}) {
        FramePacer pacer;
        int frames = 0;
        const int wakes = static_cast<int>(10 * hz);
        for (int i = 0; i <= wakes; ++i) frames += pacer.framesDue(i * 1000 / hz);
        EXPECT_NEAR(frames, 1000, 1) << hz << " Hz";
    }
}

TEST(FramePacer, OwesNothingForTheTimeItWasPaused) {
    FramePacer pacer;
    pacer.framesDue(0);
    EXPECT_EQ(pacer.framesDue(10), 1);
    pacer.pause();
    // This call only restarts the clock, so the next frame is due at 60010.
    EXPECT_EQ(pacer.framesDue(60000), 0);
    EXPECT_EQ(pacer.framesDue(60009), 0);
    EXPECT_EQ(pacer.framesDue(60010), 1);
}

}  // namespace
