/*
 * Turns a quad's model corners into screen corners and hands them to the fill that paints them.
 * The setters only store their inputs, so a change of vertices, rotation or translation reaches
 * the drawn corners only through the next pose(). draw() works from those corners alone: it
 * records their bounding box, which the fills read back to clip, then picks the flat or textured
 * fill and the face.
 */
#include "render/quad.h"

#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/raster_math.h"

namespace {

constexpr std::int64_t degenerateDeterminant = 16384;
// A V0 at depth 0 gives 510000 / 2000 = 255; one at depth 2000 gives 127, the fraction dropped.
constexpr std::int64_t hazeNumerator = 510000;
constexpr std::int64_t hazeDepthOffset = 2000;

// The fills divide by the determinants, so the zero of a collapsed triangle must not reach them.
std::int64_t nonZero(std::int64_t determinant) {
    return determinant == 0 ? degenerateDeterminant : determinant;
}

// One coordinate of Quad::centre: the mean of the posed corners' plus the translation's.
std::int32_t centreComponent(const Quad& quad, std::int32_t Point3::*c) {
    const Quad::Corners& p = quad.posed();
    // The 64-bit first term widens the whole sum. The division by 4 truncates towards zero, so -7
    // gives -1.
    const std::int64_t sum = std::int64_t{p[0].*c} + p[1].*c + p[2].*c + p[3].*c;
    return saturateToInt(sum / 4 + quad.translation().*c);
}

}  // namespace

// Initialisers run in the order the members are declared, so the edges must stay declared ahead of
// a1 and a2.
QuadRaster::QuadRaster(const Point3 posed[4])
    : x0(posed[0].x),
      y0(posed[0].y),
      x2(posed[2].x),
      y2(posed[2].y),
      x10(std::int64_t{posed[1].x} - posed[0].x),
      y10(std::int64_t{posed[1].y} - posed[0].y),
      x30(std::int64_t{posed[3].x} - posed[0].x),
      y30(std::int64_t{posed[3].y} - posed[0].y),
      x12(std::int64_t{posed[1].x} - posed[2].x),
      y12(std::int64_t{posed[1].y} - posed[2].y),
      x32(std::int64_t{posed[3].x} - posed[2].x),
      y32(std::int64_t{posed[3].y} - posed[2].y),
      a1(nonZero(x10 * y30 - y10 * x30)),
      a2(nonZero(x12 * y32 - y12 * x32)),
      // The fills refuse a V0 at or below depth -2000, where this would divide by zero.
      h(posed[0].z + hazeDepthOffset > 0
            ? static_cast<std::int32_t>(hazeNumerator / (posed[0].z + hazeDepthOffset))
            : 0) {}

Quad::Quad() = default;

void Quad::setVertices(const Point3 vertices[4]) {
    std::copy(vertices, vertices + 4, model_);
    rectangle_ = axisRectangleOf(model_);
}

void Quad::setTexture(std::int32_t width, std::int32_t height, const std::uint8_t* front,
                      const std::uint8_t* back, int mirrorFlag) {
    // Clearing the prepared form keeps one made for earlier pixels from being used, so
    // setPreparedTexture must follow this call. The pixels are not copied and must outlive their
    // use here.
    frontTexture_ = {width, height, rowStride(width), front, nullptr};
    backTexture_ = {width, height, rowStride(width), back, nullptr};
    mirror_ = mirrorFlag;
}

void Quad::setPreparedTexture(const PreparedTexture* front, const PreparedTexture* back) {
    frontTexture_.prepared = front;
    backTexture_.prepared = back;
}

void Quad::setRotation(int x, int y, int z) {
    angles_ = Point3(x, y, z);
}

void Quad::setTranslation(int x, int y, int z) {
    translation_ = Point3(x, y, z);
}

void Quad::pose() {
    transform_.setRotation(angles_.x, angles_.y, angles_.z);
    transform_.translate(static_cast<float>(translation_.x), static_cast<float>(translation_.y),
                         static_cast<float>(translation_.z));
    if (rectangle_) {
        transform_.applyToRectangle(*rectangle_, posed_);
    } else {
        transform_.apply(model_, posed_, 4);
    }
    for (Point3& p : posed_) {
        projectPoint(p);
    }
}

Point3 Quad::centre() const {
    return Point3(centreComponent(*this, &Point3::x), centreComponent(*this, &Point3::y), depth());
}

std::int32_t Quad::depth() const {
    return centreComponent(*this, &Point3::z);
}

void Quad::draw(std::uint8_t* frame, const QuadFills& fills) {
    // Set before any return, so box() describes this draw even when nothing is painted.
    box_ = {posed_[0].x, posed_[0].x, posed_[0].y, posed_[0].y};
    for (int i = 1; i < 4; ++i) {
        box_.xMin = std::min(box_.xMin, posed_[i].x);
        box_.xMax = std::max(box_.xMax, posed_[i].x);
        box_.yMin = std::min(box_.yMin, posed_[i].y);
        box_.yMax = std::max(box_.yMax, posed_[i].y);
    }
    // Every fill scans only the box's part of the screen, so a box wholly off it draws nothing.
    if (box_.xMax < 0 || box_.xMin >= frameWidth || box_.yMax < 0 || box_.yMin >= frameHeight) {
        return;
    }
    if (frontTexture_.pixels == nullptr) {
        fills.flat(*this, frame);
        return;
    }
    // This limit also keeps the products below within 64 bits.
    if (!isDrawable(posed_)) {
        return;
    }
    // A > 0: V0 -> V1 -> V3 runs clockwise on the screen. A = 0 takes the back either way.
    const std::int64_t x10 = std::int64_t{posed_[1].x} - posed_[0].x;
    const std::int64_t y10 = std::int64_t{posed_[1].y} - posed_[0].y;
    const std::int64_t x30 = std::int64_t{posed_[3].x} - posed_[0].x;
    const std::int64_t y30 = std::int64_t{posed_[3].y} - posed_[0].y;
    const std::int64_t A = x10 * y30 - y10 * x30;
    // V0 (0,0), V1 (10,0), V3 (0,10) give A = 100: the back when mirror_ is 0, else the front.
    const bool front = mirror_ == 0 ? A < 0 : A > 0;
    fills.textured(*this, frame, front ? frontTexture_ : backTexture_);
}
