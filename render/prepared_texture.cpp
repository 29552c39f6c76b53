#include "render/prepared_texture.h"

#include <cstdint>

#include "render/image.h"
#include "render/raster_math.h"

namespace {

// Beyond this the fills take the path that reads the pixels as they are.
constexpr std::int32_t largestPrepared = 1 << 14;

bool preparable(const BITMAPINFOHEADER& header, const std::uint8_t* pixels) {
    return pixels != nullptr && header.biWidth > 0 && header.biWidth <= largestPrepared &&
           header.biHeight > 0 && header.biHeight <= largestPrepared;
}

}  // namespace

PreparedTexture::PreparedTexture(const BITMAPINFOHEADER& header, const std::uint8_t* pixels)
    : width_(preparable(header, pixels) ? header.biWidth : 0),
      height_(preparable(header, pixels) ? header.biHeight : 0) {
    const int stride = rowStride(width_);
    entries_.assign(static_cast<std::size_t>(pitch()) * static_cast<std::size_t>(height_ + 2 * border), 0);
    for (int ty = 0; ty < height_; ++ty) {
        for (int tx = 0; tx < width_; ++tx) {
            const std::uint8_t* t = pixels + texelOffset(tx, ty, width_);
            const auto kind = static_cast<std::uint32_t>(blockKind(pixels, width_, height_, stride, tx, ty));
            entries_[static_cast<std::size_t>(at(tx, ty) - entries_.data())] =
                std::uint32_t{t[0]} | std::uint32_t{t[1]} << 8 | std::uint32_t{t[2]} << 16 | kind << 24;
        }
    }
}
