/*
 * Checks the passing of converted frames from a publishing side to a taking side through three
 * pixel slots. Small numbered frames show which frame a slot holds and whether it is whole, both
 * on one thread and with a writer running beside the reader. Full-size frames check the render
 * loop's frame limit and the rectangles sent for partial changes. The tests own the slot memory,
 * which the handoff only gets pointers to, so it has to outlive the handoff.
 */
#include "host/frame_handoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "insects/random.h"
#include "render/image.h"
#include "scene/scene.h"
#include "scene/tests/synthetic_pictures.h"

namespace {

constexpr int width = 8;
constexpr int height = 4;

// Frames whose every pixel holds the frame's number in its blue and green bytes.
struct Frames {
    BITMAPINFOHEADER header = makeImageHeader(width, height);
    // Eight pixels make 24 colour bytes, already a multiple of four, so the rows have no padding
    // and frame() can step through the buffer in threes without regard to row ends.
    std::vector<std::uint8_t> bgr =
        std::vector<std::uint8_t>(static_cast<std::size_t>(rowStride(width)) * height);
    std::vector<std::uint32_t> memory = std::vector<std::uint32_t>(3 * width * height);
    std::array<std::uint32_t*, 3> slots{memory.data(), memory.data() + width* height,
                                        memory.data() + 2 * width* height};

    // Each call overwrites the one buffer, so the returned pointer shows the latest number only.
    // Number 300 is stored as blue 44 and green 1; red stays 0.
    const std::uint8_t* frame(int number) {
        for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
            bgr[i] = static_cast<std::uint8_t>(number);
            bgr[i + 1] = static_cast<std::uint8_t>(number >> 8);
        }
        return bgr.data();
    }
    // The number in every pixel of the slot, or -1 when the pixels disagree (a torn frame).
    int numberIn(int slot) const {
        const std::uint32_t* p = slots[static_cast<std::size_t>(slot)];
        for (int i = 1; i < width * height; ++i)
            if (p[i] != p[0]) return -1;
        // The layout used here puts blue at bit 0 and green at bit 8, so the low 16 bits are the
        // number again: 1 << 8 | 44 = 300. Numbers above 65535 would not survive.
        return static_cast<int>(p[0] & 0xFFFF);
    }
};

TEST(FrameHandoff, GivesTheNewestFrameOnceAndKeepsItsSlotUntilTheNextTake) {
    Frames f;
    int wakes = 0;
    FrameHandoff handoff(f.slots, PixelLayout{16, 8, 0, 0}, [&] { ++wakes; });
    // Nothing has been published yet, so there is no slot to take.
    EXPECT_EQ(handoff.takeNewest(), -1);

    handoff.publish(f.header, f.frame(1));
    handoff.publish(f.header, f.frame(2));
    const int shown = handoff.takeNewest();
    ASSERT_GE(shown, 0);
    EXPECT_EQ(f.numberIn(shown), 2);
    EXPECT_EQ(handoff.takeNewest(), -1);
    // One wake for each publish, although the first frame was replaced before anyone took it.
    EXPECT_EQ(wakes, 2);

    // However many frames follow, none is written into the slot being shown.
    for (int n = 3; n < 10; ++n) handoff.publish(f.header, f.frame(n));
    EXPECT_EQ(f.numberIn(shown), 2);
    const int next = handoff.takeNewest();
    EXPECT_NE(next, shown);
    EXPECT_EQ(f.numberIn(next), 9);
}

TEST(FrameHandoff, AFrameLimitEndsTheRenderLoopAfterThatFrame) {
    SyntheticPictures pictures;
    Random random;
    Scene scene(pictures, random);
    std::string error;
    ASSERT_TRUE(scene.load(20, error)) << error;
    std::vector<std::uint32_t> memory(3 * frameWidth * frameHeight);
    FrameHandoff handoff({memory.data(), memory.data() + frameWidth * frameHeight,
                          memory.data() + 2 * frameWidth * frameHeight},
                         PixelLayout{16, 8, 0, 0}, nullptr);
    RenderLoop loop(scene, handoff);
    // The limit has to be set before run(), which has nothing else here to stop it.
    handoff.limitFrames(loop, 3);
    loop.run();  // returns only once stopped
    EXPECT_EQ(handoff.composedFrames(), 3);
    const int shown = handoff.takeNewest();
    ASSERT_GE(shown, 0);
    // The slot holds the third frame, converted: its top-left pixel is the frame's top-left pixel.
    const std::uint8_t* topLeft = scene.framePixels() + framePixelOffset(0, 0);
    // The frame stores blue, green, red, while the layout wants red at bit 16, so the bytes are
    // put together in reverse.
    EXPECT_EQ(memory[static_cast<std::size_t>(shown) * frameWidth * frameHeight],
              std::uint32_t{topLeft[2]} << 16 | std::uint32_t{topLeft[1]} << 8 | topLeft[0]);
}

// Frames that change only inside random boxes, published with those boxes, taken at random: each
// take holds exactly the tiles changed since the take before, and a copy updated from those alone
// (as the server's pixmap is) holds every frame taken.
TEST(FrameHandoff, SendsOnlyWhatChangedSinceTheLastTakeYetEveryFrameTakenIsWhole) {
    const BITMAPINFOHEADER header = makeImageHeader(frameWidth, frameHeight);
    std::vector<std::uint8_t> bgr(frameBytes, 0);
    const std::size_t size = static_cast<std::size_t>(frameWidth) * frameHeight;
    std::vector<std::uint32_t> memory(3 * size), expected(size), shown(size);
    FrameHandoff handoff({memory.data(), memory.data() + size, memory.data() + 2 * size},
                         PixelLayout{16, 8, 0, 0}, nullptr);
    std::mt19937 random(3);
    // Boxes may hang over the frame's edges, a frame may have no box at all, and about one frame
    // in three is taken, so changes often pile up over several frames.
    std::uniform_int_distribution<int> position(-40, 660), extent(1, 90), boxes(0, 4), take(0, 2);
    FrameDamage sinceTake;
    // The taker has no pixels at first, so the first take must bring the whole frame whatever the
    // boxes say.
    sinceTake.addAll();
    std::vector<PixelRect> tiles;
    for (int frame = 1; frame <= 400; ++frame) {
        FrameDamage changed;
        for (int n = boxes(random); n > 0; --n) {
            const int x = position(random), y = position(random), w = extent(random), h = extent(random);
            // addBox takes inclusive ends, hence the - 1. It gets the unclipped box, while the
            // painting below needs the clipped one to stay inside the buffer.
            changed.addBox(x, x + w - 1, y, y + h - 1);
            const PixelRect r = intersect({x, y, w, h}, {0, 0, frameWidth, frameHeight});
            for (int row = r.y; row < r.y + r.height; ++row)
                for (int column = r.x; column < r.x + r.width; ++column) {
                    std::uint8_t* p = bgr.data() + framePixelOffset(column, row);
                    // The frame number makes every painted pixel differ from what it held before,
                    // so no box is a change in name only. It runs to 400 and needs the second
                    // byte.
                    p[0] = static_cast<std::uint8_t>(frame);
                    p[1] = static_cast<std::uint8_t>(frame >> 8);
                    p[2] = static_cast<std::uint8_t>(column ^ row);
                }
        }
        handoff.publish(header, bgr.data(), changed);
        sinceTake |= changed;
        // A frame left untaken keeps its changes in sinceTake, to be expected at a later take.
        if (take(random) != 0) continue;
        const int slot = handoff.takeNewest();
        ASSERT_GE(slot, 0);
        sinceTake.rects(tiles);
        ASSERT_TRUE(std::ranges::equal(handoff.takenRects(), tiles)) << "frame " << frame;
        sinceTake.clear();
        // The slot holds the rectangles packed one after another from its start, not at their
        // places in the frame, so one pointer walks through all of them in order.
        const std::uint32_t* from = memory.data() + static_cast<std::size_t>(slot) * size;
        for (const PixelRect& r : handoff.takenRects())
            for (int row = r.y; row < r.y + r.height; ++row, from += r.width)
                std::copy_n(from, r.width, shown.begin() + row * frameWidth + r.x);
        // The full conversion of the source is the reference. A change missed in any earlier take
        // would leave an old pixel in shown and fail here.
        convertFrame(header, bgr.data(), PixelLayout{16, 8, 0, 0}, expected.data(), frameWidth);
        ASSERT_EQ(shown, expected) << "frame " << frame;
    }
}

TEST(FrameHandoff, APausedHandoffHoldsTheRenderThreadUntilResumed) {
    Frames f;
    FrameHandoff handoff(f.slots, PixelLayout{16, 8, 0, 0}, nullptr);
    handoff.setPaused(true);
    std::atomic<bool> published{false};
    std::thread writer([&] {
        handoff.publish(f.header, f.frame(1));
        published = true;
    });
    // Time for a publish that does not wait to set the flag. If the writer is slow to start, the
    // check below still passes, so this cannot fail by chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(published);
    EXPECT_EQ(handoff.takeNewest(), -1);
    handoff.setPaused(false);
    // Joining first makes sure the publish has finished before its count and slot are read.
    writer.join();
    EXPECT_EQ(handoff.composedFrames(), 1);
    const int slot = handoff.takeNewest();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(f.numberIn(slot), 1);
}

// Under ThreadSanitizer this also proves the hand-over free of data races.
TEST(FrameHandoff, AReaderOnAnotherThreadSeesWholeFramesInOrder) {
    Frames f;
    FrameHandoff handoff(f.slots, PixelLayout{16, 8, 0, 0}, nullptr);
    constexpr int last = 20000;
    std::thread writer([&] {
        Frames own;  // the writer's source frame is its own; only the slots are shared
        for (int n = 1; n <= last; ++n) handoff.publish(own.header, own.frame(n));
    });
    int seen = 0;
    int taken = 0;
    // Frames may be skipped, but the last one is not replaced by any other, so the reader gets to
    // it in the end and the loop stops.
    while (seen < last) {
        const int slot = handoff.takeNewest();
        if (slot < 0) {
            std::this_thread::yield();
            continue;
        }
        const int number = f.numberIn(slot);
        // A torn frame reads as -1 and a repeated or older one as at most seen, so this one
        // comparison catches them all.
        ASSERT_GT(number, seen) << "torn or stale frame";
        seen = number;
        ++taken;
    }
    writer.join();
    EXPECT_GT(taken, 0);
}

}  // namespace
