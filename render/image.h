#pragma once
// Layouts of the 24-bit bottom-up images: Textures, the FrameBuffer and the Background.
#include <cstddef>
#include <cstdint>

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int frameStride = 1920;
constexpr int frameBytes = 921600;

// The size of a 24-bit image in pixels.
struct ImageSize {
    std::int32_t width;
    std::int32_t height;
};

// Bytes per stored row of a 24-bit image: 3 * width rounded up to a multiple of 4.
int rowStride(int width);

// True for the transparent blue ground of wing and body pictures; `texel` points at its blue byte.
// Inline: the fills test four texels a pixel.
inline bool isKeyTexel(const std::uint8_t* texel) {
    const int b = texel[0];
    const int g = texel[1];
    const int r = texel[2];
    return b >= 128 && 5 * (b + g + r) < 8 * b;
}

// Screen pixel (x, y), y counted from the top row, in the FrameBuffer or the Background.
constexpr std::size_t framePixelOffset(int x, int y) {
    return static_cast<std::size_t>((frameHeight - 1 - y) * frameStride + 3 * x);
}

// Texel (tx, ty), ty counted in storage order, of a Texture `width` texels wide.
std::size_t texelOffset(int tx, int ty, int width);
