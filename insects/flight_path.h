#pragma once
// An insect's pre-sampled flight: one segment per pair of waypoints, one sample per flying frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "insects/random.h"
#include "render/geometry.h"

class PathSegment {
public:
    std::int32_t size() const { return static_cast<std::int32_t>(samples.size()); }
    const Point3& operator[](std::int32_t i) const { return samples[static_cast<std::size_t>(i)]; }

    std::vector<Point3> samples;
};

class FlightPath {
public:
    FlightPath() = default;
    FlightPath(const FlightPath&) = delete;
    FlightPath& operator=(const FlightPath&) = delete;

    std::int32_t size() const { return static_cast<std::int32_t>(segments.size()); }
    bool empty() const { return segments.empty(); }
    const PathSegment& operator[](std::int32_t i) const { return *segments[static_cast<std::size_t>(i)]; }
    std::int32_t totalSamples() const;

    // Appends a new empty segment and returns it.
    PathSegment& append();
    // Deletes the segments in flight order and leaves the path empty.
    void clear();

    std::vector<std::unique_ptr<PathSegment>> segments;
};

// A segment has five spans of r % 20 + 10 samples each.
constexpr int splineSpans = 5;

// A point just outside the picture, left of it, above it or right of it (three draws: side, z, the
// remaining coordinate).
Point3 offScreenPoint(RandomSource& random);

// A point that bends a segment away from the straight line (three draws: z, y, x).
Point3 wanderPoint(RandomSource& random);

// Entry point, 0..7 copies of attractors (repeats allowed), exit point. An empty attractor array
// contributes no copies.
std::vector<Point3> chooseWaypoints(const std::vector<Point3>& attractors, RandomSource& random);

// The sample of the uniform cubic B-spline over control[0..3] at parameter t.
Point3 splineSample(const Point3 control[4], double t);

// Fills `segment` with the sampled curve from p to q (two wander points, then one count per span).
void buildSegment(const Point3& p, const Point3& q, PathSegment& segment, RandomSource& random);
