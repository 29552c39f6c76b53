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

std::int32_t coordinate(const Point3& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

}  // namespace

std::optional<AxisRectangle> axisRectangleOf(const Point3 corners[4]) {
    const Point3* v = corners;
    for (int first = 0; first < 3; ++first) {
        for (int second = 0; second < 3; ++second) {
            const int third = 3 - first - second;
            if (first == second || third == first || third == second) {
                continue;
            }
            const auto on = [v](int i, int axis) { return coordinate(v[i], axis); };
            if (on(0, third) == 0 && on(1, third) == 0 && on(2, third) == 0 && on(3, third) == 0 &&
                on(0, first) == on(3, first) && on(1, first) == on(2, first) &&
                on(0, second) == on(1, second) && on(2, second) == on(3, second)) {
                const auto a = static_cast<double>(on(0, first));
                const auto b = static_cast<double>(on(1, first));
                const auto c = static_cast<double>(on(0, second));
                const auto d = static_cast<double>(on(2, second));
                return AxisRectangle{first,
                                     second,
                                     a,
                                     b,
                                     c,
                                     d,
                                     std::max(std::fabs(a), std::fabs(b)),
                                     std::max(std::fabs(c), std::fabs(d))};
            }
        }
    }
    return std::nullopt;
}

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

void Transform::applyToRectangle(const AxisRectangle& rectangle, Point3 destination[4]) const {
    const int first = rectangle.first;
    const int second = rectangle.second;
    const int third = 3 - first - second;
    // A bound on each row's sums, with room for their few roundings, lets them convert as they
    // are; a NaN or an infinity fails it. Times the zero coordinate, an infinite or NaN entry
    // would make every sum NaN. Both are tested once for all, with & so as to cost no branches.
    bool plain = true;
    for (int r = 0; r < 3; ++r) {
        const double reach = std::fabs(m[r][first]) * rectangle.firstReach +
                             std::fabs(m[r][second]) * rectangle.secondReach + std::fabs(m[r][3]);
        plain &= (reach < 2147483000.0) & (m[r][third] - m[r][third] == 0.0);
    }
    if (!plain) {
        Point3 corners[4];
        const double onFirst[4] = {rectangle.a, rectangle.b, rectangle.b, rectangle.a};
        const double onSecond[4] = {rectangle.c, rectangle.c, rectangle.d, rectangle.d};
        for (int i = 0; i < 4; ++i) {
            std::int32_t c[3] = {0, 0, 0};
            c[first] = static_cast<std::int32_t>(onFirst[i]);
            c[second] = static_cast<std::int32_t>(onSecond[i]);
            corners[i] = Point3(c[0], c[1], c[2]);
        }
        apply(corners, destination, 4);
        return;
    }
    const auto row = [&](int r, std::int32_t Point3::*coordinate) {
        const double pa = m[r][first] * rectangle.a;
        const double pb = m[r][first] * rectangle.b;
        const double qc = m[r][second] * rectangle.c;
        const double qd = m[r][second] * rectangle.d;
        // Sums are commutative, so the axes' order does not matter either.
        destination[0].*coordinate = static_cast<std::int32_t>((pa + qc) + m[r][3]);
        destination[1].*coordinate = static_cast<std::int32_t>((pb + qc) + m[r][3]);
        destination[2].*coordinate = static_cast<std::int32_t>((pb + qd) + m[r][3]);
        destination[3].*coordinate = static_cast<std::int32_t>((pa + qd) + m[r][3]);
    };
    row(0, &Point3::x);
    row(1, &Point3::y);
    row(2, &Point3::z);
}

void projectPoint(Point3& p) {
    // A point at or behind the eye plane has no projection; it is left as it is and the
    // rasteriser refuses quads that contain one.
    if (p.z <= nearestProjectableDepth) {
        return;
    }
    // Within 2^22 of the centre, as every point an insect has on the screen is, the products fit
    // in 32 bits and the sums cannot overflow. There the quotients are taken in doubles, which
    // the processor divides faster than integers: a quotient of two integers below 2^53 never
    // rounds across an integer, so it truncates to the integer quotient. Elsewhere 64-bit
    // intermediates give the 32-bit results wherever those do not overflow.
    constexpr std::uint32_t reach = 1u << 22;
    const std::uint32_t xOffset = static_cast<std::uint32_t>(p.x) - 320u + reach;
    const std::uint32_t yOffset = 240u - static_cast<std::uint32_t>(p.y) + reach;
    if (xOffset < 2 * reach && yOffset < 2 * reach && p.z <= INT32_MAX - 300) {
        const auto d = static_cast<double>(p.z + 300);
        p.x = static_cast<std::int32_t>(static_cast<double>((p.x - 320) * 300) / d) + 320;
        p.y = static_cast<std::int32_t>(static_cast<double>((240 - p.y) * 300) / d) + 240;
        return;
    }
    const std::int64_t d = std::int64_t{p.z} + 300;
    const std::int64_t qx = (std::int64_t{p.x} - 320) * 300 / d;
    const std::int64_t qy = (240 - std::int64_t{p.y}) * 300 / d;
    p.x = saturateToInt(qx + 320);
    p.y = saturateToInt(qy + 240);
}
