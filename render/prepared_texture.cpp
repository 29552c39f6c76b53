#include "render/prepared_texture.h"

#include <cstdint>

#include "render/image.h"
#include "render/raster_math.h"

namespace {

// Beyond this the fills take the path that reads the pixels as they are.
constexpr std::int32_t largestPrepared = 1 << 14;

bool preparable(std::int32_t width, std::int32_t height, const std::uint8_t* pixels) {
    return pixels != nullptr && width > 0 && width <= largestPrepared && height > 0 &&
           height <= largestPrepared;
}

// What a pixel covered at texture position p shows before the haze: the rule of shadeTexel with a
// haze that changes nothing, and the block's kind on top.
std::uint32_t sample(const std::uint8_t* pixels, std::int64_t W, std::int64_t H, int stride,
                     TexturePosition p) {
    static const HazeTable unchanged = [] {
        HazeTable t{};
        for (int q = 0; q < 256; ++q) {
            t[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>(q);
        }
        return t;
    }();
    const BlockKind kind = blockKind(pixels, W, H, stride, p.s8 >> 3, p.t8 >> 3);
    if (kind == BlockKind::skipped) {
        return 0;
    }
    std::uint8_t c[3] = {};
    shadeTexel(pixels, W, H, stride, p, unchanged, c);
    return std::uint32_t{c[0]} | std::uint32_t{c[1]} << 8 | std::uint32_t{c[2]} << 16 |
           static_cast<std::uint32_t>(kind) << 24;
}

}  // namespace

PreparedTexture::PreparedTexture(std::int32_t width, std::int32_t height, const std::uint8_t* pixels)
    : width_(preparable(width, height, pixels) ? width : 0),
      height_(preparable(width, height, pixels) ? height : 0),
      entries_(sampleCount, 0),
      values_(1, 0) {
    const std::int64_t W = width_;
    const std::int64_t H = height_;
    const int stride = rowStride(width_);
    if (W < 2 || H < 2) {
        return;
    }
    // Each distinct sample's entry, found through an open-addressed table of entries at most half
    // full, so that building the list costs one probe or two a pair.
    constexpr int slotBits = 15;
    constexpr std::uint16_t noEntry = 0xFFFF;
    constexpr int mostDistinct = 1 + 2 * ((fullSide - 1) * fullSide / 2);  // 0 and one a pair
    static_assert(mostDistinct < noEntry && 2 * mostDistinct <= 1 << slotBits);
    std::vector<std::uint16_t> slots(std::size_t{1} << slotBits, noEntry);
    const auto entryOf = [&](std::uint32_t value) {
        std::uint32_t at = (value * 0x9E3779B1u) >> (32 - slotBits);
        while (slots[at] != noEntry && values_[slots[at]] != value) {
            at = (at + 1) & ((1u << slotBits) - 1);
        }
        if (slots[at] == noEntry) {
            slots[at] = static_cast<std::uint16_t>(values_.size());
            values_.push_back(value);
        }
        return slots[at];
    };
    values_.clear();
    entryOf(0);  // the skipped sample first: entry 0, as every pair that no covered pixel reaches
    // Covered pixels have both coordinates of their triangle at least 1 and their sum at most 128.
    for (int a = 1; a < fullSide; ++a) {
        for (int b = 1; a + b <= fullSide; ++b) {
            entries_[firstIndex(a, b)] = entryOf(sample(pixels, W, H, stride, positionInFirst(W, H, a, b)));
            entries_[secondIndex(a, b)] = entryOf(sample(pixels, W, H, stride, positionInSecond(W, H, a, b)));
        }
    }
    values_.shrink_to_fit();
}
