#pragma once
// The two Windows layouts that BMP files, the Windows programs and the hosts' frame conversions
// share. The Windows build takes the platform's own declarations; elsewhere the same 40-byte
// little-endian layout is declared here. The core (render/, insects/, scene/) never includes this.
#include <cstddef>
#include <cstdint>

#include "render/image.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
using COLORREF = std::uint32_t;
constexpr std::uint32_t BI_RGB = 0;
#endif

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8);
static_assert(offsetof(BITMAPINFOHEADER, biPlanes) == 12);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24);
static_assert(offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);
static_assert(sizeof(COLORREF) == 4);

// A 24-bit BI_RGB header for a width x height image, every other field 0.
inline BITMAPINFOHEADER makeImageHeader(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<std::uint32_t>(height) * static_cast<std::uint32_t>(rowStride(width));
    return header;
}

// The header of every FrameBuffer and Background: 640 x 480, 24-bit.
inline const BITMAPINFOHEADER& frameHeader() {
    static const BITMAPINFOHEADER header = makeImageHeader(frameWidth, frameHeight);
    return header;
}

// A 24-bit image and its header.
struct Texture {
    BITMAPINFOHEADER header;
    std::uint8_t* pixels;
};
