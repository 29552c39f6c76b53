#include "x11_host/frame_pixels.h"

#include <cstring>
#include <vector>

#include "render/image.h"

namespace {

std::optional<int> byteShift(std::uint32_t mask) {
    for (int shift = 0; shift <= 24; ++shift)
        if (mask == (std::uint32_t{0xFF} << shift)) return shift;
    return std::nullopt;
}

}  // namespace

std::optional<PixelLayout> layoutForMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                          int depth) {
    const auto r = byteShift(red), g = byteShift(green), b = byteShift(blue);
    if (!r || !g || !b || (red & green) || (red & blue) || (green & blue) || depth < 24 || depth > 32)
        return std::nullopt;
    const std::uint32_t depthBits = depth == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << depth) - 1;
    return PixelLayout{*r, *g, *b, depthBits & ~(red | green | blue)};
}

void convertFrame(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, const PixelLayout& layout,
                  std::uint32_t* out, int stride) {
    const int width = header.biWidth;
    const int height = header.biHeight;
    const std::size_t inStride = rowStride(width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* bgr = pixels + static_cast<std::size_t>(height - 1 - y) * inStride;
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (int x = 0; x < width; ++x, bgr += 3) {
            row[x] = layout.opaque | std::uint32_t{bgr[2]} << layout.redShift |
                     std::uint32_t{bgr[1]} << layout.greenShift | std::uint32_t{bgr[0]} << layout.blueShift;
        }
    }
}

void scaleImage(const std::uint32_t* in, int width, int height, int inStride, std::uint32_t* out,
                int outWidth, int outHeight, int outStride) {
    if (outWidth <= 0 || outHeight <= 0) return;
    std::vector<int> column(static_cast<std::size_t>(outWidth));
    for (int x = 0; x < outWidth; ++x) column[static_cast<std::size_t>(x)] = nearestSource(x, width, outWidth);
    const std::size_t rowBytes = static_cast<std::size_t>(outWidth) * sizeof(std::uint32_t);
    int previous = -1;
    for (int y = 0; y < outHeight; ++y) {
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(outStride);
        const int sourceY = nearestSource(y, height, outHeight);
        // Enlarging repeats whole rows; copying the row just made is much cheaper than remapping it.
        if (sourceY == previous) {
            std::memcpy(row, row - outStride, rowBytes);
            continue;
        }
        const std::uint32_t* source = in + static_cast<std::size_t>(sourceY) * static_cast<std::size_t>(inStride);
        for (int x = 0; x < outWidth; ++x) row[x] = source[column[static_cast<std::size_t>(x)]];
        previous = sourceY;
    }
}
