/*
 * Checks the raster arithmetic, the fills and the pose of a Quad against values worked out by
 * hand. The fill tests share one path: posedQuad sets the four screen corners directly, setTexture
 * or setFlatColour picks the fill, draw writes into a frame in memory, and the test reads pixels
 * back by screen position. The pose tests go through setVertices, setRotation, setTranslation and
 * pose instead. A last test draws seeded random quads between guard bytes and looks for writes
 * outside the clipped box.
 */
#include "render/quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "render/fill_variants.h"
#include "render/image.h"
#include "render/reference_fill.h"
#include "render/tests/quad_probe.h"

namespace {

// The square every table below refers to: 64x64 pixels at depth 0, V0 at the top left.
constexpr Point3 square[4] = {{100, 200, 0}, {164, 200, 0}, {164, 264, 0}, {100, 264, 0}};

// Texels are blue, green, red bytes, and each row takes rowStride(width) bytes, so it may end in
// padding that fill and set leave alone.
struct TestTexture {
    TestTexture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(h) * rowStride(w), 0) {}

    std::uint8_t* texel(int tx, int ty) { return pixels.data() + texelOffset(tx, ty, width); }
    void fill(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        for (int ty = 0; ty < height; ++ty) {
            for (int tx = 0; tx < width; ++tx) {
                set(tx, ty, b, g, r);
            }
        }
    }
    void set(int tx, int ty, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::uint8_t* t = texel(tx, ty);
        t[0] = b;
        t[1] = g;
        t[2] = r;
    }

    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};

// Texels that name themselves: blue and green grow with tx and ty; the red keeps every one opaque.
TestTexture coordinateTexture(int width, int height) {
    TestTexture t(width, height);
    for (int ty = 0; ty < height; ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            // 20 * tx + 10 fits a byte up to tx = 12, which gives 250; a larger texture would wrap
            // and break the even steps that the expected filter values rest on.
            t.set(tx, ty, static_cast<std::uint8_t>(20 * tx + 10), static_cast<std::uint8_t>(20 * ty + 10),
                  200);
        }
    }
    return t;
}

struct Frame {
    Frame() : bytes(frameBytes, 0x5A) {}
    const std::uint8_t* at(int x, int y) const { return bytes.data() + framePixelOffset(x, y); }
    // One differing byte is enough to count as drawn, but a fill that comes out as 0x5A in all
    // three would go unseen, so tests need other colours.
    bool untouched(int x, int y) const {
        return at(x, y)[0] == 0x5A && at(x, y)[1] == 0x5A && at(x, y)[2] == 0x5A;
    }
    int changedPixels() const {
        int n = 0;
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) {
                n += untouched(x, y) ? 0 : 1;
            }
        }
        return n;
    }
    std::vector<std::uint8_t> bytes;
};

// The corners are given already projected, so depth shifts every z without moving the quad on the
// screen.
Quad posedQuad(const Point3 (&vertices)[4], std::int32_t depth = 0) {
    Quad q;
    for (int i = 0; i < 4; ++i) {
        posedOf(q)[i] = vertices[i];
        posedOf(q)[i].z += depth;
    }
    return q;
}

// Both faces get the same pixels, so the result does not depend on which face the winding and
// mirror select.
void drawTextured(Quad& q, Frame& frame, const TestTexture& texture, int mirror = 0) {
    q.setTexture(texture.width, texture.height, texture.pixels.data(), texture.pixels.data(), mirror);
    q.draw(frame.bytes.data(), widestFills());
}

TEST(QuadRaster, SquareSetUp) {
    // Each value is twice a triangle's area, with a sign: V1 - V0 = (64, 0) and V3 - V0 = (0, 64)
    // give 4096, while the edges from V2, (0, -64) to V1 and (-64, 0) to V3, give -4096.
    const ReferenceRaster r(square);
    EXPECT_EQ(4096, r.a1);
    EXPECT_EQ(-4096, r.a2);
    EXPECT_EQ(255, r.h);
}

// The values follow 510000 / (z0 + 2000) cut to a whole number, 510000 being 255 * 2000: 1000
// gives 170, -52 gives 510000 / 1948 = 261, and 508001 gives 0. At -2000 the divisor is 0 and the
// expected factor is 0 too. At INT32_MAX the sum no longer fits 32 bits.
TEST(QuadRaster, HazeFactorFallsWithTheDepthOfV0) {
    const struct {
        std::int32_t z0;
        std::int32_t h;
    } cases[] = {{0, 255},    {1000, 170}, {3000, 102},     {-52, 261}, {-299, 299},   {INT32_MAX, 0},
                 {508000, 1}, {508001, 0}, {-1999, 510000}, {-2000, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        Point3 v[4] = {square[0], square[1], square[2], square[3]};
        v[0].z = c.z0;
        EXPECT_EQ(c.h, QuadRaster(v).h) << "depth " << c.z0;
    }
}

// All four corners lie on x = y, so both areas are 0, and 16384 takes the place of the zero
// divisor.
TEST(QuadRaster, DegenerateTrianglesDivideBy16384) {
    const Point3 line[4] = {{0, 0, 0}, {10, 10, 0}, {40, 40, 0}, {20, 20, 0}};
    const ReferenceRaster r(line);
    EXPECT_EQ(16384, r.a1);
    EXPECT_EQ(16384, r.a2);
    EXPECT_EQ(0, r.alpha(5, 5));
    // The product is (140 - 60) * 128 = 10240, which the division by 16384 truncates to 0.
    EXPECT_EQ(((7 - 0) * 20 - (3 - 0) * 20) * 128 / 16384, r.alpha(7, 3));
}

// Triangle coordinates and texture positions of the square's pixels with an 8x8 texture.
TEST(QuadRaster, SquarePixelTable) {
    const struct {
        int x, y;
        int triangle;
        std::int64_t a, b;  // alpha and beta for T1, gamma and delta for T2
        std::int64_t s8, t8;
        std::int64_t tx, ty, fx, fy;
    } cases[] = {
        {110, 220, 1, 20, 40, 10, 20, 1, 2, 2, 4},
        {132, 232, 1, 64, 64, 32, 32, 4, 4, 0, 0},  // on the diagonal: T2 covers it too, T1 wins
        {131, 232, 1, 62, 64, 31, 32, 3, 4, 7, 0},
        {160, 260, 2, 8, 8, 52, 52, 6, 6, 4, 4},
        {163, 263, 2, 2, 2, 55, 55, 6, 6, 7, 7},
        {102, 262, 1, 4, 124, 2, 62, 0, 7, 2, 6},  // ty = H - 1: left
        {162, 202, 1, 124, 4, 62, 2, 7, 0, 6, 2},  // tx = W - 1: left
        {100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    const ReferenceRaster r(square);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        // Triangle coordinates run from 0 to 128 along an edge, and s8 and t8 count eighths of a
        // texel. For T1 at (110, 220), alpha 20 gives 20 * 64 / 128 = 10, so tx = 1 and fx = 2. T2
        // counts back from the last texel: at (160, 260), gamma 8 gives 56 - 8 * 64 / 128 = 52, so
        // tx = 6 and fx = 4.
        const TextureSample s = textureSample(r, 8, 8, c.x, c.y);
        ASSERT_EQ(c.triangle, s.triangle);
        if (c.triangle == 1) {
            EXPECT_EQ(c.a, r.alpha(c.x, c.y));
            EXPECT_EQ(c.b, r.beta(c.x, c.y));
        } else if (c.triangle == 2) {
            EXPECT_EQ(c.a, r.gamma(c.x, c.y));
            EXPECT_EQ(c.b, r.delta(c.x, c.y));
        }
        if (c.triangle != 0) {
            EXPECT_EQ(c.s8, s.s8);
            EXPECT_EQ(c.t8, s.t8);
            EXPECT_EQ(c.tx, s.s8 >> 3);
            EXPECT_EQ(c.ty, s.t8 >> 3);
            EXPECT_EQ(c.fx, s.s8 % 8);
            EXPECT_EQ(c.fy, s.t8 % 8);
        }
    }
    // The corner V0 fails the textured coverage test but not the flat one.
    EXPECT_EQ(0, r.alpha(100, 200));
    EXPECT_EQ(0, r.beta(100, 200));
    EXPECT_EQ(128, r.gamma(100, 200));
    EXPECT_EQ(128, r.delta(100, 200));
}

TEST(QuadFill, TexturedSquareSamplesWhereTheTableSays) {
    const TestTexture texture = coordinateTexture(8, 8);
    Frame frame;
    Quad q = posedQuad(square);
    drawTextured(q, frame, texture);

    EXPECT_EQ(100, q.box().xMin);
    EXPECT_EQ(164, q.box().xMax);
    EXPECT_EQ(200, q.box().yMin);
    EXPECT_EQ(264, q.box().yMax);
    // Blue grows by 20 a texel along tx and green along ty, so the filter at C00 = (tx, ty) gives
    // blue 20 tx + 10 + (140 fx + 24) / 49 and green likewise in ty; red stays 200. The haze at
    // depth 0 then takes one off each.
    const struct {
        int x, y;
        std::uint8_t blue, green, red;
    } drawn[] = {
        {110, 220, 35, 60, 199},    // C00 (1, 2), fx 2, fy 4
        {132, 232, 89, 89, 199},    // C00 (4, 4), fx 0, fy 0
        {131, 232, 89, 89, 199},    // C00 (3, 4), fx 7, fy 0
        {160, 260, 140, 140, 199},  // C00 (6, 6), fx 4, fy 4
        {163, 263, 149, 149, 199},  // C00 (6, 6), fx 7, fy 7
    };
    for (const auto& d : drawn) {
        EXPECT_EQ(d.blue, frame.at(d.x, d.y)[0]) << "pixel " << d.x << "," << d.y;
        EXPECT_EQ(d.green, frame.at(d.x, d.y)[1]) << "pixel " << d.x << "," << d.y;
        EXPECT_EQ(d.red, frame.at(d.x, d.y)[2]) << "pixel " << d.x << "," << d.y;
    }
    // The diagonal pixel shows T1's C00 (4, 4) unfiltered, less one for the shift.
    EXPECT_EQ(20 * 4 + 10 - 1, frame.at(132, 232)[0]);
    EXPECT_EQ(20 * 4 + 10 - 1, frame.at(132, 232)[1]);
    // V0 is not covered, the next two pixels sample the last row or column of texels, and the
    // final two lie one pixel outside the box on either side.
    EXPECT_TRUE(frame.untouched(100, 200));
    EXPECT_TRUE(frame.untouched(102, 262));
    EXPECT_TRUE(frame.untouched(162, 202));
    EXPECT_TRUE(frame.untouched(99, 230));
    EXPECT_TRUE(frame.untouched(165, 230));
}

// A 3-texel row is 9 bytes of colour and 3 of padding; white padding would show in the filter.
TEST(QuadFill, TextureRowsAreReadAtTheirStride) {
    TestTexture texture(3, 3);
    // The order matters: white goes over the whole buffer first, then fill replaces just the
    // texels and leaves the padding white.
    std::fill(texture.pixels.begin(), texture.pixels.end(), 0xFF);
    texture.fill(40, 50, 60);
    Frame frame;
    Quad q = posedQuad(square);
    drawTextured(q, frame, texture);
    int drawn = 0;
    for (int y = 200; y <= 264; ++y) {
        for (int x = 100; x <= 164; ++x) {
            if (!frame.untouched(x, y)) {
                ++drawn;
                ASSERT_EQ(39, frame.at(x, y)[0]) << x << "," << y;
                ASSERT_EQ(49, frame.at(x, y)[1]) << x << "," << y;
                ASSERT_EQ(59, frame.at(x, y)[2]) << x << "," << y;
            }
        }
    }
    EXPECT_GT(drawn, 1000);
}

TEST(QuadFill, FlatSquareCoversItsCornersAndEdges) {
    Frame frame;
    Quad q = posedQuad(square);
    // Bits 16 to 23 of the colour land in the frame's first byte, blue, and the low eight bits in
    // red.
    q.setFlatColour(0x00112233);
    q.draw(frame.bytes.data(), widestFills());
    for (const auto& [x, y] :
         {std::pair{100, 200}, {164, 200}, {164, 264}, {100, 264}, {132, 232}, {120, 264}}) {
        const std::uint8_t* p = frame.at(x, y);
        EXPECT_EQ(0x11, p[0]) << x << "," << y;
        EXPECT_EQ(0x22, p[1]) << x << "," << y;
        EXPECT_EQ(0x33, p[2]) << x << "," << y;
    }
    // Both ends of the box are drawn, so 100 to 164 is 65 columns and 200 to 264 is 65 rows.
    // Counting over the whole frame also shows that nothing fell outside.
    EXPECT_EQ(65 * 65, frame.changedPixels());
}

// With mirror 0 the square, whose first area is positive, shows its back and the reversed winding
// its front. A nonzero mirror swaps the two, and -7 serves as well as 1. With an area of 0 there
// is no winding to swap, so the back is expected for either mirror value.
TEST(QuadFill, FaceFollowsTheWindingAndTheMirrorFlag) {
    TestTexture front(8, 8);
    TestTexture back(8, 8);
    front.fill(10, 10, 200);
    back.fill(10, 200, 10);
    // V0, V1, V3 on one row: A = 0, and T2 still covers pixels.
    const Point3 collinear[4] = {{100, 200, 0}, {164, 200, 0}, {132, 264, 0}, {132, 200, 0}};
    const Point3 anticlockwise[4] = {square[0], square[3], square[2], square[1]};
    const struct {
        const Point3 (&vertices)[4];
        int mirror;
        bool front;
    } cases[] = {
        {square, 0, false},         {square, 1, true},     {anticlockwise, 0, true},
        {anticlockwise, -7, false}, {collinear, 0, false}, {collinear, 1, false},
    };
    for (const auto& c : cases) {
        Frame frame;
        Quad q = posedQuad(c.vertices);
        q.setTexture(front.width, front.height, front.pixels.data(), back.pixels.data(), c.mirror);
        q.draw(frame.bytes.data(), widestFills());
        int frontPixels = 0;
        int backPixels = 0;
        for (int y = 200; y <= 264; ++y) {
            for (int x = 100; x <= 164; ++x) {
                // A 200 in the texture comes out as 200 * 255 / 256 = 199 at depth 0, so red 199
                // marks the front and green 199 the back.
                frontPixels += frame.at(x, y)[2] == 199 ? 1 : 0;
                backPixels += frame.at(x, y)[1] == 199 ? 1 : 0;
            }
        }
        EXPECT_EQ(c.front, frontPixels > 0) << "mirror " << c.mirror << " V1 " << c.vertices[1].x;
        EXPECT_EQ(c.front, backPixels == 0) << "mirror " << c.mirror << " V1 " << c.vertices[1].x;
        EXPECT_EQ(frontPixels + backPixels, frame.changedPixels());
    }
}

// With w = 255 * (255 - h) + value * h, the expected flat result is w / 255 and the textured one w
// / 256, which can land one lower. At depth 1000 h is 170, so value 0 gives w = 21675, hence 85
// and 84. At depth -52 h is 261: value 0 gives -1530 and clamps to 0, and value 10 gives 1080,
// which is 4 both ways.
TEST(QuadFill, HazeBlendsTowardWhite) {
    const struct {
        std::int32_t depth;
        std::uint8_t value;
        std::uint8_t flat;
        std::uint8_t textured;
    } cases[] = {
        {1000, 0, 85, 84},
        {0, 0, 0, 0},
        {0, 1, 1, 0},
        {0, 2, 2, 1},
        {0, 128, 128, 127},
        {0, 255, 255, 254},
        {3000, 0, 153, 152},
        // V0 nearer than depth 0: h = 261 pushes dark values below 0, which clamp.
        {-52, 0, 0, 0},
        {-52, 10, 4, 4},
        {-52, 255, 255, 254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " value " << int(c.value));
        Frame flatFrame;
        Quad flat = posedQuad(square, c.depth);
        flat.setFlatColour(c.value * 0x010101u);
        flat.draw(flatFrame.bytes.data(), widestFills());
        EXPECT_EQ(c.flat, flatFrame.at(132, 232)[0]);
        EXPECT_EQ(c.flat, flatFrame.at(132, 232)[2]);

        TestTexture texture(8, 8);
        texture.fill(c.value, c.value, c.value);
        Frame texturedFrame;
        Quad textured = posedQuad(square, c.depth);
        drawTextured(textured, texturedFrame, texture);
        EXPECT_EQ(c.textured, texturedFrame.at(132, 232)[0]);
        EXPECT_EQ(c.textured, texturedFrame.at(131, 232)[2]);
    }
}

// At (131, 232) the sample is C00 = (3, 4) with fx = 7, so the filter alone would show C10.
TEST(QuadFill, ColourKey) {
    const struct {
        const char* what;
        std::pair<int, int> key;
        bool untouched;
    } cases[] = {
        {"key C00 with opaque neighbours", {3, 4}, true},
        {"key C10", {4, 4}, false},
        {"key C01", {3, 5}, false},
        {"key C11", {4, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTexture texture = coordinateTexture(8, 8);
        // Pure blue is the key. At this pixel fy is 0, so C01 and C11 carry no weight in the
        // filter, yet a key in either one still switches it off.
        texture.set(c.key.first, c.key.second, 255, 0, 0);
        Frame frame;
        // Depth 1000 makes the haze easy to tell apart: hazed, C00's blue of 70 would come out as
        // (21675 + 70 * 170) / 256 = 131.
        Quad q = posedQuad(square, 1000);
        drawTextured(q, frame, texture);
        const std::uint8_t* p = frame.at(131, 232);
        if (c.untouched) {
            EXPECT_TRUE(frame.untouched(131, 232));
        } else {
            // C00's own bytes, without filter or haze.
            EXPECT_EQ(20 * 3 + 10, p[0]);
            EXPECT_EQ(20 * 4 + 10, p[1]);
            EXPECT_EQ(200, p[2]);
        }
    }
}

// A texture one texel high or wide has no neighbour for the filter to blend with in that
// direction. The other cases fail on position: off the screen, at or behind the eye plane, or past
// the coordinate limit.
TEST(QuadFill, DrawsNothingItCannotPlace) {
    const TestTexture wide(64, 1);
    const TestTexture tall(1, 64);
    const TestTexture texture = coordinateTexture(8, 8);
    const Point3 offScreen[4] = {{-200, -100, 0}, {-10, -100, 0}, {-10, -5, 0}, {-200, -5, 0}};
    const Point3 big[4] = {{-100, -100, 0}, {700, -100, 0}, {700, 600, 0}, {-100, 600, 0}};
    struct Case {
        const char* what;
        Quad quad;
        const TestTexture* texture;
    };
    std::vector<Case> cases = {
        {"1 texel high", posedQuad(square), &wide},
        {"1 texel wide", posedQuad(square), &tall},
        {"off the screen, textured", posedQuad(offScreen), &texture},
        {"off the screen, flat", posedQuad(offScreen), nullptr},
        {"V0 at the eye plane", posedQuad(square), nullptr},
        {"V2 behind the eye plane", posedQuad(square), &texture},
        {"a vertex 2^26 away", posedQuad(big), nullptr},
    };
    // These indices depend on the order of the table above. At z = -300 the projection's divisor,
    // 300 + z, is 0.
    posedOf(cases[4].quad)[0].z = -300;
    posedOf(cases[5].quad)[2].z = -1000;
    posedOf(cases[6].quad)[3].x = drawableCoordinateLimit + 1;
    for (Case& c : cases) {
        Frame frame;
        if (c.texture != nullptr) {
            drawTextured(c.quad, frame, *c.texture);
        } else {
            c.quad.setFlatColour(0x00FFFFFF);
            c.quad.draw(frame.bytes.data(), widestFills());
        }
        EXPECT_EQ(0, frame.changedPixels()) << c.what;
    }
    // The limit itself is still drawn.
    Frame frame;
    Quad q = posedQuad(big);
    posedOf(q)[3].x = drawableCoordinateLimit;
    q.draw(frame.bytes.data(), widestFills());
    EXPECT_GT(frame.changedPixels(), 0);
}

// An unmirrored square shows its back, as FaceFollowsTheWindingAndTheMirrorFlag checks, so the
// null pointer is the face that gets picked.
TEST(QuadFill, NullFaceOfATexturedQuadDrawsNothing) {
    const TestTexture texture = coordinateTexture(8, 8);
    Frame frame;
    Quad q = posedQuad(square);
    q.setTexture(texture.width, texture.height, texture.pixels.data(), nullptr, 0);
    q.draw(frame.bytes.data(), widestFills());
    EXPECT_EQ(0, frame.changedPixels());
}

// The square of the tables, reached through the whole pose: model at the origin, moved by
// the translation, projected at depth 0 one-to-one with y turned over.
TEST(QuadPose, TranslatesAndProjects) {
    Quad q;
    const Point3 model[4] = {{0, 0, 0}, {64, 0, 0}, {64, -64, 0}, {0, -64, 0}};
    q.setVertices(model);
    q.setRotation(0, 0, 0);
    q.setTranslation(100, 280, 0);
    q.pose();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(square[i], posedOf(q)[i]) << "V" << i;
    }
    // The centre is the translation plus the mean of the posed corners: (100 + 132, 280 + 232, 0).
    EXPECT_EQ(Point3(232, 512, 0), q.centre());

    // Posing again rebuilds from the model: nothing accumulates.
    q.pose();
    EXPECT_EQ(square[0], posedOf(q)[0]);
}

TEST(QuadPose, RotatesAboutXYZThenTranslatesThenProjects) {
    Quad q;
    const Point3 model[4] = {{-20, 5, 0}, {20, -5, 0}, {0, 0, 0}, {0, 0, 0}};
    q.setVertices(model);
    q.setRotation(10, 20, 30);
    q.setTranslation(100, 200, 300);
    q.pose();
    EXPECT_EQ(Point3(202, 262, 306), posedOf(q)[0]);
    EXPECT_EQ(Point3(218, 257, 293), posedOf(q)[1]);
    // V2 sits at the model's origin, which rotation does not move, so this checks translation and
    // projection alone: x = 320 - 110 = 210 and y = 240 + 20 = 260.
    EXPECT_EQ(Point3(320 + (100 - 320) * 300 / 600, 240 + (240 - 200) * 300 / 600, 300), posedOf(q)[2]);
}

// The mean plus the translation comes to 2^32 - 2 in x and -2^32 in z, which must stop at the
// INT32 limits instead of wrapping, while y stays -7.
TEST(QuadPose, CentreOfHugeCoordinatesSaturates) {
    Quad q = posedQuad({{INT32_MAX, 0, INT32_MIN},
                        {INT32_MAX, 0, INT32_MIN},
                        {INT32_MAX, 0, INT32_MIN},
                        {INT32_MAX, 0, INT32_MIN}});
    q.setTranslation(INT32_MAX, -7, INT32_MIN);
    EXPECT_EQ(Point3(INT32_MAX, -7, INT32_MIN), q.centre());
    EXPECT_EQ(INT32_MIN, q.depth());
}

// A frame with guard bytes on both sides, and a check that a draw stayed inside the bounding
// box clipped to the screen.
class GuardedFrame {
public:
    static constexpr std::size_t guard = 4096;
    static constexpr std::uint8_t pattern = 0x5A;

    // The bytes start at 0, which strayWrite would report as changed, so reset has to come before
    // each draw that is checked.
    GuardedFrame() : bytes(frameBytes + 2 * guard) {}
    void reset() { std::fill(bytes.begin(), bytes.end(), pattern); }
    std::uint8_t* frame() { return bytes.data() + guard; }

    // Where the first byte that changed outside the allowed box lies, or -1.
    std::ptrdiff_t strayWrite(int xLo, int xHi, int yLo, int yHi) const {
        const auto changed = [](std::uint8_t b) { return b != pattern; };
        // Scans from up to but not including to, and returns an index into the whole buffer, so
        // 4096 is the frame's first byte.
        const auto firstChanged = [&](std::size_t from, std::size_t to) -> std::ptrdiff_t {
            const auto at = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(to), changed);
            return at == bytes.begin() + static_cast<std::ptrdiff_t>(to) ? -1 : at - bytes.begin();
        };
        if (xLo > xHi || yLo > yHi) {
            return firstChanged(0, bytes.size());
        }
        // Rows are stored bottom-up, so the box's rows run from yHi's row to yLo's.
        const std::size_t boxStart = guard + framePixelOffset(0, yHi);
        const std::size_t boxEnd = guard + framePixelOffset(0, yLo) + frameStride;
        std::ptrdiff_t stray = firstChanged(0, boxStart);
        if (stray < 0) {
            stray = firstChanged(boxEnd, bytes.size());
        }
        // Within the box's rows, the bytes left of xLo and right of xHi are checked, the latter up
        // to frameStride so that row padding counts too. The limits must already be clipped to the
        // screen, or these ranges would run into other rows.
        for (int y = yLo; stray < 0 && y <= yHi; ++y) {
            const std::size_t row = guard + framePixelOffset(0, y);
            stray = firstChanged(row, row + 3 * static_cast<std::size_t>(xLo));
            if (stray < 0) {
                stray = firstChanged(row + 3 * static_cast<std::size_t>(xHi + 1), row + frameStride);
            }
        }
        return stray;
    }

private:
    std::vector<std::uint8_t> bytes;
};

// Seeded random quads of every shape that could trip the arithmetic: degenerate, inverted,
// off the screen, huge, and with depths next to the projection and haze limits.
TEST(QuadFill, NeverWritesOutsideItsClippedBoundingBox) {
    // The fixed seed repeats the same cases with one toolchain. Another may draw different ones,
    // since the distribution's algorithm and the order of calls within an argument list are left
    // to the implementation.
    std::mt19937 random(20261222);
    const auto between = [&](std::int64_t lo, std::int64_t hi) {
        return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(lo, hi)(random));
    };
    std::vector<TestTexture> textures;
    for (const auto& [w, h] : {std::pair{1, 8}, {8, 1}, {2, 2}, {3, 5}, {8, 8}, {37, 29}}) {
        textures.emplace_back(w, h);
        for (std::uint8_t& b : textures.back().pixels) {
            b = static_cast<std::uint8_t>(between(0, 255));
        }
    }
    GuardedFrame guarded;
    for (int n = 0; n < 1800; ++n) {
        Quad q;
        const int shape = n % 6;
        if (shape == 5) {
            Point3 model[4];
            for (Point3& p : model) {
                p = Point3(between(-300, 300), between(-300, 300), between(-50, 50));
            }
            q.setVertices(model);
            q.setRotation(between(-720, 720), between(-720, 720), between(-720, 720));
            q.setTranslation(between(-1000, 1600), between(-1000, 1400), between(-400, 5000));
            q.pose();
        } else {
            // The third spread straddles the largest drawable coordinate, the fourth spans nearly
            // all 32-bit values, and the last makes a small quad that is then moved to the middle
            // of the screen.
            const std::int64_t spread[] = {700, 5000, drawableCoordinateLimit + 1000, INT32_MAX, 40};
            for (Point3& p : posedOf(q)) {
                p = Point3(between(-spread[shape], spread[shape]), between(-spread[shape], spread[shape]),
                           between(-320, 3000));
                if (shape == 4) {
                    p.x += 320;
                    p.y += 240;
                }
            }
            const int twist = between(0, 3);
            if (twist == 1) {
                posedOf(q)[2] = posedOf(q)[1];  // V0, V1, V2 collapse toward a triangle or a line
            } else if (twist == 2) {
                posedOf(q)[3] = posedOf(q)[0];
                posedOf(q)[1] = posedOf(q)[0];
            } else if (twist == 3) {
                std::swap(posedOf(q)[1], posedOf(q)[3]);
            }
            if (between(0, 4) == 0) {
                // The range takes in the zero of both divisors, -300 for the projection and -2000
                // for the haze, and ends at -299, just in front of the first.
                posedOf(q)[between(0, 3)].z = between(-2100, -299);
            }
        }
        const int fill = between(0, static_cast<int>(textures.size()));
        if (fill < static_cast<int>(textures.size())) {
            const TestTexture& t = textures[static_cast<std::size_t>(fill)];
            // The back is the 37x29 buffer whatever size is passed. It is the largest, so reading
            // it with another texture's width and height stays within it.
            q.setTexture(t.width, t.height, t.pixels.data(), textures.back().pixels.data(), between(0, 1));
        } else {
            q.setFlatColour(0x00808080);
        }
        guarded.reset();
        q.draw(guarded.frame(), widestFills());

        const bool eyePlane = std::any_of(std::begin(posedOf(q)), std::end(posedOf(q)),
                                          [](const Point3& p) { return p.z <= nearestProjectableDepth; });
        // A corner at or behind the eye plane means that nothing may be drawn, so the box is made
        // empty and strayWrite then accepts no change anywhere.
        const int xLo = eyePlane ? 1 : std::max(q.box().xMin, 0);
        const int xHi = eyePlane ? 0 : std::min(q.box().xMax, frameWidth - 1);
        const int yLo = std::max(q.box().yMin, 0);
        const int yHi = std::min(q.box().yMax, frameHeight - 1);
        ASSERT_EQ(-1, guarded.strayWrite(xLo, xHi, yLo, yHi))
            << "case " << n << ": (" << posedOf(q)[0].x << "," << posedOf(q)[0].y << "," << posedOf(q)[0].z
            << ") (" << posedOf(q)[1].x << "," << posedOf(q)[1].y << "," << posedOf(q)[1].z << ") ("
            << posedOf(q)[2].x << "," << posedOf(q)[2].y << "," << posedOf(q)[2].z << ") (" << posedOf(q)[3].x
            << "," << posedOf(q)[3].y << "," << posedOf(q)[3].z << ")";
    }
}

}  // namespace
