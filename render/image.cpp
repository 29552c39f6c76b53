#include "render/image.h"

#include <cstdint>

namespace {

// Widest image whose row, 3 * width rounded up to a multiple of 4, still fits in an int.
constexpr int widestRow = (INT32_MAX - 3) / 3;

}  // namespace

int rowStride(int width) {
    if (width < 0 || width > widestRow) {
        return 0;
    }
    return ((3 * width + 3) / 4) * 4;
}

BITMAPINFOHEADER makeImageHeader(int width, int height) {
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

std::size_t texelOffset(int tx, int ty, int width) {
    return static_cast<std::size_t>(ty) * static_cast<std::size_t>(rowStride(width)) +
           3 * static_cast<std::size_t>(tx);
}
