/*
 * Checks the steps that build a path: points made from random draws, the choice of waypoints, the
 * spline evaluation and the sampling of one segment. Scripted draws let the expected points be
 * worked out by hand, and a pending() of 0 afterwards also pins how many draws were taken. The
 * seeded tests check properties that hold whatever is drawn.
 */
#include "insects/flight_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "insects/random.h"
#include "insects/tests/scripted_draws.h"

namespace {

constexpr int seq = fromSequence;

TEST(OffScreenPoint, SideThenDepthThenTheFreeCoordinate) {
    struct Case {
        int side, z, third;
        Point3 expected;
    };
    // The first draw modulo 3 picks the side and the second modulo 100 the depth. The third gives
    // y modulo 480 on the two x sides, but x modulo 640 where y is 720: 32767 picks side 1, depth
    // 67 and column 127.
    const Case cases[] = {
        {0, 0, 0, Point3(-320, 0, 0)},      {3, 99, 479, Point3(-320, 479, 99)},
        {1, 100, 639, Point3(639, 720, 0)}, {32767, 32767, 32767, Point3(32767 % 640, 720, 67)},
        {2, 5, 480, Point3(960, 0, 5)},     {32765, 199, 32767, Point3(960, 32767 % 480, 99)},
    };
    for (const Case& c : cases) {
        ScriptedDraws random({c.side, c.z, c.third});
        EXPECT_EQ(offScreenPoint(random), c.expected) << "side draw " << c.side;
        EXPECT_EQ(random.pending(), 0);
    }
}

TEST(WanderPoint, DrawsDepthThenHeightThenColumn) {
    // Each draw is large enough for its reduction to show: 1549 becomes z 99, 721 becomes y 1 and
    // 962 becomes x 2.
    ScriptedDraws random({1549, 721, 962});
    EXPECT_EQ(wanderPoint(random), Point3(2, 1, 99));
}

TEST(ChooseWaypoints, VisitsZeroToSevenAttractorsWithRepeats) {
    const std::vector<Point3> attractors = {Point3(10, 0, 50), Point3(20, 0, 60), Point3(30, 0, 70)};
    {
        // Three draws make the entry, the fourth modulo 8 the number of attractors, so 8 means
        // none, and the last three the exit.
        ScriptedDraws random({0, 1, 2, 8, 1, 2, 3});
        const std::vector<Point3> w = chooseWaypoints(attractors, random);
        EXPECT_EQ(w, (std::vector<Point3>{Point3(-320, 2, 1), Point3(3, 720, 2)}));
        EXPECT_EQ(random.pending(), 0);
    }
    {
        // n = 7, the same attractor twice in a row, then the exit on the entry's side.
        ScriptedDraws random({2, 0, 0, 7, 1, 4, 2, 0, 3, 5, 6, 2, 9, 9});
        // Attractor draws count modulo the three attractors: 1 and 4 both give index 1, and the
        // seventh, 6, gives index 0.
        const std::vector<Point3> w = chooseWaypoints(attractors, random);
        ASSERT_EQ(w.size(), 9u);
        EXPECT_EQ(w.front(), Point3(960, 0, 0));
        EXPECT_EQ(w[1], attractors[1]);
        EXPECT_EQ(w[2], attractors[1]);
        EXPECT_EQ(w[3], attractors[2]);
        EXPECT_EQ(w[7], attractors[0]);
        EXPECT_EQ(w.back(), Point3(960, 9, 9));
        EXPECT_EQ(random.pending(), 0);
    }
}

TEST(ChooseWaypoints, EmptyAttractorArrayGoesStraightFromEntryToExit) {
    // The count draw 7 is still taken, but no attractor draws follow it; the remaining three make
    // the exit.
    ScriptedDraws random({0, 0, 0, 7, 1, 1, 1});
    EXPECT_EQ(chooseWaypoints({}, random).size(), 2u);
    EXPECT_EQ(random.pending(), 0);
}

TEST(SplineSample, StartsExactlyOnTrebledPoint) {
    for (const Point3& p :
         {Point3(-320, 479, 99), Point3(960, 0, 0), Point3(-1, -7, 1549), Point3(639, 720, 3)}) {
        const Point3 control[4] = {p, p, p, Point3(959, 719, 1549)};
        // The weights 1/6, 4/6 and 1/6 add up to the point itself, but a sum rounded slightly
        // toward zero would be truncated to a neighbouring value.
        EXPECT_EQ(splineSample(control, 0.0), p);
    }
}

TEST(SplineSample, TruncatesTowardZero) {
    // At t = 0 the value is (C0 + 4 C1 + C2) / 6: -1918 / 6 = -319.67 and 599 / 6 = 99.83.
    const Point3 control[4] = {Point3(-320, 100, 0), Point3(-320, 100, 0), Point3(-318, 99, 0),
                               Point3(0, 0, 0)};
    EXPECT_EQ(splineSample(control, 0.0), Point3(-319, 99, 0));
}

TEST(SplineSample, MidSpanValues) {
    // t = 0.5: weights 1/8, 23/8, 23/8, 1/8 of a sixth.
    const Point3 control[4] = {Point3(0, 0, 0), Point3(48, -48, 6), Point3(96, -96, 6), Point3(144, -144, 6)};
    // x is (23 * 48 + 23 * 96 + 144) / 48 = 72; z is 282 / 48 = 5.875 and truncates to 5.
    EXPECT_EQ(splineSample(control, 0.5), Point3(72, -72, 5));
}

TEST(BuildSegment, FiveSpansOfTheirDrawnCounts) {
    struct Case {
        int spans[5];
        int samples;
    };
    // A span has 10 samples plus its draw modulo 20: the last case gives 10 + 29 + 15 + 20 + 17 =
    // 91.
    const Case cases[] = {{{0, 0, 0, 0, 0}, 50}, {{19, 19, 19, 19, 19}, 145}, {{0, 19, 25, 10, 32767}, 91}};
    for (const Case& c : cases) {
        ScriptedDraws random(
            {seq, seq, seq, seq, seq, seq, c.spans[0], c.spans[1], c.spans[2], c.spans[3], c.spans[4]});
        PathSegment segment;
        buildSegment(Point3(-320, 10, 20), Point3(960, 30, 40), segment, random);
        EXPECT_EQ(segment.size(), c.samples);
        EXPECT_EQ(random.pending(), 0);
    }
}

TEST(BuildSegment, RunsFromItsStartToWithinOneUnitOfItsEnd) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Random random(seed);
        const Point3 p = offScreenPoint(random);
        const Point3 q = seed % 5 == 0 ? p : offScreenPoint(random);
        PathSegment segment;
        buildSegment(p, q, segment, random);
        ASSERT_GE(segment.size(), 50);
        ASSERT_LE(segment.size(), 145);
        EXPECT_EQ(segment[0], p) << "seed " << seed;
        const Point3& last = segment[segment.size() - 1];
        EXPECT_LE(std::abs(last.x - q.x), 1) << "seed " << seed;
        EXPECT_LE(std::abs(last.y - q.y), 1) << "seed " << seed;
        EXPECT_LE(std::abs(last.z - q.z), 1) << "seed " << seed;
    }
}

TEST(BuildSegment, SameStartAndEndStillWanders) {
    Random random(7);
    const Point3 p(100, 0, 500);
    PathSegment segment;
    buildSegment(p, p, segment, random);
    EXPECT_EQ(segment[0], p);
    int farthest = 0;
    for (const Point3& s : segment.samples) {
        farthest = std::max(farthest, std::abs(s.z - p.z) + std::abs(s.x - p.x));
    }
    EXPECT_GT(farthest, 50);
}

}  // namespace
