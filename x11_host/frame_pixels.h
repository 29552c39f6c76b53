#pragma once
// The client side's per-pixel work: the 24-bit bottom-up frame converted to a 32-bit top-down
// image in a TrueColor visual's layout, and the nearest-pixel scaler used without XRender.
#include <cstdint>
#include <optional>

#include "render/dib.h"

// Where the 8-bit red, green and blue of a pixel go in a 32-bit pixel value. `opaque` is set in
// every pixel: the alpha bits of a depth-32 visual, so that a composited window is not see-through.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    std::uint32_t opaque = 0;
};

// The layout of a visual with these masks, or none unless each mask is 8 contiguous bits.
// `depth` is the visual's depth: bits below it outside the masks become `opaque`.
std::optional<PixelLayout> layoutForMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                          int depth);

// Writes the frame (24-bit, bottom-up rows of rowStride(biWidth) bytes) as biHeight top-down rows of
// `stride` pixels, biWidth of them used.
void convertFrame(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, const PixelLayout& layout,
                  std::uint32_t* out, int stride);

// Scales a `width` x `height` image to `outWidth` x `outHeight` by nearestSource in both directions,
// so the whole source fills the whole target with its top row at the top.
void scaleImage(const std::uint32_t* in, int width, int height, int inStride, std::uint32_t* out,
                int outWidth, int outHeight, int outStride);

// The source index for target index `i` of `outSize` when `size` source pixels fill the target:
// the source pixel under the target pixel's centre. A centre on the edge between two source pixels
// takes the first of them, as the X server's nearest filter does, so that both outputs agree.
inline int nearestSource(int i, int size, int outSize) {
    const std::int64_t centre = (2 * static_cast<std::int64_t>(i) + 1) * size;  // in 1/(2 outSize) units
    return static_cast<int>((centre - 1) / (2 * static_cast<std::int64_t>(outSize)));
}
