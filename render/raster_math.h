#pragma once
// The per-pixel rules both rasterisers share: the coverage tests, the haze blends and which
// posed quads can be drawn at all.
#include <algorithm>
#include <cstdint>

#include "render/dib.h"
#include "render/geometry.h"
#include "render/quad.h"

// Triangle coordinates are in 128ths of the edges.
constexpr int fullSide = 128;

inline bool coversFlat(std::int64_t a, std::int64_t b) {
    return a >= 0 && b >= 0 && a + b <= fullSide;
}

inline bool coversTextured(std::int64_t a, std::int64_t b) {
    return a >= 1 && b >= 1 && a + b <= fullSide;
}

// The haze factor can exceed 255 for a V0 nearer than depth 0, which pushes the blends past
// the byte range.
inline std::uint8_t channelByte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// A flat channel c hazed by h: divided by 255.
inline std::uint8_t hazedFlat(std::int64_t c, std::int64_t h) {
    return channelByte((c * h + (255 - h) * 255) / 255);
}

// A filtered texel value q hazed by h: shifted by 8, so q = 255 at h = 255 gives 254.
inline std::uint8_t hazedFiltered(std::int64_t q, std::int64_t h) {
    return channelByte((q * h + (255 - h) * 255) >> 8);
}

// The three bytes, blue first, that the flat fill writes for `colour`.
inline void hazedFlatColour(COLORREF colour, std::int64_t h, std::uint8_t out[3]) {
    out[0] = hazedFlat((colour >> 16) & 0xFF, h);
    out[1] = hazedFlat((colour >> 8) & 0xFF, h);
    out[2] = hazedFlat(colour & 0xFF, h);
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
