#pragma once
// Integer scene points, the Transform of doubles that poses them, and the one projection.
#include <algorithm>
#include <cstdint>
#include <optional>

struct Point3 {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;

    constexpr Point3() : x(0), y(0), z(0) {}
    constexpr Point3(std::int32_t px, std::int32_t py, std::int32_t pz) : x(px), y(py), z(pz) {}
    friend constexpr bool operator==(const Point3&, const Point3&) = default;
};

// Four corners that form a rectangle aligned with two coordinate axes in the plane of those axes:
// the corners' coordinates on axis `first` (0, 1, 2 for x, y, z) are a, b, b, a, on axis `second`
// c, c, d, d, and on the third axis 0. Every quad of an insect is one.
struct AxisRectangle {
    int first;
    int second;
    double a, b, c, d;
    double firstReach, secondReach;  // the larger magnitude on each axis
};

// The corners as such a rectangle, or nothing when they are none.
std::optional<AxisRectangle> axisRectangleOf(const Point3 corners[4]);

class Transform {
public:
    Transform();
    void setIdentity();
    void rotateX(double degrees);
    void rotateY(double degrees);
    void rotateZ(double degrees);
    // setIdentity, rotateX, rotateY and rotateZ in one: the same products and sums less those
    // by the identity's exact zeros and ones, so the same entries but for the sign of a zero.
    void setRotation(double xDegrees, double yDegrees, double zDegrees);
    // The same for whole degrees, as the Quads turn.
    void setRotation(std::int32_t xDegrees, std::int32_t yDegrees, std::int32_t zDegrees);
    void translate(float dx, float dy, float dz);
    void apply(const Point3* source, Point3* destination, int count) const;
    // The four points apply gives the rectangle's corners, from a third of the products: the
    // corners share their coordinates pairwise, and a finite entry times a zero coordinate changes
    // no sum but for the sign of a zero, which truncation drops.
    void applyToRectangle(const AxisRectangle& rectangle, Point3 destination[4]) const;

    double m[3][4];
};

// Depth below which projectPoint would divide by zero or flip the picture.
constexpr std::int32_t nearestProjectableDepth = -300;

// Projects a posed point onto the 640x480 frame in place; z is kept.
void projectPoint(Point3& p);

// 64-bit results brought back into the int range, saturating instead of wrapping.
inline std::int32_t saturateToInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
