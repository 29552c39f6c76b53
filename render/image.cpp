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

std::size_t texelOffset(int tx, int ty, int width) {
    return static_cast<std::size_t>(ty) * static_cast<std::size_t>(rowStride(width)) +
           3 * static_cast<std::size_t>(tx);
}
