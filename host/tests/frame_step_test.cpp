#include "host/frame_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "insects/random.h"
#include "render/image.h"
#include "scene/scene.h"
#include "scene/tests/synthetic_pictures.h"

namespace {

constexpr PixelLayout layout{16, 8, 0, 0xFF000000u};
constexpr std::size_t framePixels = static_cast<std::size_t>(frameWidth) * frameHeight;

struct LoadedScene : testing::Test {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(scene.load(20, error)) << error;
    }
    SyntheticPictures pictures;
    Random draws;
    Scene scene{pictures, draws};
};

using FrameStepTest = LoadedScene;

// Frames taken at random moments, each kept up to date from what the take said changed alone (as the
// server's pixmap, or a window's buffer, is): both the packed and the strided copies hold exactly
// the frame composed last, and a take covers less than the frame once the first is shown.
TEST_F(FrameStepTest, WhatEachTakeConvertsKeepsACopyEqualToTheNewestFrame) {
    FrameStep step(scene, layout);
    std::vector<std::uint32_t> packed(framePixels), kept(framePixels, 0), strided(framePixels, 0),
        expected(framePixels);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> composes(0, 3);
    std::size_t smallest = framePixels;
    for (int take = 0; take < 60; ++take) {
        for (int n = composes(random) + (take == 0); n > 0; --n) step.compose();
        const std::span<const PixelRect> changed = step.take();
        EXPECT_FALSE(step.pending());
        step.convertPacked(changed, packed.data());
        step.convert(changed, strided.data(), frameWidth);
        const std::uint32_t* from = packed.data();
        std::size_t area = 0;
        for (const PixelRect& r : changed) {
            area += static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
            for (int row = r.y; row < r.y + r.height; ++row, from += r.width) {
                std::copy_n(from, r.width, kept.begin() + row * frameWidth + r.x);
            }
        }
        if (take > 0) smallest = std::min(smallest, area);
        convertFrame(frameHeader(), scene.framePixels(), layout, expected.data(), frameWidth);
        ASSERT_EQ(kept, expected) << "take " << take;
        ASSERT_EQ(strided, expected) << "take " << take;
    }
    EXPECT_LT(smallest, framePixels / 4);
}

// With a take after each frame, a take names the rectangles of exactly the tiles in which a pixel
// changed: the Scene's boxes are narrowed to what differs.
TEST_F(FrameStepTest, ATakeNamesTheTilesWhereAPixelChanged) {
    FrameStep step(scene, layout);
    step.compose();
    step.take();
    std::vector<std::uint8_t> before(scene.framePixels(), scene.framePixels() + frameBytes);
    std::vector<PixelRect> expected;
    for (int frame = 0; frame < 300; ++frame) {
        step.compose();
        FrameDamage changed;
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) {
                const std::size_t at = framePixelOffset(x, y);
                if (!std::equal(before.data() + at, before.data() + at + 3, scene.framePixels() + at)) {
                    changed.addBox(x, x, y, y);
                }
            }
        }
        changed.rects(expected);
        const std::span<const PixelRect> taken = step.take();
        ASSERT_EQ(std::vector<PixelRect>(taken.begin(), taken.end()), expected) << "frame " << frame;
        before.assign(scene.framePixels(), scene.framePixels() + frameBytes);
    }
}

TEST_F(FrameStepTest, TheFirstTakeIsTheWholeFrameAndATakeWithNothingNewIsEmpty) {
    FrameStep step(scene, layout);
    EXPECT_TRUE(step.pending());
    step.compose();
    const std::span<const PixelRect> first = step.take();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (PixelRect{0, 0, frameWidth, frameHeight}));
    EXPECT_TRUE(step.take().empty());
}

TEST_F(FrameStepTest, AFrameLimitStopsAfterThatFrameAndEachFrameIsDueAPauseAfterTheLast) {
    FrameStep step(scene, layout, 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(step.more());
        const auto before = FrameStep::Clock::now();
        step.compose();
        EXPECT_GE(step.due(), before + FrameStep::pause);
    }
    EXPECT_FALSE(step.more());
    EXPECT_EQ(step.composedFrames(), 3);
}

}  // namespace
