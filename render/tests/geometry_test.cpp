/*
 * Checks the posing and projection of points with exact comparisons, because coordinates are
 * truncated to integers and a tiny change in a matrix entry can move a result by one. Small cases
 * have their results written out. The faster routes, setRotation, applyToRectangle and
 * projectPoint, are instead compared with a plainer calculation of the same thing over many
 * inputs. The random inputs come from fixed seeds, so a failing case comes back on the next run.
 */
#include "render/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace {

// The bits of a double (std::bit_cast is missing from some standard libraries the core is built with).
std::uint64_t bitsOf(double v) {
    // Comparing bits tells -0.0 from 0.0, which == takes as equal.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

struct Rotation {
    char axis;
    double degrees;
};

// Applies the rotations in list order to a fresh transform, then poses the single point. An axis
// other than 'x' or 'y' counts as z.
Point3 transformed(std::initializer_list<Rotation> rotations, Point3 p) {
    Transform t;
    for (const Rotation& r : rotations) {
        if (r.axis == 'x') {
            t.rotateX(r.degrees);
        } else if (r.axis == 'y') {
            t.rotateY(r.degrees);
        } else {
            t.rotateZ(r.degrees);
        }
    }
    Point3 out;
    t.apply(&p, &out, 1);
    return out;
}

TEST(Transform, StartsAsTheIdentity) {
    Transform t;
    // A leftover translation shows whether setIdentity clears the fourth column as well as the
    // diagonal block.
    t.m[0][3] = 7;
    t.setIdentity();
    for (const Transform& m : {Transform(), t}) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(r == c ? 1.0 : 0.0, m.m[r][c]) << r << "," << c;
            }
        }
    }
}

// The truncated results show the short value of pi: sin 90 degrees lands just below 1.
TEST(Transform, RotationsTruncateTowardZero) {
    // At 30 degrees about y, 100 along z gives x just under 50, cut to 49, and z = 86.6, cut to
    // 86. The signs fix the directions: y turns z toward x, z turns x toward y, but x turns y
    // toward -z.
    const struct {
        std::initializer_list<Rotation> rotations;
        Point3 in, out;
    } cases[] = {
        {{{'y', 30}}, {0, 0, 100}, {49, 0, 86}},
        {{{'y', 90}}, {0, 0, 100}, {99, 0, 0}},
        {{{'y', 180}}, {0, 0, 100}, {0, 0, -99}},
        {{{'z', 90}}, {100, 0, 0}, {0, 99, 0}},
        {{{'x', 90}}, {0, 100, 0}, {0, 0, -99}},
        {{{'x', 90}}, {0, 0, 100}, {0, 99, 0}},
        {{{'x', 0}, {'y', 0}, {'z', 0}}, {-5, 7, -9}, {-5, 7, -9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, transformed(c.rotations, c.in)) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(Transform, RotatesAboutXThenYThenZThenTranslates) {
    Transform t;
    t.rotateX(10);
    t.rotateY(20);
    t.rotateZ(30);
    t.translate(100, 200, 300);
    const Point3 in[2] = {{-20, 5, 0}, {20, -5, 0}};
    Point3 out[2];
    t.apply(in, out, 2);
    // Truncation comes once, after the translation: y is about -5.28 + 200 = 194.72, cut to 194.
    // Cutting the rotated value first would give -5 + 200 = 195.
    EXPECT_EQ(Point3(81, 194, 306), out[0]);
    EXPECT_EQ(Point3(118, 205, 293), out[1]);

    // In place: every coordinate of a point is read before any is written.
    Point3 same[2] = {in[0], in[1]};
    t.apply(same, same, 2);
    EXPECT_EQ(out[0], same[0]);
    EXPECT_EQ(out[1], same[1]);
}

// The one-call forms give every entry the rotations one at a time give, bit for bit.
TEST(Transform, SetRotationMatchesTheThreeRotations) {
    // Quarter turns and their neighbours, negative angles and more than a full turn; -77.9 has a
    // fraction to drop, leaving -77.
    const double angles[] = {0, 1, -1, 45, 89, 90, 91, 179, 180, -180, 270, 359, -359, 361, 1000, -77.9};
    for (const double x : angles) {
        for (const double y : angles) {
            for (const double z : angles) {
                Transform stepwise;
                stepwise.m[1][3] = 5;  // setRotation starts afresh
                stepwise.setIdentity();
                stepwise.rotateX(x);
                stepwise.rotateY(y);
                stepwise.rotateZ(z);
                Transform combined;
                combined.m[1][3] = 5;
                combined.setRotation(x, y, z);
                // A fraction is dropped either way, so the whole-degree form matches to the last bit.
                Transform whole;
                whole.m[1][3] = 5;
                whole.setRotation(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                  static_cast<std::int32_t>(z));
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 4; ++c) {
                        // This comparison is by value, so zeros of either sign match; the one
                        // below also tells their signs apart.
                        ASSERT_EQ(stepwise.m[r][c], combined.m[r][c])
                            << x << " " << y << " " << z << " at " << r << "," << c;
                        ASSERT_EQ(bitsOf(combined.m[r][c]), bitsOf(whole.m[r][c]))
                            << x << " " << y << " " << z << " at " << r << "," << c;
                    }
                }
            }
        }
    }
}

TEST(Transform, RotationsMoveTheTranslationColumnToo) {
    Transform t;
    t.translate(100, 0, 0);
    // A rotation acts on what the transform already holds, so the earlier shift of 100 along x
    // swings round to y, just short of 100. Translating after rotating would leave it on x.
    t.rotateZ(90);
    const Point3 origin;
    Point3 out;
    t.apply(&origin, &out, 1);
    EXPECT_EQ(Point3(0, 99, 0), out);
}

TEST(Transform, TranslationPassesThroughSinglePrecision) {
    Transform t;
    // 16777217 is 2^24 + 1, one bit more than a float's significand holds, so it rounds to
    // 16777216. The other two values are exact in a float.
    t.translate(16777217.0f, -3.0f, 0.5f);
    EXPECT_EQ(16777216.0, t.m[0][3]);
    EXPECT_EQ(-3.0, t.m[1][3]);
    EXPECT_EQ(0.5, t.m[2][3]);
}

TEST(Transform, NonPositiveCountWritesNothing) {
    const Transform t;
    const Point3 in(1, 2, 3);
    Point3 out(7, 8, 9);
    t.apply(&in, &out, 0);
    t.apply(&in, &out, -4);
    EXPECT_EQ(Point3(7, 8, 9), out);
}

TEST(Transform, ResultsBeyondTheIntRangeSaturate) {
    Transform t;
    t.translate(3e9f, -3e9f, 0);
    // x and y land near 5.1e9 and -5.1e9 and must stop at the limits. z gets no shift, so
    // INT32_MIN itself has to pass through unchanged.
    const Point3 in(INT32_MAX, INT32_MIN, INT32_MIN);
    Point3 out;
    t.apply(&in, &out, 1);
    EXPECT_EQ(Point3(INT32_MAX, INT32_MIN, INT32_MIN), out);
}

// The corners of a rectangle on axes `first` and `second`, as axisRectangleOf reads them.
std::array<Point3, 4> rectangleCorners(int first, int second, const std::int32_t (&values)[4]) {
    // values[0] and values[1] are the ends along `first`, values[2] and values[3] those along
    // `second`. The corners run round the outline, the first edge along `first`, and the third
    // axis stays 0. The two axes must differ, or the second would overwrite the first.
    std::array<Point3, 4> corners;
    const std::int32_t onFirst[4] = {values[0], values[1], values[1], values[0]};
    const std::int32_t onSecond[4] = {values[2], values[2], values[3], values[3]};
    for (int i = 0; i < 4; ++i) {
        std::int32_t c[3] = {0, 0, 0};
        c[first] = onFirst[i];
        c[second] = onSecond[i];
        corners[static_cast<std::size_t>(i)] = Point3(c[0], c[1], c[2]);
    }
    return corners;
}

TEST(Transform, RecognisesRectanglesOnTwoAxes) {
    // The first edge decides which axis is `first`: in the third case it runs along z from 3 to 9,
    // giving 2, then 1 for y. Four equal corners still count as a rectangle, on axes 0 and 1.
    const struct {
        Point3 corners[4];
        int first, second;  // -1: no rectangle
    } cases[] = {
        {{{-20, 5, 0}, {20, 5, 0}, {20, -5, 0}, {-20, -5, 0}}, 0, 1},  // a body
        {{{-32, 0, 0}, {32, 0, 0}, {32, 0, 36}, {-32, 0, 36}}, 0, 2},  // a wing
        {{{0, 7, 3}, {0, 7, 9}, {0, -1, 9}, {0, -1, 3}}, 2, 1},
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 1},
        {{{-20, 5, 1}, {20, 5, 0}, {20, -5, 0}, {-20, -5, 0}}, -1, -1},  // off the plane
        {{{-20, 5, 0}, {20, 6, 0}, {20, -5, 0}, {-20, -5, 0}}, -1, -1},  // not square to the axes
        {{{-20, 5, 0}, {20, -5, 0}, {0, 0, 0}, {0, 0, 0}}, -1, -1},
    };
    for (const auto& c : cases) {
        const std::optional<AxisRectangle> r = axisRectangleOf(c.corners);
        ASSERT_EQ(c.first >= 0, r.has_value()) << c.corners[1].x << "," << c.corners[1].y;
        if (r) {
            EXPECT_EQ(c.first, r->first);
            EXPECT_EQ(c.second, r->second);
        }
    }
}

// The rectangle's shortcut gives exactly what apply gives its corners, for rectangles on every
// pair of axes, from small to the whole int range, under rotations, translations beyond the int
// range and entries that are not numbers.
TEST(Transform, RectanglesPoseAsApplyPosesTheirCorners) {
    std::mt19937_64 random(20261225);
    // Picks a bit length from 0 to 32 first, so small and huge values are about equally likely.
    // With 32 bits the value can reach 4294967295, and the clamp then turns it into an int limit,
    // so both limits turn up often.
    const auto anyInt = [&random] {
        const int bits = static_cast<int>(random() % 33);
        const auto v = static_cast<std::int64_t>(random() % (std::uint64_t{1} << bits));
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(random() % 2 == 0 ? v : -v, INT32_MIN, INT32_MAX));
    };
    const int axes[6][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}};
    for (int i = 0; i < 300000; ++i) {
        Transform t;
        // The remainder keeps its sign, so angles run from -1999 to 1999 degrees, several turns
        // either way.
        t.setRotation(anyInt() % 2000, anyInt() % 2000, anyInt() % 2000);
        t.translate(static_cast<float>(anyInt()) * (i % 3 == 0 ? 2.0f : 1.0f), static_cast<float>(anyInt()),
                    static_cast<float>(anyInt()));
        if (i % 1000 == 0) {
            const double notFinite[3] = {std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity()};
            // The three divisors walk through every entry and every special value, 36 combinations
            // in 36000 cases. Case 17000 puts infinity at row 2, column 1.
            t.m[i / 1000 % 3][i / 3000 % 4] = notFinite[i / 12000 % 3];
        }
        const std::int32_t values[4] = {anyInt(), anyInt(), anyInt(), i % 5 == 0 ? 0 : anyInt()};
        const int* pair = axes[i % 6];
        const std::array<Point3, 4> corners = rectangleCorners(pair[0], pair[1], values);
        const std::optional<AxisRectangle> rectangle = axisRectangleOf(corners.data());
        // The axes found are not compared with the pair, since a side of zero length can fit more
        // than one pair.
        ASSERT_TRUE(rectangle.has_value());
        Point3 expected[4], posed[4];
        t.apply(corners.data(), expected, 4);
        t.applyToRectangle(*rectangle, posed);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(expected[k], posed[k]) << "case " << i << " corner " << k;
        }
    }
}

TEST(Projection, PullsTowardTheCentreWithDepth) {
    // The quotient is truncated before the centre is added back: for (0, 0, 1), x is -320 * 300 /
    // 301 = -318.9, cut to -318, plus 320 gives 2. y is also flipped, so 0 at depth 0 lands on
    // 480.
    const struct {
        Point3 in, out;
    } cases[] = {
        {{320, 240, 0}, {320, 240, 0}},
        {{320, 240, -299}, {320, 240, -299}},
        {{320, 240, 100000}, {320, 240, 100000}},
        {{0, 0, 0}, {0, 480, 0}},
        {{640, 480, 300}, {480, 120, 300}},
        {{0, 0, 1}, {2, 479, 1}},
        {{1000, -1000, -299}, {204320, 372240, -299}},
        // Products that overflow 32 bits are carried wider and saturate.
        {{INT32_MAX, INT32_MIN, -299}, {INT32_MAX, INT32_MAX, -299}},
    };
    for (const auto& c : cases) {
        Point3 p = c.in;
        projectPoint(p);
        EXPECT_EQ(c.out, p) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

// The projection as written: two 64-bit divisions a point.
Point3 projectedByDivision(Point3 p) {
    // Widened before adding, as z + 300 would overflow an int near INT32_MAX. z must not be -300,
    // where the divisor is 0.
    const std::int64_t d = std::int64_t{p.z} + 300;
    return {saturateToInt((std::int64_t{p.x} - 320) * 300 / d + 320),
            saturateToInt((240 - std::int64_t{p.y}) * 300 / d + 240), p.z};
}

// Every point of a block around the screen at the depths the insects fly, where many quotients are
// exact, and then points drawn from the whole int range on a logarithmic scale.
TEST(Projection, AgreesWithDividingEveryCoordinate) {
    for (std::int32_t z = nearestProjectableDepth + 1; z <= 2500; z += 7) {
        for (std::int32_t x = -3000; x <= 3640; ++x) {
            // Tying y to x makes the two numerators differ by 80 * 300, so one loop tries two
            // different divisions per point.
            Point3 p(x, 480 - x, z);
            const Point3 expected = projectedByDivision(p);
            projectPoint(p);
            ASSERT_EQ(expected, p) << x << "," << 480 - x << "," << z;
        }
    }
    // Around the bounds of the 32-bit way.
    constexpr std::int32_t reach = 1 << 22;
    // The offset is the distance from the screen centre; 2^22 * 300 = 1258291200 still fits a
    // signed 32-bit int.
    for (const std::int32_t offset : {-reach - 1, -reach, -reach + 1, reach - 1, reach, reach + 1}) {
        // Depth -299 gives the divisor 1. INT32_MAX - 300 gives the largest divisor that fits an
        // int, and one deeper no longer does.
        for (const std::int32_t z : {-299, 0, INT32_MAX - 301, INT32_MAX - 300, INT32_MAX - 299, INT32_MAX}) {
            // Puts x alone, y alone, then both at the bound, so a point whose coordinates fall on
            // different sides of it is covered.
            for (Point3 p : {Point3(320 + offset, 5, z), Point3(5, 240 - offset, z),
                             Point3(320 + offset, 240 - offset, z)}) {
                const Point3 expected = projectedByDivision(p);
                const Point3 in = p;
                projectPoint(p);
                ASSERT_EQ(expected, p) << in.x << "," << in.y << "," << in.z;
            }
        }
    }
    std::mt19937_64 random(20261225);
    // Magnitudes stay below 2^31, and `lo` cuts off the negative side. For depths, this piles many
    // points onto the nearest projectable one, where the divisor is smallest.
    const auto anywhere = [&random](std::int64_t lo) {
        const int bits = static_cast<int>(random() % 32);
        const auto v = static_cast<std::int64_t>(random() % (std::uint64_t{1} << bits));
        return static_cast<std::int32_t>(std::max<std::int64_t>(lo, random() % 2 == 0 ? v : -v));
    };
    for (int i = 0; i < 4000000; ++i) {
        Point3 p(anywhere(INT32_MIN), anywhere(INT32_MIN), anywhere(nearestProjectableDepth + 1));
        const Point3 expected = projectedByDivision(p);
        const Point3 in = p;
        projectPoint(p);
        ASSERT_EQ(expected, p) << in.x << "," << in.y << "," << in.z;
    }
}

TEST(Projection, PointsAtOrBehindTheEyePlaneAreLeftAlone) {
    // At -300 the divisor would be 0 and beyond it negative, which would mirror the point through
    // the centre. x and y must therefore stay as they were.
    for (const std::int32_t z : {-300, -301, -2000, INT32_MIN}) {
        Point3 p(5, 6, z);
        projectPoint(p);
        EXPECT_EQ(Point3(5, 6, z), p);
    }
}

}  // namespace
