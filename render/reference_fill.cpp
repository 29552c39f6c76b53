#include "render/reference_fill.h"

#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/raster_math.h"

void referenceFillFlat(const Quad& quad, std::uint8_t* frame) {
    if (!isDrawable(quad.posed)) {
        return;
    }
    const QuadRaster raster(quad.posed);
    std::uint8_t hazed[3];
    hazedFlatColour(quad.flatColour, raster.h, hazed);
    for (int y = std::max(quad.yMin, 0); y <= std::min(quad.yMax, frameHeight - 1); ++y) {
        for (int x = std::max(quad.xMin, 0); x <= std::min(quad.xMax, frameWidth - 1); ++x) {
            if (!coversFlat(raster.alpha(x, y), raster.beta(x, y)) &&
                !coversFlat(raster.gamma(x, y), raster.delta(x, y))) {
                continue;
            }
            std::copy(hazed, hazed + 3, frame + framePixelOffset(x, y));
        }
    }
}

void referenceFillTextured(const Quad& quad, std::uint8_t* frame, const std::uint8_t* pixels) {
    const std::int32_t W = quad.textureHeader.biWidth;
    const std::int32_t H = quad.textureHeader.biHeight;
    const int stride = rowStride(W);
    // Below 2x2 texels the filter block never fits.
    if (pixels == nullptr || W < 2 || H < 2 || stride == 0 || !isDrawable(quad.posed)) {
        return;
    }
    const QuadRaster raster(quad.posed);
    const std::int64_t h = raster.h;
    for (int y = std::max(quad.yMin, 0); y <= std::min(quad.yMax, frameHeight - 1); ++y) {
        for (int x = std::max(quad.xMin, 0); x <= std::min(quad.xMax, frameWidth - 1); ++x) {
            const TextureSample sample = textureSample(raster, W, H, x, y);
            if (sample.triangle == 0) {
                continue;
            }
            const std::int64_t s8 = sample.s8;
            const std::int64_t t8 = sample.t8;
            const std::int64_t tx = s8 >> 3;
            const std::int64_t ty = t8 >> 3;
            if (tx < 0 || tx >= W - 1 || ty < 0 || ty >= H - 1) {
                continue;
            }
            const std::uint8_t* C00 = pixels + texelOffset(static_cast<int>(tx), static_cast<int>(ty), W);
            const std::uint8_t* C10 = C00 + 3;
            const std::uint8_t* C01 = C00 + stride;
            const std::uint8_t* C11 = C01 + 3;
            std::uint8_t* out = frame + framePixelOffset(x, y);
            if (isKeyTexel(C00)) {
                continue;
            }
            if (isKeyTexel(C10) || isKeyTexel(C01) || isKeyTexel(C11)) {
                std::copy(C00, C00 + 3, out);
                continue;
            }
            const std::int64_t fx = s8 % 8;
            const std::int64_t fy = t8 % 8;
            for (int c = 0; c < 3; ++c) {
                const std::int64_t q = (fy * (fx * C11[c] + (7 - fx) * C01[c]) +
                                        (7 - fy) * (fx * C10[c] + (7 - fx) * C00[c]) + 24) /
                                       49;
                out[c] = hazedFiltered(q, h);
            }
        }
    }
}

void referenceDraw(Quad& quad, std::uint8_t* frame) {
    const Point3* v = quad.posed;
    quad.xMin = quad.xMax = v[0].x;
    quad.yMin = quad.yMax = v[0].y;
    for (int i = 1; i < 4; ++i) {
        quad.xMin = std::min(quad.xMin, v[i].x);
        quad.xMax = std::max(quad.xMax, v[i].x);
        quad.yMin = std::min(quad.yMin, v[i].y);
        quad.yMax = std::max(quad.yMax, v[i].y);
    }
    if (quad.frontPixels == nullptr) {
        referenceFillFlat(quad, frame);
        return;
    }
    if (!isDrawable(v)) {
        return;
    }
    const QuadRaster raster(v);
    const std::int64_t A = raster.x10 * raster.y30 - raster.y10 * raster.x30;
    const bool front = quad.mirror == 0 ? A < 0 : A > 0;
    referenceFillTextured(quad, frame, front ? quad.frontPixels : quad.backPixels);
}
