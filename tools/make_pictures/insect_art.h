#pragma once
// Wing and body pictures: shapes as fans around a root on the body line, painted per kind.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tools/make_pictures/canvas.h"

namespace art {

// Outline of one wing (fore or hind) as a radius for each direction from its root, which sits on
// the body line (y = 0). Directions are degrees: 0 toward the head (+x), 90 straight out (+y),
// 180 toward the tail. Between the keys the radius follows a smooth curve; outside them the wing
// has no area, so its first and last keys are the two straight edges that meet at the root.
struct WingPart {
    double rootX = 0;
    std::vector<std::array<double, 2>> keys;  // {degrees, radius}, degrees increasing
    double scallopDepth = 0;                  // fraction of the radius lost between scallops
    int scallops = 0;
    struct Tail {
        double degrees;
        double length;
        double halfWidthDegrees;
    };
    std::vector<Tail> tails;

    double firstDegrees() const { return keys.front()[0]; }
    double lastDegrees() const { return keys.back()[0]; }
    // Negative outside the keys; `withTails` false gives the outline the tails grow from.
    double radiusAt(double degrees, bool withTails = true) const;
};

// Where a sample of the wing lies, in the terms its pattern is painted in.
struct WingPoint {
    double x;        // design units, +x toward the head
    double y;        // design units, +y away from the body
    double degrees;  // direction from the root
    double span;     // degrees between the fan's front and back edges
    double t;        // 0 at the front edge of the fan, 1 at its back edge
    double dist;     // from the root
    double radius;   // of the outline in this direction
    double rel;      // dist / radius: 0 at the root, 1 on the outer margin
    double edge;     // distance to the nearest part of the outline
    double outer;    // distance to the outer margin alone
    double front;    // distance to the front straight edge (the costa of a fore wing)
    double tail;     // how far into a tail, in design units; 0 outside the tails
};

using WingPainter = std::function<Rgb(const WingPoint&)>;

struct WingDesign {
    std::string kind;
    WingPart fore;
    WingPart hind;
    WingPainter paintFore;
    WingPainter paintHind;
};

// The design of wing picture `number` (one of the 37 of the table).
WingDesign wingDesign(int number);

// Paints `design` to fill a width x height picture; the root line is the bottom row.
Canvas paintWing(const WingDesign& design, int width, int height);

// Paints body picture `number` (one of the 10 of the table), head toward +x.
Canvas paintBody(int number, int width, int height);

}  // namespace art
