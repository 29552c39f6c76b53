#include "host/picture_placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
    int width, height;
    PixelRect cover, fit;
};

// Each row reads: a window of this size shows the picture at these window pixels.
const Case cases[] = {
    {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},             // 4:3, the picture's own size
    {1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}},          // 4:3
    {1920, 1080, {0, -180, 1920, 1440}, {240, 0, 1440, 1080}},  // 16:9
    {2560, 1080, {0, -420, 2560, 1920}, {560, 0, 1440, 1080}},  // 21:9
    {1080, 1920, {-740, 0, 2560, 1920}, {0, 555, 1080, 810}},   // 9:16, a portrait screen
    {1280, 1024, {-42, 0, 1365, 1024}, {0, 32, 1280, 960}},     // 5:4, a third of a pixel over
    {1366, 768, {0, -128, 1366, 1025}, {171, 0, 1024, 768}},    // a half rounds up; odd excess
    {1001, 500, {0, -125, 1001, 751}, {167, 0, 667, 500}},      // odd sizes
    {1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}},                         // a pixel stays a pixel
    {1, 100, {-66, 0, 133, 100}, {0, 49, 1, 1}},
    {2147483647, 1, {0, -805306367, 2147483647, 1610612735}, {1073741823, 0, 1, 1}},  // no overflow
};

TEST(PicturePlacement, KeepsTheShapeByTheTable) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(placePicture(c.width, c.height, Scaling::cover), c.cover);
        EXPECT_EQ(placePicture(c.width, c.height, Scaling::fit), c.fit);
        EXPECT_EQ(placePicture(c.width, c.height, Scaling::stretch), (PixelRect{0, 0, c.width, c.height}));
    }
}

TEST(PicturePlacement, CoverCoversAndFitFits) {
    for (int width = 1; width <= 300; width += 7) {
        for (int height = 1; height <= 300; height += 5) {
            const PixelRect cover = placePicture(width, height, Scaling::cover);
            const PixelRect fit = placePicture(width, height, Scaling::fit);
            ASSERT_TRUE(cover.x <= 0 && cover.y <= 0 && cover.x + cover.width >= width &&
                        cover.y + cover.height >= height)
                << width << "x" << height;
            ASSERT_TRUE(fit.x >= 0 && fit.y >= 0 && fit.x + fit.width <= width &&
                        fit.y + fit.height <= height)
                << width << "x" << height;
            // One side meets the window's exactly, and the excess splits evenly.
            ASSERT_TRUE(cover.width == width || cover.height == height);
            ASSERT_TRUE(fit.width == width || fit.height == height);
            ASSERT_LE(-cover.x - (cover.x + cover.width - width), 0);
            ASSERT_GE(-cover.x - (cover.x + cover.width - width), -1);
        }
    }
}

TEST(PicturePlacement, NoPixelsNoPicture) {
    for (const Scaling scaling : {Scaling::cover, Scaling::fit, Scaling::stretch}) {
        EXPECT_TRUE(placePicture(0, 480, scaling).empty());
        EXPECT_TRUE(placePicture(640, -1, scaling).empty());
    }
}

TEST(PicturePlacement, NamesRoundTrip) {
    for (const Scaling scaling : {Scaling::cover, Scaling::fit, Scaling::stretch}) {
        EXPECT_EQ(scalingNamed(scalingName(scaling)), scaling);
    }
    EXPECT_FALSE(scalingNamed("Cover"));
    EXPECT_FALSE(scalingNamed(""));
}

// Two heads side by side, as a daemon's root spans them: each shows the whole picture by the rule,
// nothing crosses the bezel, and what no picture covers is the bars.
TEST(PicturePlacement, EachMonitorGetsItsOwnPicture) {
    const std::vector<PixelRect> heads{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const auto cover = placeOnMonitors(heads, 3200, 1080, Scaling::cover);
    ASSERT_EQ(cover.size(), 2u);
    EXPECT_EQ(cover[0], (PictureSpot{{-42, 0, 1365, 1024}, {0, 0, 1280, 1024}}));
    EXPECT_EQ(cover[1], (PictureSpot{{1280, -180, 1920, 1440}, {1280, 0, 1920, 1080}}));
    // The first head is lower than the root: below it is a bar.
    EXPECT_EQ(barsAround(cover, 3200, 1080), (std::vector<PixelRect>{{0, 1024, 1280, 56}}));

    const auto fit = placeOnMonitors(heads, 3200, 1080, Scaling::fit);
    ASSERT_EQ(fit.size(), 2u);
    EXPECT_EQ(fit[1], (PictureSpot{{1520, 0, 1440, 1080}, {1520, 0, 1440, 1080}}));
    std::int64_t barPixels = 0;
    for (const PixelRect& bar : barsAround(fit, 3200, 1080)) {
        barPixels += static_cast<std::int64_t>(bar.width) * bar.height;
    }
    EXPECT_EQ(barPixels, 3200 * 1080 - 1280 * 960 - 1440 * 1080);
}

TEST(PicturePlacement, NoMonitorsClonesAndMonitorsOutsideTheWindow) {
    const PictureSpot whole{{0, -180, 1920, 1440}, {0, 0, 1920, 1080}};
    const struct {
        const char* what;
        std::vector<PixelRect> monitors;
        std::vector<PictureSpot> spots;
    } monitorCases[] = {
        {"none: the window is one", {}, {whole}},
        {"a clone", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {whole}},
        {"outside the window", {{1920, 0, 800, 600}}, {whole}},
        {"partly outside: the part inside", {{-100, 0, 740, 480}}, {{{0, 0, 640, 480}, {0, 0, 640, 480}}}},
    };
    for (const auto& c : monitorCases) {
        EXPECT_EQ(placeOnMonitors(c.monitors, 1920, 1080, Scaling::cover), c.spots) << c.what;
    }
    EXPECT_TRUE(placeOnMonitors({}, 0, 0, Scaling::cover).empty());
    EXPECT_TRUE(barsAround({}, 0, 0).empty());
}

}  // namespace
