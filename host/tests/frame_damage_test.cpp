#include "host/frame_damage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int tileWidth = FrameDamage::tileWidth;
constexpr int tileHeight = FrameDamage::tileHeight;

// Which pixels a set of rectangles covers, each at most once (-1 where two overlap).
std::vector<int> coverage(const std::vector<PixelRect>& rects) {
    std::vector<int> covered(static_cast<std::size_t>(frameWidth) * frameHeight, 0);
    for (const PixelRect& r : rects) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                int& c = covered[static_cast<std::size_t>(y) * frameWidth + static_cast<std::size_t>(x)];
                c = c == 0 ? 1 : -1;
            }
        }
    }
    return covered;
}

// Random boxes, partly off screen: the rectangles cover every pixel of every box, each pixel
// once, and nothing outside the tiles the boxes touch.
TEST(FrameDamage, RectanglesAreDisjointAndCoverExactlyTheTouchedTiles) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> position(-100, 700), size(0, 120), count(0, 60);
    std::vector<PixelRect> rects;
    for (int round = 0; round < 200; ++round) {
        FrameDamage damage;
        std::vector<bool> touched(FrameDamage::columns * FrameDamage::rows, false);
        std::vector<PixelRect> boxes;
        for (int n = count(random); n > 0; --n) {
            const int x = position(random), y = position(random), w = size(random), h = size(random);
            damage.addBox(x, x + w - 1, y, y + h - 1);  // w or h 0: an empty box
            const PixelRect clipped = intersect({x, y, w, h}, {0, 0, frameWidth, frameHeight});
            if (clipped.empty()) continue;
            boxes.push_back(clipped);
            for (int ty = clipped.y / tileHeight; ty <= (clipped.y + clipped.height - 1) / tileHeight; ++ty) {
                for (int tx = clipped.x / tileWidth; tx <= (clipped.x + clipped.width - 1) / tileWidth;
                     ++tx) {
                    touched[static_cast<std::size_t>(ty * FrameDamage::columns + tx)] = true;
                }
            }
        }
        damage.rects(rects, 0);
        std::vector<int> covered = coverage(rects);
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) {
                const int c = covered[static_cast<std::size_t>(y) * frameWidth + static_cast<std::size_t>(x)];
                const bool tile =
                    touched[static_cast<std::size_t>(y / tileHeight * FrameDamage::columns + x / tileWidth)];
                ASSERT_EQ(c, tile ? 1 : 0) << "round " << round << " pixel " << x << ',' << y;
            }
        }
        // Merged: still disjoint and covering every touched tile; each run that joined a rectangle
        // took in at most mergeWaste untouched tiles.
        int runs = 0;
        for (int ty = 0; ty < FrameDamage::rows; ++ty) {
            for (int tx = 0; tx < FrameDamage::columns; ++tx) {
                const auto at = static_cast<std::size_t>(ty * FrameDamage::columns + tx);
                runs += touched[at] && (tx == 0 || !touched[at - 1]);
            }
        }
        damage.rects(rects);
        covered = coverage(rects);
        long extra = 0;
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) {
                const int c = covered[static_cast<std::size_t>(y) * frameWidth + static_cast<std::size_t>(x)];
                const bool tile =
                    touched[static_cast<std::size_t>(y / tileHeight * FrameDamage::columns + x / tileWidth)];
                ASSERT_NE(c, -1) << "round " << round << " pixel " << x << ',' << y;
                ASSERT_TRUE(c == 1 || !tile) << "round " << round << " pixel " << x << ',' << y;
                extra += c == 1 && !tile;
            }
        }
        EXPECT_LE(extra, long{FrameDamage::mergeWaste} * tileWidth * tileHeight *
                             (runs - static_cast<long>(rects.size())))
            << "round " << round;
        EXPECT_EQ(damage.empty(), boxes.empty());
    }
}

TEST(FrameDamage, UnionsWholeFramesAndClearing) {
    std::vector<PixelRect> rects;
    FrameDamage a, b;
    a.addBox(0, 0, 0, 0);
    b.addBox(639, 639, 479, 479);
    a |= b;
    a.rects(rects);
    EXPECT_EQ(rects, (std::vector<PixelRect>{
                         {0, 0, tileWidth, tileHeight},
                         {frameWidth - tileWidth, frameHeight - tileHeight, tileWidth, tileHeight}}));
    a.addAll();
    EXPECT_TRUE(a.whole());
    a.rects(rects);
    EXPECT_EQ(rects, (std::vector<PixelRect>{{0, 0, frameWidth, frameHeight}}));
    a.clear();
    EXPECT_TRUE(a.empty());
    a.rects(rects);
    EXPECT_TRUE(rects.empty());
    // Entirely off the frame, on every side.
    for (const auto& [x0, x1, y0, y1] : {std::array{-50, -1, 0, 10},
                                         {640, 700, 0, 10},
                                         {0, 10, -9, -1},
                                         {0, 10, 480, 2000},
                                         {5, 4, 0, 10}}) {
        a.addBox(x0, x1, y0, y1);
    }
    EXPECT_TRUE(a.empty());
}

// Changes at a tile's first and last byte, on either of its rows, inside and outside the mask: the
// mask keeps just the tiles inside it that hold a change, and the copy catches up on those alone.
TEST(FrameDamage, KeepChangedKeepsTheMaskedTilesThatDifferAndUpdatesTheCopy) {
    std::vector<std::uint8_t> previous(frameBytes, 7);
    std::vector<std::uint8_t> frame = previous;
    frame[framePixelOffset(0, 0)] = 1;                                   // tile (0, 0), first byte
    frame[framePixelOffset(639, 479) + 2] = 1;                           // the last tile's last byte
    frame[framePixelOffset(2 * tileWidth + 3, 2 * tileHeight + 1)] = 1;  // tile (2, 2), second row
    frame[framePixelOffset(400, 200)] = 1;                               // outside the mask
    FrameDamage damage;
    damage.addBox(0, 639, 0, 2 * tileHeight * 3 - 1);  // the top three tile rows, whole
    damage.addBox(630, 639, 478, 479);
    damage.addBox(100, 300, 100, 300);  // unchanged
    damage.keepChanged(frame.data(), previous.data());
    std::vector<PixelRect> rects;
    damage.rects(rects);
    EXPECT_EQ(rects, (std::vector<PixelRect>{{0, 0, tileWidth, tileHeight},
                                             {2 * tileWidth, 2 * tileHeight, tileWidth, tileHeight},
                                             {630, 478, tileWidth, tileHeight}}));
    EXPECT_EQ(previous[framePixelOffset(0, 0)], 1);
    EXPECT_EQ(previous[framePixelOffset(639, 479) + 2], 1);
    EXPECT_EQ(previous[framePixelOffset(2 * tileWidth + 3, 2 * tileHeight + 1)], 1);
    EXPECT_EQ(previous[framePixelOffset(400, 200)], 7);
}

TEST(Subtract, LeavesTheAreaWithoutTheHoleInAtMostFourBands) {
    const PixelRect area{0, 0, 100, 50};
    const struct {
        PixelRect hole;
        std::vector<PixelRect> expected;
    } cases[] = {
        {{}, {area}},
        {{200, 0, 10, 10}, {area}},
        {{0, 0, 20, 10}, {{0, 10, 100, 40}, {20, 0, 80, 10}}},  // a corner: below, right
        {{10, 10, 20, 20}, {{0, 0, 100, 10}, {0, 30, 100, 20}, {0, 10, 10, 20}, {30, 10, 70, 20}}},
        {{-5, -5, 200, 200}, {}},
    };
    std::vector<PixelRect> out;
    for (const auto& c : cases) {
        subtract(area, c.hole, out);
        EXPECT_EQ(out, c.expected) << c.hole.x << ',' << c.hole.y;
    }
}

}  // namespace
