#pragma once
// A texture as the fills read it when its owner prepared it once: one 32-bit entry per texel,
// blue, green and red in the low three bytes and in the top byte the BlockKind of the 2x2 block
// that starts there, with a border of skipped entries all round. A fill then needs no range
// test and no key test per pixel, and reads the four texels of a block at fixed distances.
#include <cstdint>
#include <vector>

#include "render/dib.h"

class PreparedTexture {
public:
    // Texture positions reach one texel before the first and up to the last; the border is one
    // entry wider at the far sides so that a block at the last entry still reads inside.
    static constexpr int border = 1;

    PreparedTexture(const BITMAPINFOHEADER& header, const std::uint8_t* pixels);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Entries per row.
    std::int32_t pitch() const { return width_ + 2 * border; }
    // The entry of texel (tx, ty) is at(tx, ty) for -1 <= tx <= width, -1 <= ty <= height.
    const std::uint32_t* at(int tx, int ty) const {
        return entries_.data() + static_cast<std::ptrdiff_t>(ty + border) * pitch() + (tx + border);
    }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> entries_;
};
