#pragma once
// The per-pixel rules every rasteriser shares: the coverage tests, where a covered pixel samples
// the texture, what the 2x2 block there writes, and the haze blends.
#include <algorithm>
#include <array>
#include <cstdint>

#include "render/geometry.h"
#include "render/image.h"
#include "render/quad.h"

// Triangle coordinates are in 128ths of the edges.
constexpr int fullSide = 128;

inline bool coversFlat(std::int64_t a, std::int64_t b) {
    return a >= 0 && b >= 0 && a + b <= fullSide;
}

inline bool coversTextured(std::int64_t a, std::int64_t b) {
    return a >= 1 && b >= 1 && a + b <= fullSide;
}

// Texture positions in eighths of a texel.
struct TexturePosition {
    std::int64_t s8;
    std::int64_t t8;
};

inline TexturePosition positionInFirst(std::int64_t W, std::int64_t H, std::int64_t alpha,
                                       std::int64_t beta) {
    return {(W * alpha) >> 4, (H * beta) >> 4};
}

// T2 runs through the texture backward from V2, one whole texel further back.
inline TexturePosition positionInSecond(std::int64_t W, std::int64_t H, std::int64_t gamma,
                                        std::int64_t delta) {
    return {8 * W - ((W * delta) >> 4) - 8, 8 * H - ((H * gamma) >> 4) - 8};
}

// The haze factor can exceed 255 for a V0 nearer than depth 0, which pushes the blends past
// the byte range.
constexpr std::uint8_t channelByte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// A flat channel c hazed by h: divided by 255.
constexpr std::uint8_t hazedFlat(std::int64_t c, std::int64_t h) {
    return channelByte((c * h + (255 - h) * 255) / 255);
}

// A filtered texel value q hazed by h: shifted by 8, so q = 255 at h = 255 gives 254.
constexpr std::uint8_t hazedFiltered(std::int64_t q, std::int64_t h) {
    return channelByte((q * h + (255 - h) * 255) >> 8);
}

// The three bytes, blue first, that the flat fill writes for `colour` (0x00BBGGRR).
inline void hazedFlatColour(std::uint32_t colour, std::int64_t h, std::uint8_t out[3]) {
    out[0] = hazedFlat((colour >> 16) & 0xFF, h);
    out[1] = hazedFlat((colour >> 8) & 0xFF, h);
    out[2] = hazedFlat(colour & 0xFF, h);
}

// Haze factors lie in 0..maxHaze: the fills draw nothing with V0 at depth -300 or nearer.
constexpr int maxHaze = 510000 / (nearestProjectableDepth + 1 + 2000);

// hazedFiltered of every filtered value for every haze factor, made once for the program, on first
// use (at compile time it would pass some compilers' limits on constant evaluation).
using HazeTable = std::array<std::uint8_t, 256>;
inline const HazeTable& hazeTable(std::int32_t h) {
    static const auto tables = [] {
        std::array<HazeTable, maxHaze + 1> t{};
        for (int factor = 0; factor <= maxHaze; ++factor) {
            for (int q = 0; q < 256; ++q) {
                t[factor][q] = hazedFiltered(q, factor);
            }
        }
        return t;
    }();
    return tables[static_cast<std::size_t>(std::clamp(h, 0, maxHaze))];
}

// The 2x2 filter of one channel; the weights (7 - fx, fx) and (7 - fy, fy) sum to 49.
inline int filteredChannel(int fx, int fy, int c00, int c10, int c01, int c11) {
    return (fy * (fx * c11 + (7 - fx) * c01) + (7 - fy) * (fx * c10 + (7 - fx) * c00) + 24) / 49;
}

// What the 2x2 block whose first texel is C00 = (tx, ty) writes: nothing when the block does
// not lie inside the texture or C00 is key, C00 itself when another texel of it is key, and
// otherwise the filtered, hazed block.
enum class BlockKind : std::uint8_t { skipped = 0, raw = 1, filtered = 2 };

inline BlockKind blockKind(const std::uint8_t* pixels, std::int64_t W, std::int64_t H, int stride,
                           std::int64_t tx, std::int64_t ty) {
    if (tx < 0 || tx >= W - 1 || ty < 0 || ty >= H - 1) {
        return BlockKind::skipped;
    }
    const std::uint8_t* C00 = pixels + static_cast<std::size_t>(ty * stride + 3 * tx);
    const std::uint8_t* C10 = C00 + 3;
    const std::uint8_t* C01 = C00 + stride;
    const std::uint8_t* C11 = C01 + 3;
    if (isKeyTexel(C00)) {
        return BlockKind::skipped;
    }
    if (isKeyTexel(C10) || isKeyTexel(C01) || isKeyTexel(C11)) {
        return BlockKind::raw;
    }
    return BlockKind::filtered;
}

// Writes what a covered pixel at texture position (s8, t8) shows into `out`, if anything.
inline void shadeTexel(const std::uint8_t* pixels, std::int64_t W, std::int64_t H, int stride,
                       TexturePosition p, const HazeTable& haze, std::uint8_t* out) {
    const std::int64_t tx = p.s8 >> 3;
    const std::int64_t ty = p.t8 >> 3;
    const BlockKind kind = blockKind(pixels, W, H, stride, tx, ty);
    if (kind == BlockKind::skipped) {
        return;
    }
    const std::uint8_t* C00 = pixels + static_cast<std::size_t>(ty * stride + 3 * tx);
    if (kind == BlockKind::raw) {
        std::copy(C00, C00 + 3, out);
        return;
    }
    const std::uint8_t* C10 = C00 + 3;
    const std::uint8_t* C01 = C00 + stride;
    const std::uint8_t* C11 = C01 + 3;
    const int fx = static_cast<int>(p.s8 & 7);
    const int fy = static_cast<int>(p.t8 & 7);
    for (int c = 0; c < 3; ++c) {
        out[c] = haze[static_cast<std::size_t>(filteredChannel(fx, fy, C00[c], C10[c], C01[c], C11[c]))];
    }
}

// Depths that the projection or the haze cannot divide by, and coordinates so far off the
// screen that even 64-bit products could overflow, make a quad that is not drawn.
inline bool isDrawable(const Point3 posed[4]) {
    for (int i = 0; i < 4; ++i) {
        const Point3& p = posed[i];
        if (p.z <= nearestProjectableDepth || p.x < -drawableCoordinateLimit ||
            p.x > drawableCoordinateLimit || p.y < -drawableCoordinateLimit ||
            p.y > drawableCoordinateLimit) {
            return false;
        }
    }
    return true;
}
