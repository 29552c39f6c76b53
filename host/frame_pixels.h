#pragma once
// The client side's per-pixel work: the 24-bit bottom-up frame converted to top-down pixel values
// in a TrueColor visual's layout, and the nearest-pixel scaler used without XRender.
#include <cstdint>
#include <optional>
#include <span>

#include "bmp/dib.h"
#include "host/frame_damage.h"

// Where the red, green and blue of a pixel go in a pixel value of at most 32 bits, and how many
// bits each has (5 or 6 at depth 16, 10 at depth 30). `opaque` is set in every pixel: the alpha
// bits of a depth-32 visual, so that a composited window is not see-through.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    std::uint32_t opaque = 0;
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;

    // The pixel value of an 8-bit colour. A channel of fewer bits keeps the top ones; one of more
    // repeats them below, so that 255 is the channel's full value.
    std::uint32_t pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
        return opaque | channel(red, redBits) << redShift | channel(green, greenBits) << greenShift |
               channel(blue, blueBits) << blueShift;
    }
    // Each colour on a byte of its own, as the fast conversions need.
    bool eightBitChannels() const { return redBits == 8 && greenBits == 8 && blueBits == 8; }

    static std::uint32_t channel(std::uint8_t value, int bits) {
        return (std::uint32_t{value} * 0x101u) >> (16 - bits);
    }
};

// The layout of a TrueColor visual with these masks, or none unless each mask is 1 to 16 contiguous
// bits, the three apart and all below `depth`, the visual's depth (1 to 32): its bits outside the
// masks become `opaque`.
std::optional<PixelLayout> layoutForMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                          int depth);

// Converts rows of the frame (24-bit, bottom-up rows of rowStride(biWidth) bytes) into biHeight
// top-down rows of `stride` pixels. The byte shuffle is used when the processor has one and the
// layout puts each colour on a byte of its own.
class FrameConverter {
public:
    enum class Variant { scalar, shuffle };
    // `rows` rows of `width` pixels: source rows `bgrStep` bytes apart (negative for a bottom-up
    // frame), target rows `stride` pixels apart. A block at once, so that what a variant sets up
    // is paid once a rectangle rather than once a row.
    using RowsFunction = void (*)(const std::uint8_t* bgr, std::ptrdiff_t bgrStep, const PixelLayout& layout,
                                  std::uint32_t* out, std::ptrdiff_t stride, int width, int rows);

    // The fastest variant this processor and layout allow.
    explicit FrameConverter(const PixelLayout& layout);
    // That variant, or the scalar one where it cannot run.
    FrameConverter(const PixelLayout& layout, Variant variant);

    Variant variant() const { return variant_; }
    const char* name() const { return variant_ == Variant::shuffle ? "byte shuffle" : "scalar"; }

    void convert(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, std::uint32_t* out,
                 int stride) const;
    // Only the pixels inside `rects` (clipped to the frame).
    void convert(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, std::uint32_t* out, int stride,
                 std::span<const PixelRect> rects) const;
    // The pixels inside `rects`, which lie inside the frame, one rectangle after another from `out`,
    // each rectangle's rows its width apart.
    void convertPacked(const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                       std::span<const PixelRect> rects, std::uint32_t* out) const;

private:
    PixelLayout layout_;
    Variant variant_ = Variant::scalar;
    RowsFunction rows_;
};

// The whole frame, with the fastest variant.
void convertFrame(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, const PixelLayout& layout,
                  std::uint32_t* out, int stride);

// The rows function of the byte shuffle for `layout`, or null when this processor or the layout
// cannot use it.
FrameConverter::RowsFunction shuffleRowsFunction(const PixelLayout& layout);

// Scales a `width` x `height` image to `outWidth` x `outHeight` by nearestSource in both directions,
// so the whole source fills the whole target with its top row at the top.
void scaleImage(const std::uint32_t* in, int width, int height, int inStride, std::uint32_t* out,
                int outWidth, int outHeight, int outStride);

// The same scaling, but only the target pixels inside `area` are made, written to `out` whose
// first pixel is target pixel (originX, originY).
void scaleArea(const std::uint32_t* in, int width, int height, int inStride, int outWidth, int outHeight,
               const PixelRect& area, std::uint32_t* out, int outStride, int originX, int originY);
// The same into pixels of 16 bits, for visuals of depth 15 or 16.
void scaleArea(const std::uint32_t* in, int width, int height, int inStride, int outWidth, int outHeight,
               const PixelRect& area, std::uint16_t* out, int outStride, int originX, int originY);

// The source index for target index `i` of `outSize` when `size` source pixels fill the target:
// the source pixel under the target pixel's centre. A centre on the edge between two source pixels
// takes the first of them, as the X server's nearest filter does, so that both outputs agree.
inline int nearestSource(int i, int size, int outSize) {
    const std::int64_t centre = (2 * static_cast<std::int64_t>(i) + 1) * size;  // in 1/(2 outSize) units
    return static_cast<int>((centre - 1) / (2 * static_cast<std::int64_t>(outSize)));
}

// The first target index whose nearestSource is `source` or more (outSize when none is).
int firstTargetFrom(int source, int size, int outSize);

// The target pixels whose source pixels lie in `rect` widened by `margin` source pixels on every
// side, when a `width` x `height` source fills a `outWidth` x `outHeight` target.
PixelRect targetRect(const PixelRect& rect, int margin, int width, int height, int outWidth, int outHeight);
