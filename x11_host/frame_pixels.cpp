/*
 * Turns bottom-up 24-bit frames into 32-bit pixels and resizes 32-bit images by picking source
 * pixels. layoutForMasks comes first: the shifts and opaque bits it derives from a visual's masks
 * are what convertFrame combines into each pixel. convertFrame picks one of two row converters for
 * the whole frame, while scaleImage copies finished pixel values and so needs no layout. The
 * functions keep no state between calls and write into buffers the caller provides.
 */
#include "x11_host/frame_pixels.h"

#include <bit>
#include <cstring>
#include <vector>

#include "render/image.h"

namespace {

// Tries every position, not just multiples of 8: 0x3FC00000 gives 22. A narrower mask such as
// 0xF800 matches none. Past 24 the top bits of 0xFF would be shifted out.
std::optional<int> byteShift(std::uint32_t mask) {
    for (int shift = 0; shift <= 24; ++shift)
        if (mask == (std::uint32_t{0xFF} << shift)) return shift;
    return std::nullopt;
}

}  // namespace

std::optional<PixelLayout> layoutForMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                          int depth) {
    const auto r = byteShift(red), g = byteShift(green), b = byteShift(blue);
    // Overlapping masks would let one channel's bits run into another's when they are ORed
    // together.
    if (!r || !g || !b || (red & green) || (red & blue) || (green & blue) || depth < 24 || depth > 32)
        return std::nullopt;
    // Shifting a 32-bit value by 32 is undefined, so depth 32 has its own case. With the usual
    // masks, depth 32 leaves 0xFF000000 as opaque and depth 24 leaves 0.
    const std::uint32_t depthBits = depth == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << depth) - 1;
    return PixelLayout{*r, *g, *b, depthBits & ~(red | green | blue)};
}

namespace {

// The usual layout (red at 16, green at 8, blue at 0) on a little-endian machine: four pixels are
// twelve bytes, read as three words and rearranged with a few shifts instead of twelve byte loads.
void convertRowRgb(const std::uint8_t* bgr, std::uint32_t opaque, std::uint32_t* row, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4, bgr += 12) {
        std::uint32_t w[3];
        // memcpy because a row of byte triples need not be aligned for 32-bit reads.
        std::memcpy(w, bgr, sizeof w);
        row[x] = opaque | (w[0] & 0xFFFFFF);
        // This pixel straddles two words: its blue is the top byte of w[0], its green and red the
        // low two bytes of w[1].
        row[x + 1] = opaque | w[0] >> 24 | (w[1] & 0xFFFF) << 8;
        row[x + 2] = opaque | w[1] >> 16 | (w[2] & 0xFF) << 16;
        row[x + 3] = opaque | w[2] >> 8;
    }
    // The last one to three pixels go byte by byte, so that nothing is read beyond the row's
    // pixels: width 10 makes two groups of four and two singles.
    for (; x < width; ++x, bgr += 3)
        row[x] = opaque | std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
}

void convertRow(const std::uint8_t* bgr, const PixelLayout& layout, std::uint32_t* row, int width) {
    for (int x = 0; x < width; ++x, bgr += 3) {
        row[x] = layout.opaque | std::uint32_t{bgr[2]} << layout.redShift |
                 std::uint32_t{bgr[1]} << layout.greenShift | std::uint32_t{bgr[0]} << layout.blueShift;
    }
}

}  // namespace

void convertFrame(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, const PixelLayout& layout,
                  std::uint32_t* out, int stride) {
    const int width = header.biWidth;
    const int height = header.biHeight;
    const std::size_t inStride = static_cast<std::size_t>(rowStride(width));
    const bool usual = std::endian::native == std::endian::little && layout.redShift == 16 &&
                       layout.greenShift == 8 && layout.blueShift == 0;
    for (int y = 0; y < height; ++y) {
        // Output row 0 comes from the last stored row, which turns the picture the right way up.
        const std::uint8_t* bgr = pixels + static_cast<std::size_t>(height - 1 - y) * inStride;
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (usual)
            convertRowRgb(bgr, layout.opaque, row, width);
        else
            convertRow(bgr, layout, row, width);
    }
}

void scaleImage(const std::uint32_t* in, int width, int height, int inStride, std::uint32_t* out,
                int outWidth, int outHeight, int outStride) {
    // A negative width would become a huge vector size below.
    if (outWidth <= 0 || outHeight <= 0) return;
    std::vector<int> column(static_cast<std::size_t>(outWidth));
    // The column mapping is the same for every row, so it is worked out once: 2 pixels widened to
    // 4 give 0, 0, 1, 1.
    for (int x = 0; x < outWidth; ++x)
        column[static_cast<std::size_t>(x)] = nearestSource(x, width, outWidth);
    const std::size_t rowBytes = static_cast<std::size_t>(outWidth) * sizeof(std::uint32_t);
    // No source row is -1, so the first row is always mapped and never copied from before the
    // buffer.
    int previous = -1;
    for (int y = 0; y < outHeight; ++y) {
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(outStride);
        const int sourceY = nearestSource(y, height, outHeight);
        // Enlarging repeats whole rows; copying the row just made is much cheaper than remapping it.
        if (sourceY == previous) {
            std::memcpy(row, row - outStride, rowBytes);
            continue;
        }
        const std::uint32_t* source =
            in + static_cast<std::size_t>(sourceY) * static_cast<std::size_t>(inStride);
        for (int x = 0; x < outWidth; ++x) row[x] = source[column[static_cast<std::size_t>(x)]];
        previous = sourceY;
    }
}
