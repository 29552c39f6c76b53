/*
 * Turns bottom-up 24-bit rows into 32-bit pixels of a given layout, and scales such pixels by
 * nearest neighbour. The FrameConverter constructor picks one rows function; convert and
 * convertPacked find each rectangle's top row in the bottom-up frame and hand the block to that
 * function with a negative step. For scaling, scaleAreaInto maps target pixels back to source
 * pixels, while firstTargetFrom and targetRect go the other way, from source pixels to the target
 * pixels they fill. Both directions must keep nearestSource's rounding, or a partial rescale would
 * miss pixels at its edges.
 */
#include "host/frame_pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "render/image.h"

namespace {

struct Channel {
    int shift = 0;
    int bits = 0;
};

// A mask of 1 to 16 contiguous bits.
std::optional<Channel> channelOf(std::uint32_t mask) {
    if (mask == 0) return std::nullopt;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Shifted down, a mask without gaps has as many trailing ones as set bits: 0xF800 gives shift
    // 11 and 0x1F, five of five. 0x0500 gives 0x5, one of two, and is refused.
    if (bits > 16 || std::countr_one(mask >> shift) != bits) return std::nullopt;
    return Channel{shift, bits};
}

}  // namespace

std::optional<PixelLayout> layoutForMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                          int depth) {
    const auto r = channelOf(red), g = channelOf(green), b = channelOf(blue);
    if (!r || !g || !b || (red & green) || (red & blue) || (green & blue) || depth < 1 || depth > 32) {
        return std::nullopt;
    }
    // Shifting a 32-bit one by 32 is undefined, hence the case of its own. With masks filling the
    // low 24 bits, depth 32 leaves 0xFF000000 as opaque and depth 24 leaves 0.
    const std::uint32_t depthBits = depth == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << depth) - 1;
    if ((red | green | blue) & ~depthBits) return std::nullopt;
    return PixelLayout{r->shift, g->shift, b->shift, depthBits & ~(red | green | blue),
                       r->bits,  g->bits,  b->bits};
}

namespace {

// The usual layout (red at 16, green at 8, blue at 0) on a little-endian machine: four pixels are
// twelve bytes, read as three words and rearranged with a few shifts instead of twelve byte loads.
void convertRowRgb(const std::uint8_t* bgr, std::uint32_t opaque, std::uint32_t* row, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4, bgr += 12) {
        std::uint32_t w[3];
        // Copied rather than read through a cast pointer, because a rectangle's first pixel may
        // sit at an address that is not word-aligned.
        std::memcpy(w, bgr, sizeof w);
        row[x] = opaque | (w[0] & 0xFFFFFF);
        // In memory the three words are B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3. Pixel 1
        // therefore takes its blue from the top byte of the first word, and its green and red from
        // the low half of the second.
        row[x + 1] = opaque | w[0] >> 24 | (w[1] & 0xFFFF) << 8;
        row[x + 2] = opaque | w[1] >> 16 | (w[2] & 0xFF) << 16;
        row[x + 3] = opaque | w[2] >> 8;
    }
    // The last one to three pixels go byte by byte, so nothing past the row's last pixel is read.
    for (; x < width; ++x, bgr += 3) {
        row[x] = opaque | std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
    }
}

void convertRowsRgb(const std::uint8_t* bgr, std::ptrdiff_t bgrStep, const PixelLayout& layout,
                    std::uint32_t* out, std::ptrdiff_t stride, int width, int rows) {
    const std::uint32_t opaque = layout.opaque;
    for (int y = 0; y < rows; ++y) convertRowRgb(bgr + y * bgrStep, opaque, out + y * stride, width);
}

void convertRows(const std::uint8_t* bgr, std::ptrdiff_t bgrStep, const PixelLayout& layout,
                 std::uint32_t* out, std::ptrdiff_t stride, int width, int rows) {
    const PixelLayout l = layout;  // a copy: the pixels written cannot alias it
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = bgr + y * bgrStep;
        std::uint32_t* row = out + y * stride;
        for (int x = 0; x < width; ++x, in += 3) row[x] = l.pixel(in[2], in[1], in[0]);
    }
}

}  // namespace

FrameConverter::FrameConverter(const PixelLayout& layout) : FrameConverter(layout, Variant::shuffle) {}

FrameConverter::FrameConverter(const PixelLayout& layout, Variant variant) : layout_(layout) {
    // convertRowRgb picks colours out of whole words, which puts them in the right place only on a
    // little-endian machine.
    const bool usual = std::endian::native == std::endian::little && layout.eightBitChannels() &&
                       layout.redShift == 16 && layout.greenShift == 8 && layout.blueShift == 0;
    rows_ = usual ? convertRowsRgb : convertRows;
    if (variant == Variant::shuffle) {
        // A null result keeps the rows function chosen above, and variant_ stays scalar.
        if (const RowsFunction shuffled = shuffleRowsFunction(layout)) {
            rows_ = shuffled;
            variant_ = Variant::shuffle;
        }
    }
}

void FrameConverter::convert(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, std::uint32_t* out,
                             int stride) const {
    const PixelRect whole{0, 0, header.biWidth, header.biHeight};
    convert(header, pixels, out, stride, std::span(&whole, 1));
}

void FrameConverter::convert(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, std::uint32_t* out,
                             int stride, std::span<const PixelRect> rects) const {
    const int height = header.biHeight;
    const PixelRect frame{0, 0, header.biWidth, height};
    const auto inStride = static_cast<std::ptrdiff_t>(rowStride(header.biWidth));
    for (const PixelRect& wanted : rects) {
        const PixelRect r = intersect(wanted, frame);
        if (r.empty()) continue;
        // The rectangle's top row is the frame's row height - 1 - r.y from the bottom.
        const std::uint8_t* bgr =
            pixels + (height - 1 - r.y) * inStride + 3 * static_cast<std::ptrdiff_t>(r.x);
        std::uint32_t* first = out + static_cast<std::ptrdiff_t>(r.y) * stride + r.x;
        rows_(bgr, -inStride, layout_, first, stride, r.width, r.height);
    }
}

void FrameConverter::convertPacked(const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                                   std::span<const PixelRect> rects, std::uint32_t* out) const {
    const auto inStride = static_cast<std::ptrdiff_t>(rowStride(header.biWidth));
    for (const PixelRect& r : rects) {
        const std::uint8_t* bgr =
            pixels + (header.biHeight - 1 - r.y) * inStride + 3 * static_cast<std::ptrdiff_t>(r.x);
        rows_(bgr, -inStride, layout_, out, r.width, r.width, r.height);
        // The next rectangle starts right after this one's width x height pixels, so a reader must
        // walk the same rectangles in the same order.
        out += static_cast<std::ptrdiff_t>(r.width) * r.height;
    }
}

void convertFrame(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, const PixelLayout& layout,
                  std::uint32_t* out, int stride) {
    FrameConverter(layout).convert(header, pixels, out, stride);
}

void scaleImage(const std::uint32_t* in, int width, int height, int inStride, std::uint32_t* out,
                int outWidth, int outHeight, int outStride) {
    scaleArea(in, width, height, inStride, outWidth, outHeight, PixelRect{0, 0, outWidth, outHeight}, out,
              outStride, 0, 0);
}

namespace {

template <typename Pixel>
void scaleAreaInto(const std::uint32_t* in, int width, int height, int inStride, int outWidth, int outHeight,
                   const PixelRect& wanted, Pixel* out, int outStride, int originX, int originY) {
    const PixelRect area = intersect(wanted, PixelRect{0, 0, outWidth, outHeight});
    if (area.empty()) return;
    // nearestSource along the row, stepped: its numerator grows by 2 width a target pixel, so the
    // quotient and remainder follow without a division a pixel.
    std::vector<int> column(static_cast<std::size_t>(area.width));
    const std::int64_t denominator = 2 * static_cast<std::int64_t>(outWidth);
    const std::int64_t step = 2 * static_cast<std::int64_t>(width);
    // nearestSource's numerator for the first target pixel of the area. Enlarging 640 to 960 from
    // x = 0, the denominator is 1920, the step 1280 and the start 639: the numerators 639, 1919,
    // 3199 and 4479 give sources 0, 0, 1 and 2.
    const std::int64_t start = (2 * static_cast<std::int64_t>(area.x) + 1) * width - 1;
    auto quotient = static_cast<int>(start / denominator);
    std::int64_t remainder = start % denominator;
    const auto quotientStep = static_cast<int>(step / denominator);
    const std::int64_t remainderStep = step % denominator;
    for (int& source : column) {
        source = quotient;
        quotient += quotientStep;
        remainder += remainderStep;
        // One carry is enough: the remainder and remainderStep are both below the denominator, so
        // their sum is below twice that.
        if (remainder >= denominator) {
            remainder -= denominator;
            ++quotient;
        }
    }
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * sizeof(Pixel);
    const auto at = [&](int x, int y) {
        return out + static_cast<std::ptrdiff_t>(y - originY) * outStride + (x - originX);
    };
    int previous = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
        Pixel* row = at(area.x, y);
        const int sourceY = nearestSource(y, height, outHeight);
        // Enlarging repeats whole rows; copying the row just made is much cheaper than remapping it.
        if (sourceY == previous) {
            // previous starts at -1, so the area's first row is always mapped, and row y - 1 is
            // one made in this call.
            std::memcpy(row, at(area.x, y - 1), rowBytes);
            continue;
        }
        const std::uint32_t* source =
            in + static_cast<std::size_t>(sourceY) * static_cast<std::size_t>(inStride);
        for (int x = 0; x < area.width; ++x) {
            // A 16-bit target keeps the low half of the value, which holds all the colour bits at
            // depth 15 or 16.
            row[x] = static_cast<Pixel>(source[column[static_cast<std::size_t>(x)]]);
        }
        previous = sourceY;
    }
}

}  // namespace

void scaleArea(const std::uint32_t* in, int width, int height, int inStride, int outWidth, int outHeight,
               const PixelRect& area, std::uint32_t* out, int outStride, int originX, int originY) {
    scaleAreaInto(in, width, height, inStride, outWidth, outHeight, area, out, outStride, originX, originY);
}

void scaleArea(const std::uint32_t* in, int width, int height, int inStride, int outWidth, int outHeight,
               const PixelRect& area, std::uint16_t* out, int outStride, int originX, int originY) {
    scaleAreaInto(in, width, height, inStride, outWidth, outHeight, area, out, outStride, originX, originY);
}

int firstTargetFrom(int source, int size, int outSize) {
    // nearestSource(i) >= source exactly when 2 i size >= 2 outSize source + 1 - size.
    const std::int64_t num = 2 * static_cast<std::int64_t>(outSize) * source + 1 - size;
    // The first source pixel, or one before it, is reached from target 0 on; returning here also
    // keeps the rounding up below to positive numbers.
    if (num <= 0) return 0;
    const std::int64_t den = 2 * static_cast<std::int64_t>(size);
    // Division rounded up. For 640 enlarged to 960 and source 1, num is 1281 and den 1280, which
    // gives 2, the first target pixel that shows source 1. A source equal to size gives outSize,
    // the end of the target.
    return static_cast<int>(std::min<std::int64_t>((num + den - 1) / den, outSize));
}

PixelRect targetRect(const PixelRect& rect, int margin, int width, int height, int outWidth, int outHeight) {
    const PixelRect r = intersect(
        PixelRect{rect.x - margin, rect.y - margin, rect.width + 2 * margin, rect.height + 2 * margin},
        PixelRect{0, 0, width, height});
    if (r.empty()) return {};
    // Each end is the first target pixel of the source pixel just past the rectangle, so
    // neighbouring rectangles meet without gap or overlap when margin is 0. Shrinking can leave a
    // side of 0: from 640 to 320, source column 1 alone gives x0 = x1 = 1, as no target pixel
    // samples it.
    const int x0 = firstTargetFrom(r.x, width, outWidth),
              x1 = firstTargetFrom(r.x + r.width, width, outWidth);
    const int y0 = firstTargetFrom(r.y, height, outHeight),
              y1 = firstTargetFrom(r.y + r.height, height, outHeight);
    return {x0, y0, x1 - x0, y1 - y0};
}
