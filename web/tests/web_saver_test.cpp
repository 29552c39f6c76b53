/*
 * Drives WebSaver with made-up times in the page's order: start, then tick to compose the frames
 * due, then present, after which rects and pixels say what to copy to the canvas. The first test
 * checks the copied parts against frames composed by a separate run of the same seed. The others
 * cover the frame limit, an unchanged picture and refused options.
 */
#include "web/web_saver.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "bmp/dib.h"
#include "pictures/builtin_pictures.h"
#include "render/image.h"

namespace {

constexpr std::size_t framePixelCount = static_cast<std::size_t>(frameWidth) * frameHeight;

// Frame `frames` of the seed's run, composed by a plain SaverRun and converted whole.
std::vector<std::uint32_t> wholeFrame(std::uint32_t seed, int frames) {
    SaverRun run(builtinPictures());
    std::string error;
    // The ceiling of 20 has to equal the default in PageOptions, or this run would differ from the
    // page's.
    EXPECT_TRUE(run.start({seed, 20, ""}, error)) << error;
    for (int i = 0; i < frames; ++i) run.scene().composeFrame();
    std::vector<std::uint32_t> pixels(framePixelCount);
    convertFrame(frameHeader(), run.scene().framePixels(), rgbaLayout, pixels.data(), frameWidth);
    return pixels;
}

// Only the changed parts are converted, at irregular wakes of several frames each, and yet the
// canvas's copy equals the whole frame at every point.
TEST(WebSaver, ChangedPartsAddUpToTheWholeFrame) {
    std::map<int, std::vector<std::uint32_t>> shown;
    {
        WebSaver saver;
        std::string error;
        ASSERT_TRUE(saver.start("?seed=7", error)) << error;
        // Kept from wake to wake and not cleared, so a changed part that is left out stays stale
        // and shows in the comparison.
        std::vector<std::uint32_t> canvas(framePixelCount, 0);
        double now = 0;
        int nextCheck = 1;
        // Waits of 3 and 7.5 ms can pass without a frame due, while 41 ms owes several at once.
        const double wakes[] = {16.7, 3, 41, 10, 7.5, 25};
        for (int i = 0; saver.composedFrames() < 600; ++i) {
            saver.tick(now);
            now += wakes[i % 6];
            saver.present();
            for (const PixelRect& r : saver.rects()) {
                for (int y = r.y; y < r.y + r.height; ++y) {
                    const std::ptrdiff_t at = std::ptrdiff_t{y} * frameWidth + r.x;
                    std::copy_n(saver.pixels() + at, r.width, canvas.begin() + at);
                }
            }
            if (saver.composedFrames() >= nextCheck) {
                shown[saver.composedFrames()] = canvas;
                nextCheck = saver.composedFrames() + 150;
            }
        }
        // With no snapshots the loop below would pass without comparing anything.
        ASSERT_GE(shown.size(), 4u);
    }
    for (const auto& [frames, canvas] : shown) {
        EXPECT_TRUE(canvas == wholeFrame(7, frames)) << "frame " << frames;
    }
}

TEST(WebSaver, ShowsWholeFrameFirstAndNothingWhenNothingChanged) {
    WebSaver saver;
    std::string error;
    ASSERT_TRUE(saver.start("seed=3&frames=2", error)) << error;
    saver.present();
    EXPECT_TRUE(saver.rects().empty()) << "nothing composed yet";
    saver.tick(0);
    // A whole second owes far more than two frames, but frames=2 stops the run at two.
    saver.tick(1000);
    EXPECT_EQ(saver.composedFrames(), 2);
    saver.present();
    const std::vector<PixelRect> first(saver.rects().begin(), saver.rects().end());
    EXPECT_EQ(first, (std::vector<PixelRect>{{0, 0, frameWidth, frameHeight}}));
    // The frame limit holds however much time passes, and the last frame stays as it was.
    EXPECT_EQ(saver.tick(2000), 0);
    EXPECT_EQ(saver.tick(9000), 0);
    saver.present();
    EXPECT_TRUE(saver.rects().empty());
    // Makes the next present convert the picture again though no frame was composed.
    saver.redrawAll();
    saver.present();
    EXPECT_EQ(saver.rects().size(), 1u);
}

TEST(WebSaver, RefusesBadOptions) {
    WebSaver saver;
    std::string error;
    EXPECT_FALSE(saver.start("max-insects=0", error));
    EXPECT_EQ(error, "bad value '0' for max-insects: expected a whole number 1..1000");
    // After a refused start ticks compose nothing, even 100 ms apart, when a started run would owe
    // frames.
    EXPECT_EQ(saver.tick(0), 0);
    EXPECT_EQ(saver.tick(100), 0);
}

}  // namespace
