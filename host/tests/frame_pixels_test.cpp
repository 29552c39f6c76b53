/*
 * Checks how 24-bit bottom-up frames become window pixels and how such pixels are scaled. The
 * layout tests go from channel masks to shifts and widths, and from there to single pixel values.
 * The conversion tests compare each converter variant with a plain formula written out again here,
 * for whole frames and for rectangles. The scaling tests use images whose pixels hold their own
 * coordinates, so each output pixel tells which source pixel it was read from, and the partial
 * scale is then checked against the full one.
 */
#include "host/frame_pixels.h"

#include <gtest/gtest.h>

#include <span>
#include <tuple>
#include <vector>

#include "render/image.h"

namespace {

TEST(PixelLayout, FollowsTheVisualsMasks) {
    // The last four numbers of a layout are the opaque bits and the three channel widths; where
    // the widths are left out, 8 each is expected. The opaque bits are those within the depth that
    // no mask covers: at depth 32 the 10-bit masks leave the top two, 0xC0000000.
    const struct {
        std::uint32_t red, green, blue;
        int depth;
        bool ok;
        PixelLayout layout;
    } cases[] = {
        {0xFF0000, 0x00FF00, 0x0000FF, 24, true, {16, 8, 0, 0}},
        {0xFF0000, 0x00FF00, 0x0000FF, 32, true, {16, 8, 0, 0xFF000000u}},  // alpha set: opaque
        {0x0000FF, 0x00FF00, 0xFF0000, 24, true, {0, 8, 16, 0}},
        {0xFF000000u, 0xFF0000, 0xFF00, 32, true, {24, 16, 8, 0xFFu}},
        {0xF800, 0x07E0, 0x001F, 16, true, {11, 5, 0, 0, 5, 6, 5}},
        {0x7C00, 0x03E0, 0x001F, 15, true, {10, 5, 0, 0, 5, 5, 5}},
        {0x3FF00000, 0x000FFC00, 0x000003FF, 30, true, {20, 10, 0, 0, 10, 10, 10}},
        {0x3FF00000, 0x000FFC00, 0x000003FF, 32, true, {20, 10, 0, 0xC0000000u, 10, 10, 10}},
        {0xFF0000, 0xFF0000, 0x0000FF, 24, false, {}},  // overlapping masks
        {0xFF0000, 0x00FF00, 0x0000FF, 8, false, {}},   // masks above the depth
        {0xF0F000, 0x000F00, 0x0000FF, 24, false, {}},  // not contiguous
        {0, 0x00FF00, 0x0000FF, 24, false, {}},
        {0xFFFF0000u, 0x0000FF00, 0x000000FF, 32, true, {16, 8, 0, 0, 16, 8, 8}},
        {0x1FFFF, 0x20000, 0x40000, 32, false, {}},  // 17 bits of red
    };
    for (const auto& c : cases) {
        const auto layout = layoutForMasks(c.red, c.green, c.blue, c.depth);
        // This has to stop the test on a mismatch, since the layout is dereferenced below.
        // Rejected masks have no layout to compare and go on to the next case.
        ASSERT_EQ(layout.has_value(), c.ok) << std::hex << c.red << ' ' << c.green << ' ' << c.blue;
        if (!c.ok) continue;
        EXPECT_EQ(std::tuple(layout->redShift, layout->greenShift, layout->blueShift, layout->opaque),
                  std::tuple(c.layout.redShift, c.layout.greenShift, c.layout.blueShift, c.layout.opaque));
        EXPECT_EQ(std::tuple(layout->redBits, layout->greenBits, layout->blueBits),
                  std::tuple(c.layout.redBits, c.layout.greenBits, c.layout.blueBits));
    }
}

// Fewer bits keep the top ones; more repeat them, so that black, white and the steps between
// land where the window's own channels have them.
TEST(PixelLayout, ChannelsOfAnyWidthKeepBlackAndWhiteAndTheTopBits) {
    const PixelLayout rgb565{11, 5, 0, 0, 5, 6, 5};
    const PixelLayout rgb101010{20, 10, 0, 0xC0000000u, 10, 10, 10};
    // For 0x8204, red 0x80 keeps its top 5 bits, 16 at bit 11; green 0x40 its top 6, 16 at bit 5;
    // blue 0x20 its top 5, 4 at bit 0. In ten bits 0x80 becomes 0x200 with its own top two bits,
    // 2, added below: 0x202.
    const struct {
        const PixelLayout& layout;
        std::uint8_t red, green, blue;
        std::uint32_t pixel;
    } cases[] = {
        {rgb565, 0, 0, 0, 0x0000},
        {rgb565, 255, 255, 255, 0xFFFF},
        {rgb565, 0x80, 0x40, 0x20, 0x8204},
        {rgb565, 0x07, 0x03, 0x07, 0x0000},  // below one step: black
        {rgb101010, 0, 0, 0, 0xC0000000u},
        {rgb101010, 255, 255, 255, 0xFFFFFFFFu},
        {rgb101010, 0x80, 0x01, 0xFE, 0xC0000000u | 0x202u << 20 | 0x004u << 10 | 0x3FBu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.layout.pixel(c.red, c.green, c.blue), c.pixel)
            << std::hex << int{c.red} << ' ' << int{c.green} << ' ' << int{c.blue};
    }
}

// A 3x2 frame: rows of 9 colour bytes padded to 12, bottom row first.
TEST(ConvertFrame, TurnsBottomUpBgrRowsIntoTopDownPixels) {
    // Three pixels take 9 bytes, and rows are padded to a multiple of four. The 0xEE padding must
    // not turn up in any output pixel.
    const BITMAPINFOHEADER header = makeImageHeader(3, 2);
    const std::vector<std::uint8_t> bgr{
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xEE, 0xEE, 0xEE,  // bottom row
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0xEE, 0xEE, 0xEE,  // top row
    };
    std::vector<std::uint32_t> out(2 * 4, 0xDEADBEEF);  // stride 4: the last pixel of a row is spare
    convertFrame(header, bgr.data(), PixelLayout{16, 8, 0, 0xFF000000u}, out.data(), 4);
    // The top row comes first although it is stored last. Its first pixel has the bytes 11, 12, 13
    // as blue, green, red, which gives 0xFF131211 with the opaque bits. The spare fourth pixel of
    // each row keeps its old value.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF131211, 0xFF161514, 0xFF191817, 0xDEADBEEF, 0xFF030201,
                                               0xFF060504, 0xFF090807, 0xDEADBEEF}));

    // Red and blue change places and no opaque bits are added, so the same three bytes now read
    // 0x111213.
    convertFrame(header, bgr.data(), PixelLayout{0, 8, 16, 0}, out.data(), 4);
    EXPECT_EQ(out[0], 0x111213u);
}

// Every width's remainder, in each variant, in the word-at-a-time layout and byte-at-a-time ones,
// whole and in rectangles, against the plain per-pixel formula; pixels outside the rectangles stay.
TEST(ConvertFrame, EveryVariantAgreesWithThePerPixelFormulaForAnyWidthLayoutAndRectangle) {
    // The layout with shifts 4, 12 and 20 has 8-bit channels that do not start on byte borders,
    // and the last two have channels that are not 8 bits wide.
    const PixelLayout layouts[] = {{16, 8, 0, 0xFF000000u},   {16, 8, 0, 0},  {0, 8, 16, 0},
                                   {24, 16, 8, 0xFF},         {4, 12, 20, 0}, {11, 5, 0, 0, 5, 6, 5},
                                   {20, 10, 0, 0, 10, 10, 10}};
    // Each channel as the window has it: the top bits of the 8, or the 8 and their top bits again.
    const auto channel = [](std::uint32_t value, int bits, int shift) {
        const std::uint32_t wide =
            bits <= 8 ? value >> (8 - bits) : value << (bits - 8) | value >> (16 - bits);
        return wide << shift;
    };
    constexpr std::uint32_t untouched = 0xDEADBEEF;
    for (const auto variant : {FrameConverter::Variant::scalar, FrameConverter::Variant::shuffle}) {
        for (const int width : {1, 4, 5, 6, 7, 16, 17, 33, 640}) {
            const int height = 3;
            const BITMAPINFOHEADER header = makeImageHeader(width, height);
            // biSizeImage counts the row padding as well, so the pattern fills the padding too and
            // a read that strays into it shows up as a wrong pixel.
            std::vector<std::uint8_t> bgr(header.biSizeImage);
            // The step of 37 is odd, so a byte value comes back only after 256 bytes and a pixel
            // read from a nearby place does not match by chance.
            for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 37 + 11);
            const PixelRect whole{0, 0, width, height};
            // At width 16 this covers columns 5 to 15, and of its 5 rows only rows 1 and 2 exist.
            // convert gets it as it is and has to clip it, while convertPacked below gets the
            // clipped rectangle.
            const PixelRect part{width / 3, 1, width - width / 3, 5};  // runs past the bottom
            for (const PixelLayout& layout : layouts) {
                for (const PixelRect& rect : {whole, part}) {
                    const FrameConverter converter(layout, variant);
                    std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height), untouched);
                    converter.convert(header, bgr.data(), out.data(), width, std::span(&rect, 1));
                    // Packed, the same pixels follow each other; past the end nothing is written.
                    const PixelRect clipped = intersect(rect, whole);
                    // One element more than the frame has pixels, so that even the whole frame
                    // leaves one behind it to show a write past the end.
                    std::vector<std::uint32_t> packed(static_cast<std::size_t>(width * height) + 1,
                                                      untouched);
                    converter.convertPacked(header, bgr.data(), std::span(&clipped, 1), packed.data());
                    for (int y = 0; y < clipped.height; ++y) {
                        for (int x = 0; x < clipped.width; ++x) {
                            // The packed rows are clipped.width apart and the others width apart,
                            // so the same pixel has a different index in each buffer.
                            ASSERT_EQ(packed[static_cast<std::size_t>(y * clipped.width + x)],
                                      out[static_cast<std::size_t>((clipped.y + y) * width + clipped.x + x)])
                                << converter.name() << " width " << width << " packed pixel " << x << ','
                                << y;
                        }
                    }
                    EXPECT_EQ(packed[static_cast<std::size_t>(clipped.width * clipped.height)], untouched);
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x) {
                            // Rows are stored bottom first, so row y from the top is row height -
                            // 1 - y of the buffer.
                            const std::uint8_t* p = bgr.data() + (height - 1 - y) * rowStride(width) + 3 * x;
                            // Meeting a one-pixel rectangle serves as the test for a point inside,
                            // and it needs no clipping of rect first.
                            const bool inside = !intersect(rect, PixelRect{x, y, 1, 1}).empty();
                            const std::uint32_t expected =
                                inside ? layout.opaque | channel(p[2], layout.redBits, layout.redShift) |
                                             channel(p[1], layout.greenBits, layout.greenShift) |
                                             channel(p[0], layout.blueBits, layout.blueShift)
                                       : untouched;
                            ASSERT_EQ(out[static_cast<std::size_t>(y * width + x)], expected)
                                << converter.name() << " width " << width << " pixel " << x << ',' << y
                                << " red at " << layout.redShift;
                        }
                    }
                }
            }
        }
    }
}

// Each pixel holds its own coordinates, so a scaled image shows where every target pixel came from.
std::vector<std::uint32_t> coordinateImage(int width, int height) {
    // x goes in the low 16 bits and y in the high ones, so pixel (3, 2) holds 0x20003. Both sizes
    // have to stay below 65536 for the two not to mix.
    std::vector<std::uint32_t> image;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.push_back(static_cast<std::uint32_t>(y << 16 | x));
    }
    return image;
}

std::vector<std::uint32_t> scaled(int width, int height, int outWidth, int outHeight) {
    const auto in = coordinateImage(width, height);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    // Both strides equal the widths here; strides with padding have a test of their own.
    scaleImage(in.data(), width, height, width, out.data(), outWidth, outHeight, outWidth);
    return out;
}

TEST(ScaleImage, SamplesTheSourcePixelUnderEachTargetCentre) {
    EXPECT_EQ(scaled(3, 2, 3, 2), coordinateImage(3, 2));
    // Doubling repeats each pixel twice, each row twice.
    EXPECT_EQ(
        scaled(2, 2, 4, 4),
        (std::vector<std::uint32_t>{0x00000, 0x00000, 0x00001, 0x00001, 0x00000, 0x00000, 0x00001, 0x00001,
                                    0x10000, 0x10000, 0x10001, 0x10001, 0x10000, 0x10000, 0x10001, 0x10001}));
    // Shrinking 6 -> 2: the centres fall at 1.5 and 4.5, inside pixels 1 and 4.
    EXPECT_EQ(scaled(6, 1, 2, 1), (std::vector<std::uint32_t>{0x1, 0x4}));
    // Centres on an edge between source pixels take the first: 1.0 and 3.0 give 0 and 2.
    EXPECT_EQ(scaled(4, 1, 2, 1), (std::vector<std::uint32_t>{0x0, 0x2}));
    // The centre of a single target pixel falls at 320.0 and 240.0, both on an edge, so it takes
    // column 319 and row 239.
    EXPECT_EQ(scaled(640, 480, 1, 1), (std::vector<std::uint32_t>{239 << 16 | 319}));
    // Every target pixel, enlarging and shrinking by whole and odd factors, is nearestSource's.
    const struct {
        int outWidth, outHeight;
    } windows[] = {{1920, 1440}, {3840, 2880}, {641, 479}, {333, 517}, {7, 3}, {2731, 1536}};
    for (const auto& w : windows) {
        const auto out = scaled(640, 480, w.outWidth, w.outHeight);
        for (int y = 0; y < w.outHeight; ++y) {
            for (int x = 0; x < w.outWidth; ++x) {
                // Row and column are worked out separately, each from its own pair of sizes, so a
                // mix-up of the axes would show in the high or the low half.
                ASSERT_EQ(out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w.outWidth) +
                              static_cast<std::size_t>(x)],
                          static_cast<std::uint32_t>(nearestSource(y, 480, w.outHeight) << 16 |
                                                     nearestSource(x, 640, w.outWidth)))
                    << w.outWidth << 'x' << w.outHeight << " at " << x << ',' << y;
            }
        }
    }
}

TEST(ScaleImage, TheWholeFrameFillsAnyWindowTopRowAtTheTop) {
    const struct {
        int width, height;
    } windows[] = {{1920, 1080}, {641, 479}, {100, 1000}, {7, 3}, {3840, 2160}};
    for (const auto& w : windows) {
        const auto out = scaled(640, 480, w.width, w.height);
        const auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * w.width + x)]; };
        // The first and last target pixels sample within one target pixel's span of the frame's edges.
        const int spanX = (640 + w.width - 1) / w.width, spanY = (480 + w.height - 1) / w.height;
        const std::uint32_t first = at(0, 0), last = at(w.width - 1, w.height - 1);
        EXPECT_LT(first & 0xFFFF, std::uint32_t(spanX)) << w.width << 'x' << w.height;
        EXPECT_LT(first >> 16, std::uint32_t(spanY)) << w.width << 'x' << w.height;
        EXPECT_GE(last & 0xFFFF, std::uint32_t(640 - spanX)) << w.width << 'x' << w.height;
        EXPECT_GE(last >> 16, std::uint32_t(480 - spanY)) << w.width << 'x' << w.height;
        // Coordinates never decrease along a row or down a column.
        for (int x = 1; x < w.width; ++x) {
            // One row through the middle and one column through the middle are enough to show a
            // fold or a mirrored axis.
            ASSERT_LE(at(x - 1, w.height / 2) & 0xFFFF, at(x, w.height / 2) & 0xFFFF);
        }
        for (int y = 1; y < w.height; ++y) ASSERT_LE(at(w.width / 2, y - 1) >> 16, at(w.width / 2, y) >> 16);
    }
}

TEST(ScaleImage, HonoursStridesAndLeavesPaddingAlone) {
    // The 99s are source padding and must not turn up in the result; the zeros in every fifth
    // output place must stay.
    const std::vector<std::uint32_t> in{1, 2, 99, 3, 4, 99};  // 2x2 with a stride of 3
    std::vector<std::uint32_t> out(3 * 5, 0);                 // 4x3 target, stride 5
    scaleImage(in.data(), 2, 2, 3, out.data(), 4, 3, 5);
    // Three rows from two have their centres at 0.33, 1.0 and 1.67. The middle one lies on the
    // edge and takes the first row, so that row appears twice.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 1, 2, 2, 0, 1, 1, 2, 2, 0, 3, 3, 4, 4, 0}));
}

// The window pixels that read a rectangle of the frame are exactly those targetRect gives, and
// scaling only an area gives the same pixels as scaling everything.
TEST(ScaleArea, MakesTheSamePixelsAsTheWholeScaleInsideTheTargetRectangle) {
    const struct {
        int outWidth, outHeight;
    } windows[] = {{640, 480}, {1280, 960}, {1920, 1080}, {333, 517}, {7, 3}};
    // The frame's first and last corners, a piece from the middle and the whole frame, so that
    // clipping at both ends is met.
    const PixelRect rects[] = {{0, 0, 16, 16}, {320, 240, 48, 32}, {624, 464, 16, 16}, {0, 0, 640, 480}};
    for (const auto& w : windows) {
        const auto whole = scaled(640, 480, w.outWidth, w.outHeight);
        const auto in = coordinateImage(640, 480);
        for (const PixelRect& rect : rects) {
            for (const int margin : {0, 1}) {
                const PixelRect target = targetRect(rect, margin, 640, 480, w.outWidth, w.outHeight);
                // At the corners the widened rectangle reaches outside the frame. That needs no
                // clipping, since no target pixel reads a source pixel there.
                const PixelRect widened{rect.x - margin, rect.y - margin, rect.width + 2 * margin,
                                        rect.height + 2 * margin};
                for (int y = 0; y < w.outHeight; ++y) {
                    for (int x = 0; x < w.outWidth; ++x) {
                        const std::uint32_t source = whole[static_cast<std::size_t>(y * w.outWidth + x)];
                        // Unpacks the source coordinates held in the scaled pixel and asks whether
                        // they lie in the widened rectangle. Comparing this with the target for
                        // every window pixel finds both missing and surplus ones.
                        const bool reads =
                            !intersect(widened, {int(source & 0xFFFF), int(source >> 16), 1, 1}).empty();
                        const bool inTarget = !intersect(target, {x, y, 1, 1}).empty();
                        ASSERT_EQ(reads, inTarget)
                            << w.outWidth << 'x' << w.outHeight << " at " << x << ',' << y;
                    }
                }
                // Shrinking can leave a small rectangle unread. In the 7x3 window the first pixel
                // reads column 45 and row 79, so nothing shows the 16x16 corner and there is
                // nothing to scale.
                if (target.empty()) continue;
                std::vector<std::uint32_t> part(static_cast<std::size_t>(target.width) *
                                                static_cast<std::size_t>(target.height));
                // part holds the target rectangle alone, with rows target.width apart, so the
                // target's corner is passed as the place of its first pixel.
                scaleArea(in.data(), 640, 480, 640, w.outWidth, w.outHeight, target, part.data(),
                          target.width, target.x, target.y);
                for (int y = 0; y < target.height; ++y) {
                    for (int x = 0; x < target.width; ++x) {
                        // The same pixel is looked up in both buffers: from the rectangle's corner
                        // in part, from the window's in whole.
                        ASSERT_EQ(
                            part[static_cast<std::size_t>(y * target.width + x)],
                            whole[static_cast<std::size_t>((target.y + y) * w.outWidth + target.x + x)]);
                    }
                }
            }
        }
    }
}

}  // namespace
