#include "render/geometry.h"

#include <cmath>
#include <cstdint>

#include "render/trigonometry.h"

namespace {

// Truncation toward zero; values beyond the int range saturate instead of being undefined.
std::int32_t truncateToInt(double v) {
    if (!(v > -2147483649.0)) {
        return std::isnan(v) ? 0 : INT32_MIN;
    }
    if (!(v < 2147483648.0)) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(v);
}

// What setRotation computes, from the sines and cosines of its angles.
void setRotationMatrix(double (&m)[3][4], SineCosine x, SineCosine y, SineCosine z) {
    const auto [sx, cx] = x;
    const auto [sy, cy] = y;
    const auto [sz, cz] = z;
    // After rotateX: (1 0 0), (0 cx sx), (0 -sx cx); after rotateY the first row is
    // (cy, sy * -sx, sy * cx) and the last (-sy, cy * -sx, cy * cx).
    const double y01 = sy * -sx;
    const double y02 = sy * cx;
    m[0][0] = cz * cy;
    m[0][1] = cz * y01 - sz * cx;
    m[0][2] = cz * y02 - sz * sx;
    m[1][0] = sz * cy;
    m[1][1] = sz * y01 + cz * cx;
    m[1][2] = sz * y02 + cz * sx;
    m[2][0] = -sy;
    m[2][1] = cy * -sx;
    m[2][2] = cy * cx;
    m[0][3] = m[1][3] = m[2][3] = 0.0;
}

}  // namespace

Transform::Transform() {
    setIdentity();
}

void Transform::setIdentity() {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = r == c ? 1.0 : 0.0;
        }
    }
}

void Transform::rotateX(double degrees) {
    const auto [s, c] = sineCosineOfDegrees(degrees);
    for (int j = 0; j < 4; ++j) {
        const double m1 = m[1][j];
        const double m2 = m[2][j];
        m[1][j] = c * m1 + s * m2;
        m[2][j] = c * m2 - s * m1;
    }
}

void Transform::rotateY(double degrees) {
    const auto [s, c] = sineCosineOfDegrees(degrees);
    for (int j = 0; j < 4; ++j) {
        const double m0 = m[0][j];
        const double m2 = m[2][j];
        m[0][j] = c * m0 + s * m2;
        m[2][j] = c * m2 - s * m0;
    }
}

void Transform::rotateZ(double degrees) {
    const auto [s, c] = sineCosineOfDegrees(degrees);
    for (int j = 0; j < 4; ++j) {
        const double m0 = m[0][j];
        const double m1 = m[1][j];
        m[0][j] = c * m0 - s * m1;
        m[1][j] = s * m0 + c * m1;
    }
}

void Transform::setRotation(double xDegrees, double yDegrees, double zDegrees) {
    setRotationMatrix(m, sineCosineOfDegrees(xDegrees), sineCosineOfDegrees(yDegrees),
                      sineCosineOfDegrees(zDegrees));
}

void Transform::setRotation(std::int32_t xDegrees, std::int32_t yDegrees, std::int32_t zDegrees) {
    setRotationMatrix(m, sineCosineOfDegrees(xDegrees), sineCosineOfDegrees(yDegrees),
                      sineCosineOfDegrees(zDegrees));
}

void Transform::translate(float dx, float dy, float dz) {
    m[0][3] += static_cast<double>(dx);
    m[1][3] += static_cast<double>(dy);
    m[2][3] += static_cast<double>(dz);
}

void Transform::apply(const Point3* source, Point3* destination, int count) const {
    for (int i = 0; i < count; ++i) {
        const double x = source[i].x;
        const double y = source[i].y;
        const double z = source[i].z;
        const std::int32_t px = truncateToInt(m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3]);
        const std::int32_t py = truncateToInt(m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3]);
        const std::int32_t pz = truncateToInt(m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]);
        destination[i] = Point3(px, py, pz);
    }
}

void projectPoint(Point3& p) {
    // A point at or behind the eye plane has no projection; it is left as it is and the
    // rasteriser refuses quads that contain one.
    if (p.z <= nearestProjectableDepth) {
        return;
    }
    // 64-bit intermediates give the 32-bit results wherever those do not overflow. Where the
    // operands fit in 32 bits, as they do for every point an insect has on the screen, the 32-bit
    // division gives the same truncated quotients in much less time.
    const std::int64_t d = std::int64_t{p.z} + 300;
    const std::int64_t nx = (std::int64_t{p.x} - 320) * 300;
    const std::int64_t ny = (240 - std::int64_t{p.y}) * 300;
    std::int64_t qx, qy;
    if (d <= INT32_MAX && nx >= INT32_MIN && nx <= INT32_MAX && ny >= INT32_MIN && ny <= INT32_MAX) {
        const auto d32 = static_cast<std::int32_t>(d);
        qx = static_cast<std::int32_t>(nx) / d32;
        qy = static_cast<std::int32_t>(ny) / d32;
    } else {
        qx = nx / d;
        qy = ny / d;
    }
    p.x = saturateToInt(qx + 320);
    p.y = saturateToInt(qy + 240);
}
