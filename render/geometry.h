#pragma once
// Integer scene points, the Transform of doubles that poses them, and the one projection.
#include <algorithm>
#include <cstdint>

struct Point3 {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;

    constexpr Point3() : x(0), y(0), z(0) {}
    constexpr Point3(std::int32_t px, std::int32_t py, std::int32_t pz) : x(px), y(py), z(pz) {}
    friend constexpr bool operator==(const Point3&, const Point3&) = default;
};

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
