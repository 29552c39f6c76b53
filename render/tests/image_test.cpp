/*
 * Checks the byte layout of images and the transparent-colour test against values worked out by
 * hand. Offsets build on the row stride, so a stride mistake would show in the addressing tests as
 * well.
 */
#include "render/image.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(RowStride, RoundsThreeBytesPerPixelUpToFour) {
    // Width 89 needs 267 bytes, padded to 268; width 4 needs exactly 12 and gets no padding.
    const struct {
        int width;
        int stride;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {89, 268}, {104, 312}, {640, 1920}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.stride, rowStride(c.width)) << "width " << c.width;
    }
}

TEST(RowStride, WidthsWithoutARepresentableRowGiveZero) {
    EXPECT_EQ(0, rowStride(-1));
    EXPECT_EQ(0, rowStride(-5));
    EXPECT_EQ(0, rowStride(INT32_MAX));
    // The widest row that fits: 2147483643 bytes, padded to 2147483644. One pixel more would pad
    // to 2^31, past the int range.
    EXPECT_EQ(2147483644, rowStride(715827881));
    EXPECT_EQ(0, rowStride(715827882));
}

TEST(ImageAddressing, FramePixelsCountRowsFromTheTopTexelsInStorageOrder) {
    // The top row is stored last: 479 * 1920 = 919680.
    EXPECT_EQ(919680u, framePixelOffset(0, 0));
    EXPECT_EQ(921597u, framePixelOffset(639, 0));
    EXPECT_EQ(0u, framePixelOffset(0, 479));
    EXPECT_EQ(1917u, framePixelOffset(639, 479));
    EXPECT_EQ(0u, texelOffset(0, 0, 89));
    EXPECT_EQ(268u * 2 + 3 * 5, texelOffset(5, 2, 89));
    EXPECT_EQ(23316u - 268 + 3 * 88, texelOffset(88, 86, 89));
}

TEST(KeyTexel, SaturatedBlueIsTransparent) {
    // Several cases sit one step apart: with blue 255 and red 50, green 102 is still key and 103
    // is not.
    const struct {
        std::uint8_t b, g, r;
        bool key;
    } cases[] = {
        {255, 0, 0, true},    {128, 25, 25, true},   {127, 0, 0, false}, {200, 60, 60, false},
        {255, 102, 50, true}, {255, 103, 50, false}, {0, 0, 0, false},   {255, 255, 255, false},
    };
    for (const auto& c : cases) {
        const std::uint8_t texel[3] = {c.b, c.g, c.r};
        EXPECT_EQ(c.key, isKeyTexel(texel)) << int(c.b) << "," << int(c.g) << "," << int(c.r);
    }
}

}  // namespace
