/*
 * Fills a quad pixel by pixel in plain 64-bit integers, working every coordinate out afresh by
 * division instead of stepping it from its neighbour. Both fills reject undrawable quads, build
 * one raster, and walk the quad's box clipped to the screen, bounds included. The flat fill writes
 * one hazed colour wherever either triangle covers; the textured fill asks textureSample for a
 * triangle and position, then leaves the pixel to shadeTexel.
 */
#include "render/reference_fill.h"

#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/raster_math.h"

std::int64_t ReferenceRaster::alpha(int x, int y) const {
    // The division truncates towards zero: a cross product of -1 with a1 = 200 gives -128 / 200 =
    // 0, which coversFlat accepts and coversTextured refuses. A negative a1 needs no special case,
    // as the numerator changes sign with it.
    return ((x - x0) * y30 - (y - y0) * x30) * fullSide / a1;
}

std::int64_t ReferenceRaster::beta(int x, int y) const {
    return ((y - y0) * x10 - (x - x0) * y10) * fullSide / a1;
}

std::int64_t ReferenceRaster::gamma(int x, int y) const {
    return ((x - x2) * y32 - (y - y2) * x32) * fullSide / a2;
}

std::int64_t ReferenceRaster::delta(int x, int y) const {
    return ((y - y2) * x12 - (x - x2) * y12) * fullSide / a2;
}

TextureSample textureSample(const ReferenceRaster& raster, std::int32_t width, std::int32_t height, int x,
                            int y) {
    const std::int64_t W = width;
    const std::int64_t H = height;
    const std::int64_t alpha = raster.alpha(x, y);
    const std::int64_t beta = raster.beta(x, y);
    // The first triangle wins where both cover a pixel.
    if (coversTextured(alpha, beta)) {
        const TexturePosition p = positionInFirst(W, H, alpha, beta);
        return {1, p.s8, p.t8};
    }
    const std::int64_t gamma = raster.gamma(x, y);
    const std::int64_t delta = raster.delta(x, y);
    if (coversTextured(gamma, delta)) {
        const TexturePosition p = positionInSecond(W, H, gamma, delta);
        return {2, p.s8, p.t8};
    }
    return {0, 0, 0};
}

void referenceFillFlat(const Quad& quad, std::uint8_t* frame) {
    if (!isDrawable(quad.posed())) {
        return;
    }
    const ReferenceRaster raster(quad.posed());
    std::uint8_t hazed[3];
    hazedFlatColour(quad.flatColour(), raster.h, hazed);
    for (int y = std::max(quad.box().yMin, 0); y <= std::min(quad.box().yMax, frameHeight - 1); ++y) {
        for (int x = std::max(quad.box().xMin, 0); x <= std::min(quad.box().xMax, frameWidth - 1); ++x) {
            if (!coversFlat(raster.alpha(x, y), raster.beta(x, y)) &&
                !coversFlat(raster.gamma(x, y), raster.delta(x, y))) {
                continue;
            }
            std::copy(hazed, hazed + 3, frame + framePixelOffset(x, y));
        }
    }
}

void referenceFillTextured(const Quad& quad, std::uint8_t* frame, const QuadTexture& face) {
    const std::int32_t W = face.width;
    const std::int32_t H = face.height;
    const int stride = face.stride;
    // Below 2x2 texels the filter block never fits.
    if (face.pixels == nullptr || W < 2 || H < 2 || stride == 0 || !isDrawable(quad.posed())) {
        return;
    }
    const ReferenceRaster raster(quad.posed());
    const HazeTable& haze = hazeTable(raster.h);
    for (int y = std::max(quad.box().yMin, 0); y <= std::min(quad.box().yMax, frameHeight - 1); ++y) {
        for (int x = std::max(quad.box().xMin, 0); x <= std::min(quad.box().xMax, frameWidth - 1); ++x) {
            const TextureSample sample = textureSample(raster, W, H, x, y);
            if (sample.triangle == 0) {
                continue;
            }
            // A covered pixel may still stay unwritten: in the second triangle, W = 8 and delta =
            // 127 give s8 = 64 - 63 - 8 = -7, so texel -1, which is skipped.
            shadeTexel(face.pixels, W, H, stride, {sample.s8, sample.t8}, haze,
                       frame + framePixelOffset(x, y));
        }
    }
}

const QuadFills& referenceFills() {
    // Static, so the returned reference outlives the call.
    static constexpr QuadFills fills{"reference", referenceFillFlat, referenceFillTextured};
    return fills;
}
