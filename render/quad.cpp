#include "render/quad.h"

#include <algorithm>
#include <cstdint>

#include "render/image.h"

namespace {

constexpr std::int64_t degenerateDeterminant = 16384;
constexpr std::int64_t hazeNumerator = 510000;
constexpr std::int64_t hazeDepthOffset = 2000;
constexpr int fullSide = 128;

std::int32_t saturateToInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The haze factor can exceed 255 for a V0 nearer than depth 0, which pushes the blends past
// the byte range.
std::uint8_t channelByte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Depths that the projection or the haze cannot divide by, and coordinates so far off the
// screen that even 64-bit products could overflow, make a quad that is not drawn.
bool drawable(const Point3 posed[4]) {
    for (int i = 0; i < 4; ++i) {
        const Point3& p = posed[i];
        if (p.z <= nearestProjectableDepth || p.x < -drawableCoordinateLimit || p.x > drawableCoordinateLimit ||
            p.y < -drawableCoordinateLimit || p.y > drawableCoordinateLimit) {
            return false;
        }
    }
    return true;
}

bool coversFlat(std::int64_t a, std::int64_t b) {
    return a >= 0 && b >= 0 && a + b <= fullSide;
}

bool coversTextured(std::int64_t a, std::int64_t b) {
    return a >= 1 && b >= 1 && a + b <= fullSide;
}

std::int64_t nonZero(std::int64_t determinant) {
    return determinant == 0 ? degenerateDeterminant : determinant;
}

} // namespace

QuadRaster::QuadRaster(const Point3 posed[4])
    : x0(posed[0].x), y0(posed[0].y), x2(posed[2].x), y2(posed[2].y),
      x10(std::int64_t{posed[1].x} - posed[0].x), y10(std::int64_t{posed[1].y} - posed[0].y),
      x30(std::int64_t{posed[3].x} - posed[0].x), y30(std::int64_t{posed[3].y} - posed[0].y),
      x12(std::int64_t{posed[1].x} - posed[2].x), y12(std::int64_t{posed[1].y} - posed[2].y),
      x32(std::int64_t{posed[3].x} - posed[2].x), y32(std::int64_t{posed[3].y} - posed[2].y),
      a1(nonZero(x10 * y30 - y10 * x30)), a2(nonZero(x12 * y32 - y12 * x32)),
      // The fills refuse a V0 at or below depth -2000, where this would divide by zero.
      h(posed[0].z + hazeDepthOffset > 0 ? static_cast<std::int32_t>(hazeNumerator / (posed[0].z + hazeDepthOffset))
                                         : 0) {}

std::int64_t QuadRaster::alpha(int x, int y) const {
    return ((x - x0) * y30 - (y - y0) * x30) * fullSide / a1;
}

std::int64_t QuadRaster::beta(int x, int y) const {
    return ((y - y0) * x10 - (x - x0) * y10) * fullSide / a1;
}

std::int64_t QuadRaster::gamma(int x, int y) const {
    return ((x - x2) * y32 - (y - y2) * x32) * fullSide / a2;
}

std::int64_t QuadRaster::delta(int x, int y) const {
    return ((y - y2) * x12 - (x - x2) * y12) * fullSide / a2;
}

TextureSample textureSample(const QuadRaster& raster, std::int32_t width, std::int32_t height, int x, int y) {
    const std::int64_t W = width;
    const std::int64_t H = height;
    const std::int64_t alpha = raster.alpha(x, y);
    const std::int64_t beta = raster.beta(x, y);
    if (coversTextured(alpha, beta)) {
        return {1, (W * alpha) >> 4, (H * beta) >> 4};
    }
    const std::int64_t gamma = raster.gamma(x, y);
    const std::int64_t delta = raster.delta(x, y);
    if (coversTextured(gamma, delta)) {
        // T2 runs through the texture backward from V2, one whole texel further back.
        return {2, 8 * W - ((W * delta) >> 4) - 8, 8 * H - ((H * gamma) >> 4) - 8};
    }
    return {0, 0, 0};
}

Quad::Quad()
    : mirror(0), yMax(0), yMin(0), xMin(0), xMax(0), flatColour(0), textureHeader{}, frontPixels(nullptr),
      backPixels(nullptr) {}

Quad::~Quad() = default;

void Quad::setVertices(const Point3 vertices[4]) {
    std::copy(vertices, vertices + 4, model);
}

void Quad::setTexture(const BITMAPINFOHEADER* header, const std::uint8_t* front, const std::uint8_t* back,
                      int mirrorFlag) {
    textureHeader = *header;
    frontPixels = front;
    backPixels = back;
    mirror = mirrorFlag;
}

void Quad::setRotation(int x, int y, int z) {
    angles = Point3(x, y, z);
}

void Quad::setTranslation(int x, int y, int z) {
    translation = Point3(x, y, z);
}

void Quad::pose() {
    transform.setIdentity();
    transform.rotateX(angles.x);
    transform.rotateY(angles.y);
    transform.rotateZ(angles.z);
    transform.translate(static_cast<float>(translation.x), static_cast<float>(translation.y),
                        static_cast<float>(translation.z));
    transform.apply(model, posed, 4);
    for (Point3& p : posed) {
        projectPoint(p);
    }
}

Point3 Quad::centre() const {
    const auto component = [](std::int32_t Point3::*c, const Point3 (&p)[4], const Point3& t) {
        const std::int64_t sum = std::int64_t{p[0].*c} + p[1].*c + p[2].*c + p[3].*c;
        return saturateToInt(sum / 4 + t.*c);
    };
    return Point3(component(&Point3::x, posed, translation), component(&Point3::y, posed, translation),
                  component(&Point3::z, posed, translation));
}

void Quad::draw(std::uint8_t* frame) {
    xMin = xMax = posed[0].x;
    yMin = yMax = posed[0].y;
    for (int i = 1; i < 4; ++i) {
        xMin = std::min(xMin, posed[i].x);
        xMax = std::max(xMax, posed[i].x);
        yMin = std::min(yMin, posed[i].y);
        yMax = std::max(yMax, posed[i].y);
    }
    if (frontPixels == nullptr) {
        fillFlat(frame);
        return;
    }
    if (!drawable(posed)) {
        return;
    }
    // A > 0: V0 -> V1 -> V3 runs clockwise on the screen. A = 0 takes the back either way.
    const QuadRaster raster(posed);
    const std::int64_t A = raster.x10 * raster.y30 - raster.y10 * raster.x30;
    const bool front = mirror == 0 ? A < 0 : A > 0;
    fillTextured(frame, front ? frontPixels : backPixels);
}

void Quad::fillFlat(std::uint8_t* frame) const {
    if (!drawable(posed)) {
        return;
    }
    const QuadRaster raster(posed);
    const std::int64_t h = raster.h;
    const std::int64_t channels[3] = {(flatColour >> 16) & 0xFF, (flatColour >> 8) & 0xFF, flatColour & 0xFF};
    std::uint8_t hazed[3];
    for (int c = 0; c < 3; ++c) {
        hazed[c] = channelByte((channels[c] * h + (255 - h) * 255) / 255);
    }
    for (int y = std::max(yMin, 0); y <= std::min(yMax, frameHeight - 1); ++y) {
        for (int x = std::max(xMin, 0); x <= std::min(xMax, frameWidth - 1); ++x) {
            if (!coversFlat(raster.alpha(x, y), raster.beta(x, y)) &&
                !coversFlat(raster.gamma(x, y), raster.delta(x, y))) {
                continue;
            }
            std::copy(hazed, hazed + 3, frame + framePixelOffset(x, y));
        }
    }
}

void Quad::fillTextured(std::uint8_t* frame, const std::uint8_t* pixels) const {
    const std::int32_t W = textureHeader.biWidth;
    const std::int32_t H = textureHeader.biHeight;
    const int stride = rowStride(W);
    // Below 2x2 texels the filter block never fits.
    if (pixels == nullptr || W < 2 || H < 2 || stride == 0 || !drawable(posed)) {
        return;
    }
    const QuadRaster raster(posed);
    const std::int64_t h = raster.h;
    for (int y = std::max(yMin, 0); y <= std::min(yMax, frameHeight - 1); ++y) {
        for (int x = std::max(xMin, 0); x <= std::min(xMax, frameWidth - 1); ++x) {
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
            // Next to the key the texel is written raw, so wing edges do not bleed blue.
            if (isKeyTexel(C10) || isKeyTexel(C01) || isKeyTexel(C11)) {
                std::copy(C00, C00 + 3, out);
                continue;
            }
            const std::int64_t fx = s8 % 8;
            const std::int64_t fy = t8 % 8;
            for (int c = 0; c < 3; ++c) {
                const std::int64_t q =
                    (fy * (fx * C11[c] + (7 - fx) * C01[c]) + (7 - fy) * (fx * C10[c] + (7 - fx) * C00[c]) + 24) / 49;
                out[c] = channelByte((q * h + (255 - h) * 255) >> 8);
            }
        }
    }
}
