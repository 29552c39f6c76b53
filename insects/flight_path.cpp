/*
 * Turns random draws into the curve an insect flies. chooseWaypoints strings together an
 * off-screen entry, up to seven attractors and an off-screen exit; buildSegment then samples a
 * spline between two waypoints, bent by two wander points. The randomness comes from the
 * RandomSource passed in, so adding, dropping or swapping a draw changes what the later draws
 * decide.
 */
#include "insects/flight_path.h"

#include "insects/random.h"

namespace {

enum Side { leftSide = 0, aboveSide = 1, rightSide = 2 };

// Margins of half the 640 by 480 range that offScreenPoint draws from: 640 + 320 = 960 and 480 +
// 240 = 720. A larger y is higher.
constexpr std::int32_t leftOfPicture = -320;
constexpr std::int32_t abovePicture = 720;
constexpr std::int32_t rightOfPicture = 960;
constexpr int maxAttractorsVisited = 7;

}  // namespace

std::int32_t FlightPath::totalSamples() const {
    std::int32_t total = 0;
    for (const auto& segment : segments) total += segment->size();
    return total;
}

PathSegment& FlightPath::append() {
    segments.push_back(std::make_unique<PathSegment>());
    return *segments.back();
}

void FlightPath::clear() {
    // A vector does not promise the order in which it destroys its elements, so the loop frees
    // them front to back first.
    for (auto& segment : segments) segment.reset();
    segments.clear();
}

Point3 offScreenPoint(RandomSource& random) {
    const int side = random.nextRandom() % 3;
    const std::int32_t z = random.nextRandom() % 100;
    switch (side) {
        case leftSide:
            return Point3(leftOfPicture, random.nextRandom() % 480, z);
        case aboveSide:
            return Point3(random.nextRandom() % 640, abovePicture, z);
        default:
            return Point3(rightOfPicture, random.nextRandom() % 480, z);
    }
}

Point3 wanderPoint(RandomSource& random) {
    // Separate statements fix the draw order; inside the Point3 call the compiler could evaluate
    // the arguments in another order.
    const std::int32_t z = random.nextRandom() % 1500 + 50;
    const std::int32_t y = random.nextRandom() % 720;
    const std::int32_t x = random.nextRandom() % 960;
    return Point3(x, y, z);
}

std::vector<Point3> chooseWaypoints(const std::vector<Point3>& attractors, RandomSource& random) {
    std::vector<Point3> waypoints;
    waypoints.push_back(offScreenPoint(random));
    // Drawn before the empty check, so an empty list still uses up this draw.
    const int n = random.nextRandom() % (maxAttractorsVisited + 1);
    // With no attractors to pick from there is nothing to visit; r % 0 would be undefined.
    if (!attractors.empty()) {
        const int count = static_cast<int>(attractors.size());
        for (int i = 0; i < n; ++i) {
            waypoints.push_back(attractors[static_cast<std::size_t>(random.nextRandom() % count)]);
        }
    }
    waypoints.push_back(offScreenPoint(random));
    return waypoints;
}

Point3 splineSample(const Point3 control[4], double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    // The four weights add up to 6, hence the 1/6 below: at t = 0 they are 1, 4, 1 and 0.
    const double w0 = (1 - t) * (1 - t) * (1 - t);
    const double w1 = (3 * t3 - 6 * t2) + 4;
    const double w2 = (3 * (t + t2) - 3 * t3) + 1;
    const double w3 = t3;
    const Point3& c0 = control[0];
    const Point3& c1 = control[1];
    const Point3& c2 = control[2];
    const Point3& c3 = control[3];
    const double x = (((c0.x * w0 + c1.x * w1) + c2.x * w2) + c3.x * w3) * (1.0 / 6);
    const double y = (((c0.y * w0 + c1.y * w1) + c2.y * w2) + c3.y * w3) * (1.0 / 6);
    const double z = (((c0.z * w0 + c1.z * w1) + c2.z * w2) + c3.z * w3) * (1.0 / 6);
    return Point3(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z));
}

void buildSegment(const Point3& p, const Point3& q, PathSegment& segment, RandomSource& random) {
    const Point3 r1 = wanderPoint(random);
    const Point3 r2 = wanderPoint(random);
    // Tripled end points make the curve start exactly at p and end (unsampled) exactly at q.
    const Point3 control[8] = {p, p, p, r1, r2, q, q, q};
    // Span j blends control[j] to control[j + 3], so five spans need exactly eight points. At 10
    // to 29 samples a span, a segment holds 50 to 145.
    for (int j = 0; j < splineSpans; ++j) {
        const int m = random.nextRandom() % 20 + 10;
        for (int k = 0; k < m; ++k) {
            // t stays below 1: for m = 10 it ends at 0.9, and the next span's t = 0 supplies the
            // joint.
            const double t = static_cast<double>(k) / m;
            segment.samples.push_back(splineSample(&control[j], t));
        }
    }
}
