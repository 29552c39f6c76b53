/*
 * Turns a pair of wing outlines, each given as a radius for every angle around a root on the line
 * y = 0, into a canvas. radiusAt supplies the outline to everything else: extend samples it to
 * find the box both wings fill, and locate uses it to accept or reject a point and to measure
 * where in the wing it lies. paintWing needs the box first, since its scales come from it, and
 * then maps each sample from canvas to wing space, where y grows upwards, before asking the design
 * for a colour.
 */
#include <algorithm>
#include <cmath>

#include "tools/make_pictures/art_math.h"
#include "tools/make_pictures/insect_art.h"

namespace art {

namespace {

constexpr double degree = pi / 180;
constexpr int subsamples = 4;  // per axis: 16 samples a pixel decide its coverage and colour

// The x limits start inside out so that the first sample replaces them; y0 stays 0 because the
// roots lie there.
struct Box {
    double x0 = 1e9, y0 = 0, x1 = -1e9, y1 = -1e9;
};

void extend(Box& box, const WingPart& part) {
    for (double a = part.firstDegrees(); a <= part.lastDegrees(); a += 0.25) {
        const double r = part.radiusAt(a);
        const double x = part.rootX + r * cos(a * degree);
        const double y = r * sin(a * degree);
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
    }
    // The root needs its own step: a wing spanning 30 to 80 degrees has all its outline to the
    // right of it.
    box.x0 = std::min(box.x0, part.rootX);
    box.x1 = std::max(box.x1, part.rootX);
}

// Leaves p untouched when it returns false, so paintWing can try the next wing with the same
// object.
bool locate(const WingPart& part, double x, double y, WingPoint& p) {
    const double dx = x - part.rootX;
    const double dist = std::sqrt(dx * dx + y * y);
    const double a = atan2(y, dx) / degree;
    if (y < 0 || a < part.firstDegrees() || a > part.lastDegrees()) return false;
    const double radius = part.radiusAt(a);
    if (dist > radius) return false;
    p.x = x;
    p.y = y;
    p.degrees = a;
    p.span = part.lastDegrees() - part.firstDegrees();
    p.t = (a - part.firstDegrees()) / (part.lastDegrees() - part.firstDegrees());
    p.dist = dist;
    p.radius = radius;
    p.rel = radius > 0 ? dist / radius : 1;
    p.outer = radius - dist;
    p.tail = std::max(0.0, dist - part.radiusAt(a, false));
    // Distance to the straight edge at the first angle: a point 10 from the root and 30 degrees
    // past that edge is 10 * sin 30 = 5 away.
    p.front = dist * sin((a - part.firstDegrees()) * degree);
    const double back = dist * sin((part.lastDegrees() - a) * degree);
    p.edge = std::min({p.outer, p.front, back});
    return true;
}

}  // namespace

double WingPart::radiusAt(double degrees, bool withTails) const {
    // A negative radius makes locate reject every point, since no distance is below 0.
    if (keys.empty() || degrees < firstDegrees() || degrees > lastDegrees()) return -1;
    std::size_t i = 0;
    while (i + 2 < keys.size() && degrees > keys[i + 1][0]) ++i;
    // Catmull-Rom through the keys, with the end keys repeated.
    const auto& k1 = keys[i];
    const auto& k2 = keys[std::min(i + 1, keys.size() - 1)];
    const auto& k0 = keys[i == 0 ? 0 : i - 1];
    const auto& k3 = keys[std::min(i + 2, keys.size() - 1)];
    const double span = k2[0] - k1[0];
    const double u = span > 0 ? (degrees - k1[0]) / span : 0;
    // Slopes are scaled by the span because u runs from 0 to 1. Keys (0, 10), (30, 20), (60, 20)
    // at 15 degrees give u = 0.5, m1 = 10, m2 = 5 and a radius of 15.625. The fallback divisor 1
    // avoids dividing by zero when angles coincide, as with a single key.
    const double m1 = (k2[1] - k0[1]) / (k2[0] - k0[0] > 0 ? k2[0] - k0[0] : 1) * span;
    const double m2 = (k3[1] - k1[1]) / (k3[0] - k1[0] > 0 ? k3[0] - k1[0] : 1) * span;
    const double u2 = u * u;
    const double u3 = u2 * u;
    double r =
        (2 * u3 - 3 * u2 + 1) * k1[1] + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * k2[1] + (u3 - u2) * m2;
    if (scallops > 0) {
        const double t = (degrees - firstDegrees()) / (lastDegrees() - firstDegrees());
        // Squaring the wave narrows the notches. With 4 scallops of depth 0.1, the radius is full
        // at t = 0 and 0.9 of itself at t = 1/8.
        const double wave = 0.5 - 0.5 * cos(2 * pi * scallops * t);
        r *= 1 - scallopDepth * wave * wave;
    }
    for (const Tail& tail : withTails ? tails : std::vector<Tail>{}) {
        const double d = (degrees - tail.degrees) / tail.halfWidthDegrees;
        if (d > -1 && d < 1) {
            const double bump = 1 - d * d;
            r += tail.length * std::sqrt(bump);
        }
    }
    return r;
}

Canvas paintWing(const WingDesign& design, int width, int height) {
    Box box;
    extend(box, design.fore);
    extend(box, design.hind);
    // A little beyond the outline's extremes on every side, so that they fall inside pixels.
    const double margin = 0.3;
    // Wing units per pixel. The height loses one margin only, as y = 0 sits exactly on the
    // canvas's bottom edge.
    const double sx = (box.x1 - box.x0) / (width - 2 * margin);
    const double sy = (box.y1 - box.y0) / (height - margin);

    // A fine dark line around each wing keeps the fore wing's edge visible over the hind wing.
    const double outline = 0.9 * std::max(sx, sy);
    auto outlined = [outline](const WingPoint& p, Rgb c) {
        return p.edge < outline ? mix(c, c * 0.35, 0.65) : c;
    };

    return paintSubsampled(width, height, subsamples, [&](double fx, double fy, Rgb& colour) {
        const double x = box.x0 + (fx - margin) * sx;
        const double y = (height - fy) * sy;
        WingPoint p;
        // The fore wing lies over the hind wing, as on a butterfly seen from above.
        if (locate(design.fore, x, y, p)) {
            colour = outlined(p, design.paintFore(p));
            return true;
        }
        if (locate(design.hind, x, y, p)) {
            colour = outlined(p, design.paintHind(p));
            return true;
        }
        return false;
    });
}

}  // namespace art
