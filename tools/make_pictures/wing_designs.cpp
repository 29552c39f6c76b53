// The 37 wings. Each is one side of an insect: the fore wing toward the head (+x), the hind wing
// behind it, both rooted on the body line. Patterns are painted in the fan's own terms: t runs
// from the front edge to the back edge, rel from the root to the outer margin.
#include <cmath>
#include <stdexcept>

#include "tools/make_pictures/art_math.h"
#include "tools/make_pictures/insect_art.h"

namespace art {

namespace {

constexpr double degree = pi / 180;

struct Spot {
    double x;
    double y;
};

// The point of `part` at fan position t and fraction rel of the radius there.
Spot at(const WingPart& part, double t, double rel) {
    // t is spread linearly over the fan's angles: in a fan from 42 to 123 degrees, t 0.5 lies at
    // 82.5 degrees.
    const double a = part.firstDegrees() + t * (part.lastDegrees() - part.firstDegrees());
    const double r = part.radiusAt(a) * rel;
    // Angle 0 points along +x to the head and 90 degrees straight out sideways; larger angles lean
    // backward. Only x gets a root offset because the root sits at y 0.
    return {part.rootX + r * cos(a * degree), r * sin(a * degree)};
}

// Measured in wing units rather than in t and rel, which keeps spots and rings round wherever they
// sit in the fan.
double distanceTo(const WingPoint& p, Spot s) {
    const double dx = p.x - s.x;
    const double dy = p.y - s.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Distance to the nearest of `count` veins spread evenly over the fan.
double veinDistance(const WingPoint& p, int count) {
    // The fan is cut into count equal sectors with a vein down the middle of each, so the vein of
    // p's own sector is the nearest. With 7 veins, t 0.3 falls in sector 2, whose vein is at 2.5 /
    // 7 = 0.357.
    const double k = std::floor(p.t * count);
    const double centre = (k + 0.5) / count;
    // p.span is in degrees, so this is the angle to the vein in radians: 0.057 of an 81 degree fan
    // is 4.6 degrees, or 0.081.
    const double offset = std::fabs(p.t - centre) * p.span * degree;
    // The sine turns the angle into the perpendicular distance, which keeps a vein equally wide
    // from root to margin when a caller compares it with a fixed width.
    return p.dist * sin(offset);
}

// Gives the flat colour a fine grain by scaling its brightness around 1. With n at 0.5 the default
// amount gives a factor of 1.035, and 0.03 gives 1.015.
Rgb scaled(const WingPoint& p, Rgb c, double amount = 0.07) {
    const double n = noise(p.x * 70, p.y * 70, 7) - 0.5;
    return c * (1 + amount * n);
}

// The furry base where the wing meets the body.
Rgb furred(const WingPoint& p, Rgb c, Rgb fur, double extent = 0.2) {
    // The edges are given in falling order, so the weight drops from 0.85 at the root to 0 where
    // rel reaches extent. Painters that use fur mostly add it last, so it covers markings near the
    // root.
    return mix(c, fur, 0.85 * smoothstep(extent, 0.0, p.rel));
}

// Concentric rings, innermost first: {radius, colour}; `otherwise` outside the last.
Rgb rings(const WingPoint& p, Spot centre, std::initializer_list<std::pair<double, Rgb>> list,
          Rgb otherwise) {
    const double d = distanceTo(p, centre);
    // The first radius above d wins, so a list must run from small to large; a smaller radius
    // after a larger one would never show. For radii 0.06, 0.1 and 0.14, a distance of 0.12 takes
    // the third colour.
    for (const auto& [radius, colour] : list) {
        if (d < radius) return colour;
    }
    // Passing the current colour as otherwise lets a caller lay the rings over what is already
    // painted.
    return otherwise;
}

// Each key pairs an angle in degrees with the radius there, listed from the front edge backward.
// Scallops and tails are left as WingPart sets them, for the design to add.
WingPart part(double rootX, std::initializer_list<std::array<double, 2>> keys) {
    WingPart w;
    w.rootX = rootX;
    w.keys = keys;
    return w;
}

WingPart roundFore() {
    return part(
        0,
        {{42, 0.96}, {48, 1.0}, {56, 0.95}, {72, 0.83}, {90, 0.73}, {106, 0.66}, {117, 0.55}, {123, 0.38}});
}
// The radius peaks at 1.05 and has lost 0.11 just 8 degrees later, where roundFore loses 0.05 in
// the same step; that sharp fall makes the tip.
WingPart pointedFore() {
    return part(
        0, {{40, 1.0}, {44, 1.05}, {52, 0.94}, {68, 0.78}, {86, 0.67}, {102, 0.6}, {115, 0.5}, {121, 0.35}});
}
WingPart narrowFore() {
    return part(0, {{28, 1.0}, {32, 1.04}, {42, 0.88}, {58, 0.66}, {74, 0.52}, {88, 0.42}, {96, 0.3}});
}
WingPart roundHind() {
    return part(-0.1, {{62, 0.42}, {80, 0.6}, {100, 0.7}, {125, 0.7}, {148, 0.62}, {165, 0.5}, {176, 0.3}});
}
WingPart smallHind() {
    return part(-0.04, {{78, 0.34}, {100, 0.46}, {125, 0.5}, {150, 0.44}, {168, 0.32}, {176, 0.2}});
}
// A scalloped hind wing with one tail at the given angle. Some callers then adjust that tail as
// tails[0], so the entry has to be there when this returns.
WingPart tailedHind(double tailDegrees, double tailLength) {
    WingPart w =
        part(-0.1, {{62, 0.42}, {80, 0.58}, {100, 0.66}, {124, 0.66}, {146, 0.58}, {165, 0.44}, {176, 0.26}});
    w.scallops = 6;
    w.scallopDepth = 0.12;
    w.tails.push_back({tailDegrees, tailLength, 5});
    return w;
}

const Rgb black = rgb(24, 20, 18);
const Rgb white = rgb(246, 244, 236);
const Rgb cream = rgb(240, 230, 190);
const Rgb bodyFur = rgb(60, 50, 42);

// The pattern the other designs follow: name, fore outline, hind outline, then two empty painters
// that are filled in below. A painter starts from a ground colour and overwrites it step by step,
// so where markings overlap the later one wins and the order of the tests matters.
WingDesign redAdmiral() {
    WingDesign d{"red admiral", roundFore(), roundHind(), {}, {}};
    d.fore.scallops = 7;
    d.fore.scallopDepth = 0.05;
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.1;
    // Copied after the scallops are set, so that spots are placed against the final outline. The
    // painters hold it by value because they outlive this function.
    const WingPart f = d.fore;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(30, 26, 28);
        // The red band crosses the fore wing from the costa to the tornus.
        const double band = p.rel - (0.55 + 0.15 * p.t);
        if (band > -0.13 && band < 0.05 && p.t > 0.05 && p.t < 0.9) c = rgb(214, 52, 30);
        for (auto s : {at(f, 0.12, 0.82), at(f, 0.22, 0.86), at(f, 0.05, 0.7), at(f, 0.3, 0.72)}) {
            if (distanceTo(p, s) < 0.045) c = white;
        }
        if (p.outer < 0.02) c = rgb(190, 200, 220);
        return furred(p, scaled(p, c), bodyFur);
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = rgb(40, 34, 34);
        if (p.rel > 0.78 && p.outer > 0.03 && p.t > 0.25) c = rgb(214, 60, 32);
        // Black flecks in the red margin. The six veins run at the middle of the sectors, where
        // the fraction of t * 6 is 0.5, so keeping 0.03 away from them leaves at most a sliver on
        // either side of the vein.
        if (p.rel > 0.84 && p.outer > 0.04 && p.t > 0.55 && veinDistance(p, 6) > 0.03) {
            if (std::fmod(p.t * 6, 1.0) > 0.3 && std::fmod(p.t * 6, 1.0) < 0.7 && p.outer < 0.07) c = black;
        }
        if (p.t > 0.82 && p.outer < 0.1 && p.outer > 0.02 && p.rel > 0.7) c = rgb(90, 110, 170);
        return furred(p, scaled(p, c), bodyFur, 0.3);
    };
    return d;
}

WingDesign commonBlue(Rgb blue, bool chequered) {
    WingDesign d{chequered ? "adonis blue" : "common blue", roundFore(), roundHind(), {}, {}};
    // One painter does for both wings, since t, rel and outer are relative to whichever part is
    // being painted.
    auto paint = [blue, chequered](const WingPoint& p) {
        Rgb c = mix(blue, blue * 0.75, p.rel * 0.5);
        if (p.outer < 0.07) c = rgb(40, 40, 60);
        if (p.outer < 0.03) {
            c = white;
            // The fraction of t * 14 restarts in each of 14 sectors, and the first 35 percent of a
            // sector is dark. Many designs repeat their marginal marks with the same fmod pattern.
            if (chequered && std::fmod(p.t * 14, 1.0) < 0.35) c = rgb(40, 40, 50);
        }
        // Multiplying instead of setting a colour lets the vein darken blue, margin and fringe
        // alike.
        if (veinDistance(p, 7) < 0.008 && p.rel > 0.4) c = c * 0.8;
        return furred(p, scaled(p, c, 0.05), rgb(90, 100, 130), 0.25);
    };
    d.paintFore = paint;
    d.paintHind = paint;
    return d;
}

WingDesign swallowtail() {
    WingDesign d{"swallowtail", roundFore(), tailedHind(155, 0.38), {}, {}};
    const WingPart h = d.hind;
    d.paintFore = [](const WingPoint& p) {
        const Rgb yellow = rgb(242, 210, 80);
        Rgb c = yellow;
        if (p.rel < 0.4 && p.t > 0.3) c = black;       // dark base
        if (p.front < 0.06 && p.rel > 0.2) c = black;  // costa bar
        if (p.front < 0.1 && (std::fabs(p.rel - 0.5) < 0.05 || std::fabs(p.rel - 0.72) < 0.05)) c = black;
        if (p.outer < 0.14) {
            c = black;
            if (p.outer > 0.05 && p.outer < 0.09 && std::fmod(p.t * 8, 1.0) > 0.25 &&
                std::fmod(p.t * 8, 1.0) < 0.75) {
                c = yellow;
            }
        }
        // Drawn after the margin, so the nine veins also cut across the yellow crescents; their
        // number differs from the eight sectors, so the cuts don't fall at the same place in each.
        if (veinDistance(p, 9) < 0.012 && p.rel > 0.45) c = black;
        return furred(p, scaled(p, c), black);
    };
    d.paintHind = [h](const WingPoint& p) {
        const Rgb yellow = rgb(242, 210, 80);
        Rgb c = yellow;
        // The margin steps below test p.tail == 0 to keep this black on the tail.
        if (p.tail > 0 || p.outer < 0.13) c = black;  // the tail and the wide margin
        if (p.outer > 0.05 && p.outer < 0.1 && p.tail == 0 && std::fmod(p.t * 7, 1.0) < 0.55) {
            c = rgb(80, 120, 200);
        }
        // Adding 0.5 shifts the pattern half a sector: yellow takes fractions 0.5 to 0.9 of t * 7,
        // next to the blue patches at 0 to 0.55 further in.
        if (p.outer < 0.035 && p.tail == 0 && std::fmod(p.t * 7 + 0.5, 1.0) < 0.4) c = yellow;
        // Laid over the margin and under the veins, so the vein at t 6.5 / 7 = 0.929 runs through
        // this eye at t 0.9.
        c = rings(p, at(h, 0.9, 0.68), {{0.05, black}, {0.09, rgb(220, 70, 40)}, {0.11, rgb(70, 100, 190)}},
                  c);
        if (veinDistance(p, 7) < 0.012 && p.rel > 0.35) c = black;
        if (p.rel < 0.25 && p.t > 0.6) c = black;
        return furred(p, scaled(p, c), black, 0.25);
    };
    return d;
}

WingDesign scarceSwallowtail() {
    WingDesign d{"scarce swallowtail", pointedFore(), tailedHind(152, 0.5), {}, {}};
    // Set before h is copied, so that the copy used for the eye spot matches the wing itself.
    // tailedHind guarantees that tails[0] exists.
    d.hind.tails[0].halfWidthDegrees = 3.5;
    const WingPart h = d.hind;
    d.paintFore = [](const WingPoint& p) {
        Rgb c = rgb(240, 234, 200);
        // Dark wedges across the wing, like tiger stripes, strongest near the costa.
        const double stripe = std::fmod(p.x * 7.5 + 10, 1.0);
        // The dark share falls from 0.37 of a period at the front edge to 0.22 at the back, which
        // tapers the stripes into wedges.
        if (stripe < 0.22 + 0.15 * (1 - p.t)) c = rgb(40, 34, 30);
        if (p.outer < 0.08) c = rgb(60, 56, 54);
        if (p.outer < 0.05 && p.outer > 0.02) c = rgb(200, 196, 180);
        return furred(p, scaled(p, c), black);
    };
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(240, 234, 200);
        if (std::fmod(p.x * 6 + 10, 1.0) < 0.2 && p.rel < 0.8) c = rgb(40, 34, 30);
        if (p.outer < 0.12) c = rgb(40, 36, 34);
        if (p.outer < 0.09 && p.outer > 0.05 && p.tail == 0) c = rgb(100, 130, 210);
        if (p.tail > 0) c = p.outer < 0.06 ? rgb(236, 232, 220) : rgb(40, 36, 34);  // white-tipped
        c = rings(p, at(h, 0.92, 0.72),
                  {{0.045, rgb(90, 120, 200)}, {0.075, rgb(236, 140, 40)}, {0.09, black}}, c);
        return furred(p, scaled(p, c), black, 0.25);
    };
    return d;
}

WingDesign peacock() {
    WingDesign d{"peacock", roundFore(), roundHind(), {}, {}};
    d.fore.scallops = 5;
    d.fore.scallopDepth = 0.06;
    d.hind.scallops = 5;
    d.hind.scallopDepth = 0.1;
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    d.paintFore = [f](const WingPoint& p) {
        const Rgb red = rgb(170, 36, 34);
        Rgb c = red;
        const Spot eye = at(f, 0.18, 0.72);
        c = rings(p, eye,
                  {{0.06, rgb(40, 40, 90)},
                   {0.1, rgb(120, 140, 210)},
                   {0.14, rgb(235, 220, 170)},
                   {0.17, rgb(60, 30, 30)},
                   {0.22, rgb(230, 200, 120)}},
                  c);
        // Black bars 0.08 long repeat at steps of 0.2 in rel. The limit 0.22 equals the outermost
        // ring, so the bars stop where the eye begins; change the two together.
        if (p.front < 0.05 && p.rel > 0.2 && distanceTo(p, eye) > 0.22 && std::fmod(p.rel * 5, 1.0) < 0.4) {
            c = black;
        }
        if (p.outer < 0.05) c = rgb(70, 40, 36);
        return furred(p, scaled(p, c), rgb(80, 40, 36), 0.3);
    };
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(160, 34, 32);
        c = rings(p, at(h, 0.55, 0.62),
                  {{0.07, rgb(20, 20, 30)},
                   {0.11, rgb(80, 100, 180)},
                   {0.15, rgb(30, 30, 40)},
                   {0.18, rgb(190, 190, 200)}},
                  c);
        if (p.outer < 0.05) c = rgb(70, 40, 36);
        return furred(p, scaled(p, c), rgb(60, 34, 30), 0.35);
    };
    return d;
}

WingDesign smallCopper() {
    WingDesign d{"small copper", roundFore(), roundHind(), {}, {}};
    const WingPart f = d.fore;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(232, 112, 36);
        // The brown margin is laid down first, so a spot reaching it stays round.
        if (p.outer < 0.1) c = rgb(90, 52, 34);
        for (auto s : {at(f, 0.2, 0.45), at(f, 0.5, 0.5), at(f, 0.15, 0.7), at(f, 0.35, 0.72),
                       at(f, 0.6, 0.7), at(f, 0.85, 0.72), at(f, 0.75, 0.4)}) {
            if (distanceTo(p, s) < 0.04) c = rgb(30, 24, 20);
        }
        return furred(p, scaled(p, c), bodyFur);
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = rgb(96, 62, 44);
        if (p.outer < 0.1 && p.outer > 0.03 && p.t > 0.2) c = rgb(232, 112, 36);
        return furred(p, scaled(p, c), bodyFur, 0.3);
    };
    return d;
}

WingDesign blueMorpho() {
    WingDesign d{"blue morpho", roundFore(), roundHind(), {}, {}};
    d.fore.keys = {{42, 0.98}, {48, 1.02},  {58, 0.96},  {74, 0.86},
                   {92, 0.76}, {108, 0.68}, {118, 0.56}, {124, 0.4}};
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.08;
    // Bright blue with enough red and green that the key never takes it for the ground.
    auto paint = [](const WingPoint& p) {
        // Maps the sine to 0 to 1. It works on x and y, which both wings share, so the waves of
        // light carry on from the fore wing to the hind wing.
        const double sheen = 0.5 + 0.5 * sin(p.x * 4 + p.y * 3);
        Rgb c = mix(rgb(70, 150, 240), rgb(130, 200, 250), 0.35 * sheen);
        // Deepest at the root, where the mix is 0.6, and gone from rel 0.5 outward. The deeper
        // blue still has red 40 and green 90; lowering them moves it toward the key.
        c = mix(c, rgb(40, 90, 200), smoothstep(0.5, 0.0, p.rel) * 0.6);
        if (p.outer < 0.14 || p.front < 0.08) c = rgb(26, 24, 36);
        if (p.outer < 0.1 && p.outer > 0.06 && std::fmod(p.t * 9, 1.0) < 0.3) c = white;
        return scaled(p, c, 0.05);
    };
    d.paintFore = paint;
    d.paintHind = paint;
    return d;
}

WingDesign monarch() {
    WingDesign d{"monarch", pointedFore(), roundHind(), {}, {}};
    auto paint = [](const WingPoint& p) {
        Rgb c = mix(rgb(226, 110, 20), rgb(240, 150, 40), p.rel);
        // The veins widen outward, from a half width of 0.02 at rel 0.2 to 0.028 at the margin.
        if (veinDistance(p, 8) < 0.018 + 0.01 * p.rel && p.rel > 0.2) c = black;
        if (std::fabs(p.rel - 0.55) < 0.02) c = black;  // the cell's outer vein
        if (p.outer < 0.1) {
            c = black;
            const double k = std::fmod(p.t * 10, 1.0);
            // Two staggered rows of white dots: the outer row takes the first 30 percent of each
            // tenth of the fan, the inner row 50 to 80 percent, so no inner dot stands behind an
            // outer one.
            if ((p.outer > 0.03 && p.outer < 0.055 && k < 0.3) ||
                (p.outer > 0.065 && p.outer < 0.085 && k > 0.5 && k < 0.8)) {
                c = white;
            }
        }
        if (p.front < 0.05) c = black;
        return furred(p, scaled(p, c, 0.05), black);
    };
    WingPart f = d.fore;
    d.paintFore = [paint, f](const WingPoint& p) {
        // The shared painter has already added grain and fur, so the spots put on afterwards are
        // flat colour.
        Rgb c = paint(p);
        for (auto s : {at(f, 0.08, 0.85), at(f, 0.16, 0.88), at(f, 0.12, 0.76)}) {
            if (distanceTo(p, s) < 0.03) c = white;
        }
        for (auto s : {at(f, 0.06, 0.8), at(f, 0.2, 0.8)}) {
            if (distanceTo(p, s) < 0.025) c = rgb(240, 170, 60);
        }
        return c;
    };
    d.paintHind = paint;
    return d;
}

WingDesign brimstone() {
    WingDesign d{"brimstone", pointedFore(), roundHind(), {}, {}};
    // The radius drops from 0.74 at 120 degrees to 0.64 at 132, which gives the hind wing a blunt
    // corner. The list has to be set before h is copied for the spot.
    d.hind.keys = {{70, 0.45},  {85, 0.6},   {105, 0.7},  {120, 0.74},
                   {132, 0.64}, {150, 0.62}, {165, 0.48}, {176, 0.3}};
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = mix(rgb(236, 226, 70), rgb(226, 236, 110), p.t);
        if (distanceTo(p, at(f, 0.45, 0.5)) < 0.035) c = rgb(230, 120, 30);
        if (p.outer < 0.02) c = rgb(150, 90, 60);
        return furred(p, scaled(p, c, 0.04), rgb(200, 200, 150));
    };
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(228, 230, 90);
        if (distanceTo(p, at(h, 0.4, 0.5)) < 0.04) c = rgb(230, 120, 30);
        if (p.outer < 0.02) c = rgb(150, 90, 60);
        return furred(p, scaled(p, c, 0.04), rgb(200, 200, 150), 0.3);
    };
    return d;
}

WingDesign gardenTiger() {
    WingDesign d{
        "garden tiger",
        part(0, {{40, 1.0}, {46, 1.02}, {60, 0.95}, {80, 0.84}, {100, 0.74}, {118, 0.64}, {130, 0.45}}),
        roundHind(),
        {},
        {}};
    d.paintFore = [](const WingPoint& p) {
        // Cream network on chocolate brown.
        Rgb c = rgb(92, 52, 34);
        // One noise value bends both sets of lines. It counts 1.3 times in the first and once in
        // the second, so they wander by different amounts and the cells come out irregular.
        const double n = noise(p.x * 9, p.y * 9, 3);
        // Distance of the phase from the middle of its period: below 0.09 means phases 0.41 to
        // 0.59, so a line fills 18 percent of the period. The 10 keeps the sum positive for fmod
        // where x is negative.
        const double lines = std::fabs(std::fmod(p.x * 5 + p.y * 3 + n * 1.3 + 10, 1.0) - 0.5);
        const double cross = std::fabs(std::fmod(p.y * 6 - p.x * 2 + n + 10, 1.0) - 0.5);
        if (lines < 0.09 || cross < 0.07) c = rgb(238, 228, 200);
        if (p.outer < 0.025) c = rgb(238, 228, 200);
        return furred(p, scaled(p, c), rgb(120, 70, 40));
    };
    WingPart h = d.hind;
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(232, 90, 30);
        for (auto s : {at(h, 0.35, 0.7), at(h, 0.6, 0.75), at(h, 0.8, 0.55), at(h, 0.5, 0.4)}) {
            c = rings(p, s, {{0.04, rgb(50, 60, 110)}, {0.07, rgb(24, 22, 26)}}, c);
        }
        return furred(p, scaled(p, c), rgb(40, 30, 30), 0.3);
    };
    return d;
}

WingDesign paintedLady() {
    WingDesign d{"painted lady", pointedFore(), roundHind(), {}, {}};
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.06;
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(232, 130, 80);
        if (p.rel > 0.62 && p.t < 0.55) c = rgb(30, 26, 24);  // black apex
        if (p.rel > 0.4 && p.rel < 0.55 && p.t > 0.55 && p.t < 0.8) c = rgb(30, 26, 24);
        // The apex has to be black already, since these spots and the bar below are laid on it.
        for (auto s : {at(f, 0.1, 0.84), at(f, 0.2, 0.9), at(f, 0.3, 0.88), at(f, 0.06, 0.72)}) {
            if (distanceTo(p, s) < 0.035) c = white;
        }
        // The bar lies at rel 0.66 to 0.76, inside the apex that begins at 0.62, so black shows on
        // both sides of it.
        if (p.rel > 0.66 && p.rel < 0.76 && p.t > 0.05 && p.t < 0.5) c = white;
        return furred(p, scaled(p, c), rgb(120, 100, 80));
    };
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(232, 136, 86);
        if (p.outer < 0.05) c = rgb(40, 34, 30);
        for (int k = 0; k < 5; ++k) {
            if (distanceTo(p, at(h, 0.2 + 0.16 * k, 0.78)) < 0.035) c = rgb(30, 26, 30);
        }
        if (std::fabs(p.rel - 0.55) < 0.025 && p.t > 0.2) c = rgb(50, 36, 30);
        return furred(p, scaled(p, c), rgb(120, 100, 80), 0.3);
    };
    return d;
}

WingDesign birdwing() {
    WingDesign d{"birdwing",
                 part(0, {{34, 1.0}, {40, 1.04}, {52, 0.96}, {72, 0.8}, {92, 0.68}, {112, 0.6}, {126, 0.45}}),
                 part(-0.05, {{80, 0.4}, {100, 0.55}, {125, 0.6}, {148, 0.55}, {166, 0.42}, {176, 0.26}}),
                 {},
                 {}};
    d.paintFore = [](const WingPoint& p) {
        Rgb c = rgb(22, 22, 24);
        // The green stripe starts 0.05 behind the front edge, so a black rim stays in front of it;
        // the second patch keeps a rim of 0.04 in the same way.
        if (p.rel > 0.25 && p.rel < 0.85 && p.front > 0.05 && p.front < 0.2) c = rgb(70, 190, 90);
        if (p.rel > 0.3 && p.rel < 0.8 && p.t > 0.75 && p.edge > 0.04) c = rgb(60, 170, 80);
        return furred(p, scaled(p, c), rgb(200, 60, 40), 0.12);
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = mix(rgb(90, 210, 100), rgb(200, 230, 90), p.rel * 0.6);
        if (p.outer < 0.06) c = rgb(22, 22, 24);
        if (p.rel > 0.55 && p.outer > 0.08 && std::fmod(p.t * 5, 1.0) < 0.3 && p.outer < 0.16) {
            c = rgb(22, 22, 24);
        }
        if (veinDistance(p, 6) < 0.012) c = rgb(22, 22, 24);
        return furred(p, scaled(p, c), rgb(40, 36, 30), 0.3);
    };
    return d;
}

WingDesign cabbageWhite(bool orangeTip) {
    WingDesign d{orangeTip ? "orange tip" : "cabbage white", roundFore(), roundHind(), {}, {}};
    const WingPart f = d.fore;
    d.paintFore = [f, orangeTip](const WingPoint& p) {
        Rgb c = rgb(246, 244, 232);
        if (orangeTip) {
            if (p.rel > 0.6 && p.t < 0.6) c = rgb(240, 120, 30);
            // Must follow the orange patch, which covers the same corner from rel 0.6 outward; the
            // other order would hide the dark tip.
            if (p.rel > 0.9 && p.t < 0.35) c = rgb(60, 60, 60);
            if (distanceTo(p, at(f, 0.3, 0.55)) < 0.03) c = rgb(40, 40, 40);
        } else {
            if (p.rel > 0.78 && p.t < 0.35) c = rgb(50, 50, 54);
            if (distanceTo(p, at(f, 0.55, 0.62)) < 0.05) c = rgb(50, 50, 54);
        }
        if (veinDistance(p, 8) < 0.006) c = c * 0.92;
        return furred(p, scaled(p, c, 0.03), rgb(120, 120, 110));
    };
    d.paintHind = [orangeTip](const WingPoint& p) {
        Rgb c = orangeTip ? mix(rgb(244, 244, 230), rgb(170, 190, 140), 0.3 * noise(p.x * 12, p.y * 12, 5))
                          : rgb(244, 242, 230);
        if (p.front < 0.03 && p.rel > 0.4) c = rgb(200, 200, 190);
        return furred(p, scaled(p, c, 0.03), rgb(120, 120, 110), 0.3);
    };
    return d;
}

WingDesign lunaMoth() {
    WingDesign d{
        "luna moth",
        part(0, {{40, 0.98}, {46, 1.0}, {60, 0.9}, {80, 0.8}, {100, 0.72}, {118, 0.62}, {128, 0.42}}),
        tailedHind(152, 0.55),
        {},
        {}};
    // tailedHind sets six scallops; this outline drops them and keeps the tail, then narrows it.
    d.hind.scallops = 0;
    d.hind.tails[0].halfWidthDegrees = 3.5;
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    const Rgb green = rgb(170, 222, 150);
    d.paintFore = [f, green](const WingPoint& p) {
        Rgb c = mix(green, rgb(200, 236, 180), p.rel * 0.5);
        if (p.front < 0.05) c = rgb(130, 60, 80);
        c = rings(p, at(f, 0.45, 0.55),
                  {{0.03, rgb(250, 240, 200)}, {0.05, rgb(120, 70, 90)}, {0.07, rgb(230, 200, 80)}}, c);
        if (p.outer < 0.02) c = rgb(200, 180, 90);
        return furred(p, scaled(p, c, 0.04), white, 0.2);
    };
    d.paintHind = [h, green](const WingPoint& p) {
        Rgb c = mix(green, rgb(210, 236, 170), p.rel * 0.4);
        // Starts from the plain green where p.tail is just above 0 and reaches the full yellow
        // once p.tail is 0.5.
        if (p.tail > 0) c = mix(green, rgb(226, 206, 110), smoothstep(0.0, 0.5, p.tail));
        c = rings(p, at(h, 0.45, 0.55),
                  {{0.03, rgb(250, 240, 200)}, {0.05, rgb(120, 70, 90)}, {0.07, rgb(230, 200, 80)}}, c);
        return furred(p, scaled(p, c, 0.04), white, 0.25);
    };
    return d;
}

// silverWashed chooses between two ways of marking the inner wing, streaks along the veins or two
// rows of spots; the margin and the fine veins are common to both.
WingDesign fritillary(bool silverWashed) {
    WingDesign d{silverWashed ? "silver-washed fritillary" : "dark green fritillary",
                 pointedFore(),
                 roundHind(),
                 {},
                 {}};
    d.hind.scallops = 7;
    d.hind.scallopDepth = 0.06;
    const Rgb orange = silverWashed ? rgb(226, 132, 40) : rgb(224, 140, 50);
    auto paint = [orange, silverWashed](const WingPoint& p) {
        Rgb c = orange;
        if (silverWashed) {
            if (veinDistance(p, 6) < 0.03 && p.rel > 0.25 && p.rel < 0.6 && p.t > 0.4) c = rgb(40, 26, 20);
        } else {
            const double rowA = std::fabs(p.rel - 0.45);
            const double rowB = std::fabs(p.rel - 0.7);
            const double k = std::fmod(p.t * 7, 1.0);
            // The rows are staggered: at rel 0.45 a spot fills the first 45 percent of each
            // seventh of the fan, at rel 0.7 the second half.
            if ((rowA < 0.05 && k < 0.45) || (rowB < 0.045 && k > 0.5)) c = rgb(40, 26, 20);
        }
        const double k = std::fmod(p.t * 9, 1.0);
        if (p.outer < 0.12 && p.outer > 0.07 && k < 0.4) c = rgb(40, 26, 20);
        if (p.outer < 0.04) c = rgb(50, 32, 24);
        // After the dark rim, so the veins show as lighter lines across it.
        if (veinDistance(p, 9) < 0.01 && p.rel > 0.5) c = rgb(80, 50, 30);
        return furred(p, scaled(p, c), rgb(90, 70, 40), 0.25);
    };
    d.paintFore = paint;
    d.paintHind = paint;
    return d;
}

WingDesign hawkMoth() {
    WingDesign d{"elephant hawk moth",
                 narrowFore(),
                 part(-0.04, {{96, 0.28}, {120, 0.38}, {145, 0.42}, {163, 0.38}, {172, 0.3}, {177, 0.18}}),
                 {},
                 {}};
    d.paintFore = [](const WingPoint& p) {
        Rgb c = rgb(150, 140, 60);  // olive
        // Zero on a slanting line that runs from rel 0.475 at the front edge to 0.725 at the back;
        // the pink stripe takes 0.07 on either side.
        const double stripe = p.rel - 0.6 - 0.25 * (p.t - 0.5);
        if (std::fabs(stripe) < 0.07 || p.front < 0.03 || p.outer < 0.05) c = rgb(220, 100, 140);  // pink
        if (p.t > 0.85) c = rgb(220, 110, 150);
        return furred(p, scaled(p, c), rgb(160, 120, 80), 0.2);
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = rgb(226, 110, 150);
        if (p.rel < 0.3 && p.t > 0.3) c = rgb(40, 30, 32);
        if (p.outer < 0.03) c = white;
        return scaled(p, c);
    };
    return d;
}

WingDesign tortoiseshell() {
    WingDesign d{"small tortoiseshell", roundFore(), roundHind(), {}, {}};
    d.fore.scallops = 7;
    d.fore.scallopDepth = 0.06;
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.1;
    const WingPart f = d.fore;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(232, 100, 34);
        if (p.front < 0.12 && p.rel > 0.2) {
            // A period is 1 / 3.2 = 0.3125 of rel, with black in the first 55 percent. Because the
            // bar starts at rel 0.2, where the fraction is 0.64, it opens with yellow and turns
            // black at 0.3125.
            const double k = std::fmod(p.rel * 3.2, 1.0);
            c = k < 0.55 ? rgb(26, 22, 20) : rgb(240, 210, 80);
        }
        if (p.rel > 0.85 && p.t < 0.2) c = white;
        for (auto s : {at(f, 0.5, 0.45), at(f, 0.72, 0.5), at(f, 0.45, 0.7)}) {
            if (distanceTo(p, s) < 0.05) c = rgb(26, 22, 20);
        }
        if (p.outer < 0.08) {
            c = rgb(40, 30, 28);
            if (p.outer > 0.025 && p.outer < 0.06 && std::fmod(p.t * 8, 1.0) < 0.4) c = rgb(80, 120, 220);
        }
        return furred(p, scaled(p, c), bodyFur);
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = p.rel < 0.5 ? rgb(40, 30, 28) : rgb(232, 100, 34);
        if (p.outer < 0.08) {
            c = rgb(40, 30, 28);
            if (p.outer > 0.025 && p.outer < 0.06 && std::fmod(p.t * 7, 1.0) < 0.45) c = rgb(80, 120, 220);
        }
        return furred(p, scaled(p, c), bodyFur, 0.3);
    };
    return d;
}

WingDesign skipper() {
    WingDesign d{"large skipper",
                 part(0, {{36, 1.0}, {42, 1.04}, {56, 0.9}, {76, 0.74}, {98, 0.64}, {118, 0.56}, {128, 0.4}}),
                 smallHind(),
                 {},
                 {}};
    auto paint = [](const WingPoint& p) {
        Rgb c = rgb(214, 140, 50);
        if (p.outer < 0.12) c = rgb(120, 76, 36);
        if (p.outer < 0.1 && p.outer > 0.05 && std::fmod(p.t * 7, 1.0) < 0.6) c = rgb(226, 160, 70);
        if (veinDistance(p, 8) < 0.014 && p.rel > 0.5) c = rgb(110, 70, 34);
        return furred(p, scaled(p, c, 0.1), rgb(150, 110, 60), 0.35);
    };
    d.paintFore = [paint](const WingPoint& p) {
        Rgb c = paint(p);
        // A dash along the wing between t 0.4 and 0.5. Fur reaches to rel 0.35 here and the dash
        // starts at 0.3, so painting it after the shared painter keeps its inner end sharp.
        if (std::fabs(p.t - 0.45) < 0.05 && p.rel > 0.3 && p.rel < 0.6) c = rgb(60, 40, 24);  // scent brand
        return c;
    };
    d.paintHind = paint;
    return d;
}

WingDesign emperorMoth() {
    WingDesign d{
        "emperor moth",
        part(0, {{42, 0.98}, {48, 1.0}, {62, 0.95}, {82, 0.86}, {102, 0.76}, {120, 0.66}, {132, 0.45}}),
        roundHind(),
        {},
        {}};
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    auto eye = [](const WingPoint& p, Spot s, Rgb c) {
        return rings(p, s,
                     {{0.03, rgb(30, 20, 20)},
                      {0.05, rgb(240, 220, 200)},
                      {0.07, rgb(150, 40, 60)},
                      {0.095, rgb(30, 24, 26)},
                      {0.11, rgb(240, 200, 90)}},
                     c);
    };
    d.paintFore = [f, eye](const WingPoint& p) {
        Rgb c = mix(rgb(170, 150, 150), rgb(210, 180, 170), p.rel);
        // Two thin lines cross the wing at fixed fractions of the radius, so they follow the
        // outline's curve.
        if (std::fabs(p.rel - 0.3) < 0.03 || std::fabs(p.rel - 0.8) < 0.025) c = rgb(110, 60, 60);
        if (p.rel > 0.86 && p.t < 0.3) c = rgb(200, 90, 80);
        c = eye(p, at(f, 0.45, 0.55), c);
        if (p.outer < 0.04) c = rgb(200, 190, 180);
        return furred(p, scaled(p, c), rgb(140, 110, 100));
    };
    d.paintHind = [h, eye](const WingPoint& p) {
        Rgb c = mix(rgb(220, 150, 90), rgb(230, 190, 130), p.rel);
        if (std::fabs(p.rel - 0.8) < 0.03) c = rgb(110, 60, 60);
        c = eye(p, at(h, 0.5, 0.55), c);
        if (p.outer < 0.05) c = rgb(200, 190, 180);
        return furred(p, scaled(p, c), rgb(140, 110, 100), 0.3);
    };
    return d;
}

WingDesign camberwellBeauty() {
    WingDesign d{"camberwell beauty", pointedFore(), roundHind(), {}, {}};
    d.fore.scallops = 7;
    d.fore.scallopDepth = 0.05;
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.08;
    auto paint = [](const WingPoint& p) {
        Rgb c = mix(rgb(96, 40, 40), rgb(120, 54, 46), noise(p.x * 6, p.y * 6, 11));
        // Three bands that meet without overlapping: blue spots from 0.16 to 0.1, a dark line to
        // 0.06, then the pale edge. Since they are disjoint, their order is free.
        if (p.outer < 0.16 && p.outer > 0.1 && std::fmod(p.t * 9, 1.0) < 0.45) c = rgb(100, 130, 210);
        if (p.outer < 0.1 && p.outer > 0.06) c = rgb(30, 20, 20);
        if (p.outer < 0.06) c = rgb(240, 226, 170);
        return furred(p, scaled(p, c), rgb(70, 40, 36));
    };
    d.paintFore = [paint](const WingPoint& p) {
        Rgb c = paint(p);
        if (p.front < 0.02 && p.rel > 0.3 && std::fmod(p.rel * 6, 1.0) < 0.3) c = rgb(240, 226, 170);
        return c;
    };
    d.paintHind = paint;
    return d;
}

WingDesign zebraLongwing(bool postman) {
    WingDesign d{postman ? "postman" : "zebra longwing",
                 narrowFore(),
                 part(-0.06, {{70, 0.4}, {90, 0.52}, {115, 0.58}, {140, 0.56}, {160, 0.46}, {174, 0.3}}),
                 {},
                 {}};
    d.paintFore = [postman](const WingPoint& p) {
        Rgb c = rgb(24, 22, 26);
        if (postman) {
            if (p.rel > 0.35 && p.rel < 0.7 && p.edge > 0.05) c = rgb(220, 40, 40);
            if (p.rel > 0.78 && p.rel < 0.86 && p.edge > 0.04 && p.t < 0.6) c = rgb(240, 220, 120);
        } else {
            // A bar along the wing, from t 0.23 to 0.47, which tapers toward the root since t is
            // an angle.
            if (std::fabs(p.t - 0.35) < 0.12 && p.rel > 0.15 && p.rel < 0.7) c = rgb(246, 226, 90);
            if (std::fabs(p.rel - 0.78) < 0.06 && p.edge > 0.04) c = rgb(246, 226, 90);
            if (p.t > 0.75 && p.rel > 0.2 && p.edge > 0.03) c = rgb(246, 226, 90);
        }
        return furred(p, scaled(p, c, 0.05), rgb(30, 26, 28));
    };
    d.paintHind = [postman](const WingPoint& p) {
        Rgb c = rgb(24, 22, 26);
        if (postman) {
            if (p.t < 0.4 && p.rel > 0.3 && p.rel < 0.75) c = rgb(240, 220, 120);
            if (p.rel > 0.85 && p.outer > 0.02 && std::fmod(p.t * 8, 1.0) < 0.2) c = rgb(220, 60, 50);
        } else {
            if (std::fabs(p.rel - 0.55) < 0.1 && p.t > 0.15) c = rgb(246, 226, 90);
            if (p.outer < 0.06 && p.outer > 0.02 && std::fmod(p.t * 10, 1.0) < 0.4) c = rgb(246, 226, 90);
        }
        return furred(p, scaled(p, c, 0.05), rgb(30, 26, 28), 0.25);
    };
    return d;
}

WingDesign cloudedYellow() {
    WingDesign d{"clouded yellow", roundFore(), roundHind(), {}, {}};
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(244, 170, 40);
        if (p.outer < 0.15 && p.t < 0.9) {
            c = rgb(40, 34, 30);
            // Yellow veins show within the dark margin alone, and stop 0.05 short of the edge.
            if (veinDistance(p, 8) < 0.015 && p.outer > 0.05) c = rgb(240, 200, 60);
        }
        if (distanceTo(p, at(f, 0.35, 0.5)) < 0.04) c = rgb(40, 30, 30);
        // The pink fringe is last because it lies inside the range of the dark margin.
        if (p.outer < 0.02) c = rgb(230, 120, 150);
        return furred(p, scaled(p, c, 0.05), rgb(170, 150, 70));
    };
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(240, 176, 50);
        if (p.outer < 0.12 && p.t < 0.8) c = rgb(40, 34, 30);
        if (distanceTo(p, at(h, 0.45, 0.5)) < 0.045) c = rgb(250, 150, 40);
        if (p.outer < 0.02) c = rgb(230, 120, 150);
        return furred(p, scaled(p, c, 0.05), rgb(170, 150, 70), 0.35);
    };
    return d;
}

WingDesign purpleEmperor() {
    WingDesign d{"purple emperor", pointedFore(), roundHind(), {}, {}};
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.06;
    const WingPart h = d.hind;
    auto base = [](const WingPoint& p) {
        // The wave lies between 0 and 1; below 0.3 the brown is untouched and from 0.9 up the
        // purple has its full share of 0.75, so the sheen forms broad patches with soft borders.
        const double sheen = smoothstep(0.3, 0.9, 0.5 + 0.5 * sin(p.x * 3 - p.y * 4));
        return mix(rgb(62, 46, 44), rgb(126, 96, 190), 0.75 * sheen);
    };
    d.paintFore = [base](const WingPoint& p) {
        Rgb c = base(p);
        // The band drifts outward with t: at t 0.5 it covers rel 0.6 to 0.72.
        if (std::fabs(p.rel - 0.6 - 0.12 * p.t) < 0.06 && p.t > 0.3) c = white;
        // Over this range t * 12 runs from 0.96 to 3.6, which gives three spots, starting at t
        // 0.083, 0.167 and 0.25.
        if (p.rel > 0.7 && p.rel < 0.8 && p.t > 0.08 && p.t < 0.3 && std::fmod(p.t * 12, 1.0) < 0.5) {
            c = white;
        }
        if (p.outer < 0.03) c = rgb(40, 30, 30);
        return furred(p, scaled(p, c), rgb(60, 46, 40));
    };
    d.paintHind = [base, h](const WingPoint& p) {
        Rgb c = base(p);
        if (std::fabs(p.rel - 0.5) < 0.08 && p.t > 0.1 && p.t < 0.75) c = white;
        c = rings(p, at(h, 0.85, 0.75), {{0.03, black}, {0.055, rgb(220, 120, 50)}}, c);
        if (p.outer < 0.03) c = rgb(40, 30, 30);
        return furred(p, scaled(p, c), rgb(60, 46, 40), 0.3);
    };
    return d;
}

WingDesign burnet() {
    WingDesign d{"six-spot burnet", narrowFore(), smallHind(), {}, {}};
    // Replaces the whole outline that narrowFore supplied, before f is copied for the spots.
    d.fore.keys = {{30, 1.0}, {35, 1.03}, {46, 0.9}, {62, 0.72}, {78, 0.6}, {90, 0.48}, {98, 0.32}};
    const WingPart f = d.fore;
    d.paintFore = [f](const WingPoint& p) {
        const double sheen = 0.5 + 0.5 * sin(p.x * 5 + p.y * 2);
        Rgb c = mix(rgb(30, 50, 50), rgb(40, 90, 90), sheen);
        for (auto s : {at(f, 0.25, 0.3), at(f, 0.7, 0.35), at(f, 0.25, 0.58), at(f, 0.72, 0.62),
                       at(f, 0.3, 0.85), at(f, 0.7, 0.85)}) {
            if (distanceTo(p, s) < 0.075) c = rgb(220, 30, 40);
        }
        return furred(p, scaled(p, c, 0.05), rgb(30, 36, 40));
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = rgb(210, 30, 40);
        if (p.outer < 0.06) c = rgb(30, 44, 50);
        return scaled(p, c, 0.05);
    };
    return d;
}

WingDesign comma() {
    WingDesign d{"comma", pointedFore(), roundHind(), {}, {}};
    d.fore.scallops = 5;
    d.fore.scallopDepth = 0.11;
    d.hind.scallops = 4;
    d.hind.scallopDepth = 0.15;
    d.hind.tails.push_back({150, 0.08, 6});
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    // A blended brown zone up to 0.04 from the edge and then a solid rim. It runs on the already
    // spotted colour, so spots near the margin are shaded too.
    auto common = [](const WingPoint& p, Rgb c) {
        if (p.outer < 0.1) c = mix(c, rgb(110, 60, 30), 0.6);
        if (p.outer < 0.04) c = rgb(70, 40, 24);
        return c;
    };
    d.paintFore = [f, common](const WingPoint& p) {
        Rgb c = rgb(226, 120, 40);
        for (auto s :
             {at(f, 0.2, 0.5), at(f, 0.42, 0.45), at(f, 0.65, 0.55), at(f, 0.3, 0.72), at(f, 0.82, 0.35)}) {
            if (distanceTo(p, s) < 0.05) c = rgb(50, 30, 20);
        }
        // Half of each quarter of rel is dark: from 0.5 to 0.625 and from 0.75 to 0.875, with a
        // remnant from 0.35 to 0.375.
        if (p.front < 0.05 && p.rel > 0.35 && std::fmod(p.rel * 4, 1.0) < 0.5) c = rgb(50, 30, 20);
        return furred(p, scaled(p, common(p, c)), rgb(120, 70, 40));
    };
    d.paintHind = [h, common](const WingPoint& p) {
        Rgb c = rgb(222, 116, 40);
        for (auto s : {at(h, 0.3, 0.45), at(h, 0.55, 0.5)}) {
            if (distanceTo(p, s) < 0.045) c = rgb(50, 30, 20);
        }
        return furred(p, scaled(p, common(p, c)), rgb(120, 70, 40), 0.35);
    };
    return d;
}

WingDesign cinnabar() {
    WingDesign d{
        "cinnabar moth",
        part(0, {{38, 1.0}, {44, 1.02}, {58, 0.92}, {78, 0.78}, {98, 0.68}, {116, 0.58}, {126, 0.42}}),
        roundHind(),
        {},
        {}};
    const WingPart f = d.fore;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(50, 52, 58);
        // Red begins 0.03 behind the front edge, which leaves a grey rim, and stops at rel 0.92
        // short of the tip.
        if (p.front < 0.09 && p.front > 0.03 && p.rel > 0.15 && p.rel < 0.92) c = rgb(220, 40, 60);
        if (distanceTo(p, at(f, 0.22, 0.9)) < 0.07 || distanceTo(p, at(f, 0.62, 0.88)) < 0.08) {
            c = rgb(220, 40, 60);
        }
        return furred(p, scaled(p, c, 0.06), rgb(40, 40, 46));
    };
    d.paintHind = [](const WingPoint& p) {
        Rgb c = rgb(226, 40, 64);
        if (p.outer < 0.05) c = rgb(44, 44, 50);
        return furred(p, scaled(p, c, 0.06), rgb(40, 40, 46), 0.25);
    };
    return d;
}

WingDesign greenHairstreak() {
    WingDesign d{"green hairstreak", roundFore(), roundHind(), {}, {}};
    d.hind.tails.push_back({158, 0.07, 4});
    auto paint = [](const WingPoint& p) {
        Rgb c = mix(rgb(110, 180, 70), rgb(150, 200, 80), noise(p.x * 10, p.y * 10, 13));
        // A line at rel 0.62 broken into eight dashes, each 60 percent of its sector.
        if (std::fabs(p.rel - 0.62) < 0.02 && std::fmod(p.t * 8, 1.0) < 0.6) c = white;
        if (p.outer < 0.04) c = rgb(150, 110, 70);
        return furred(p, scaled(p, c, 0.05), rgb(120, 130, 90), 0.25);
    };
    d.paintFore = paint;
    d.paintHind = paint;
    return d;
}

WingDesign marbledWhite() {
    WingDesign d{"marbled white", roundFore(), roundHind(), {}, {}};
    auto paint = [](const WingPoint& p) {
        // A chessboard in fan terms, six cells in t by four in rel. At t 0.4 and rel 0.6 the cell
        // numbers are 2 and 2, the sum is even and the cell is dark; at t 0.3 they are 1 and 2 and
        // it is pale.
        const bool darkCell =
            (static_cast<int>(std::floor(p.t * 6)) + static_cast<int>(std::floor(p.rel * 4))) % 2 == 0;
        Rgb c = darkCell && p.rel > 0.2 ? rgb(34, 30, 30) : rgb(244, 240, 228);
        // Six veins over six columns of cells: each vein runs down the middle of a column, not
        // along its border.
        if (veinDistance(p, 6) < 0.012) c = rgb(34, 30, 30);
        if (p.outer < 0.08) {
            c = rgb(34, 30, 30);
            if (p.outer > 0.02 && p.outer < 0.05 && std::fmod(p.t * 9, 1.0) < 0.5) c = rgb(244, 240, 228);
        }
        return furred(p, scaled(p, c, 0.04), rgb(80, 70, 60));
    };
    d.paintFore = paint;
    d.paintHind = paint;
    return d;
}

WingDesign largeCopper() {
    WingDesign d{"large copper", roundFore(), roundHind(), {}, {}};
    const WingPart f = d.fore;
    auto paint = [](const WingPoint& p) {
        const double sheen = 0.5 + 0.5 * sin(p.x * 6 + p.y * 5);
        // The weight tops out at 0.6, so the lighter copper is never reached in full.
        Rgb c = mix(rgb(238, 110, 30), rgb(250, 150, 60), sheen * 0.6);
        if (p.outer < 0.04) c = rgb(40, 26, 20);
        return furred(p, scaled(p, c, 0.04), rgb(140, 90, 50));
    };
    d.paintFore = [paint, f](const WingPoint& p) {
        Rgb c = paint(p);
        // The fore wing alone has the spot, so it is added outside the shared painter.
        if (distanceTo(p, at(f, 0.55, 0.5)) < 0.035) c = rgb(40, 26, 20);
        return c;
    };
    d.paintHind = paint;
    return d;
}

WingDesign whiteAdmiral() {
    WingDesign d{"white admiral", roundFore(), roundHind(), {}, {}};
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.08;
    // The position of the white band is a parameter because it is the one thing that differs
    // between the wings.
    auto paint = [](const WingPoint& p, double bandRel) {
        Rgb c = rgb(34, 30, 32);
        if (std::fabs(p.rel - bandRel) < 0.08 && p.t > 0.15 && std::fmod(p.t * 7, 1.0) > 0.12) c = white;
        if (p.outer < 0.08 && p.outer > 0.05) c = rgb(70, 66, 80);
        return furred(p, scaled(p, c, 0.05), rgb(50, 46, 44));
    };
    // On the fore wing the band slants from rel 0.55 at the front to 0.65 at the back.
    d.paintFore = [paint](const WingPoint& p) { return paint(p, 0.55 + 0.1 * p.t); };
    d.paintHind = [paint](const WingPoint& p) { return paint(p, 0.55); };
    return d;
}

// Two brown species on the same outlines: meadowBrown trades the pale spots for one orange patch
// and leaves the hind wing without spots or eyes.
WingDesign speckledWood(bool meadowBrown) {
    WingDesign d{meadowBrown ? "meadow brown" : "speckled wood", roundFore(), roundHind(), {}, {}};
    d.hind.scallops = 6;
    d.hind.scallopDepth = 0.06;
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    d.paintFore = [f, meadowBrown](const WingPoint& p) {
        Rgb c = rgb(96, 72, 50);
        if (meadowBrown) {
            if (p.rel > 0.45 && p.rel < 0.85 && p.t > 0.1 && p.t < 0.7) c = rgb(210, 130, 60);
        } else {
            for (auto s : {at(f, 0.2, 0.55), at(f, 0.45, 0.5), at(f, 0.65, 0.58), at(f, 0.3, 0.75),
                           at(f, 0.55, 0.78), at(f, 0.8, 0.4)}) {
                if (distanceTo(p, s) < 0.055) c = rgb(226, 200, 130);
            }
        }
        // Both species carry this eye. It has to follow the patch and the spots, since the orange
        // area covers its centre at t 0.15 and rel 0.78.
        c = rings(p, at(f, 0.15, 0.78), {{0.02, white}, {0.05, black}}, c);
        if (p.outer < 0.03) c = rgb(70, 54, 40);
        return furred(p, scaled(p, c), rgb(110, 90, 70));
    };
    d.paintHind = [h, meadowBrown](const WingPoint& p) {
        Rgb c = rgb(92, 70, 50);
        if (!meadowBrown) {
            for (auto s : {at(h, 0.3, 0.55), at(h, 0.55, 0.5)}) {
                if (distanceTo(p, s) < 0.05) c = rgb(226, 200, 130);
            }
            for (auto s : {at(h, 0.4, 0.8), at(h, 0.6, 0.8), at(h, 0.8, 0.78)}) {
                c = rings(p, s, {{0.015, white}, {0.04, black}, {0.06, rgb(210, 180, 110)}}, c);
            }
        }
        if (p.outer < 0.03) c = rgb(70, 54, 40);
        return furred(p, scaled(p, c), rgb(110, 90, 70), 0.3);
    };
    return d;
}

WingDesign apollo() {
    WingDesign d{"apollo", roundFore(), roundHind(), {}, {}};
    d.fore.keys = {{44, 0.96}, {50, 1.0},   {62, 0.95},  {80, 0.85},
                   {98, 0.75}, {112, 0.67}, {121, 0.56}, {127, 0.4}};
    const WingPart f = d.fore;
    const WingPart h = d.hind;
    d.paintFore = [f](const WingPoint& p) {
        Rgb c = rgb(236, 234, 226);
        if (p.outer < 0.1) c = mix(c, rgb(160, 160, 160), 0.5);
        for (auto s : {at(f, 0.15, 0.45), at(f, 0.2, 0.7), at(f, 0.55, 0.6), at(f, 0.8, 0.45)}) {
            if (distanceTo(p, s) < 0.05) c = rgb(30, 30, 30);
        }
        return furred(p, scaled(p, c, 0.04), rgb(60, 60, 60));
    };
    d.paintHind = [h](const WingPoint& p) {
        Rgb c = rgb(236, 234, 226);
        for (auto s : {at(h, 0.3, 0.55), at(h, 0.6, 0.6)}) {
            // A white centre, a wide red ring and a thin dark outline that ends at 0.085.
            c = rings(p, s, {{0.025, white}, {0.065, rgb(220, 40, 40)}, {0.085, rgb(30, 30, 30)}}, c);
        }
        if (p.outer < 0.06 && std::fmod(p.t * 7, 1.0) < 0.35) c = rgb(70, 70, 76);
        return furred(p, scaled(p, c, 0.04), rgb(40, 40, 40), 0.4);
    };
    return d;
}

}  // namespace

// Maps a picture number to its design. Five of the functions above take arguments and serve two
// numbers each. The switch and pictureTable have to agree: a new wing in the table needs a case
// here.
WingDesign wingDesign(int number) {
    switch (number) {
        case 163:
            return redAdmiral();
        case 220:
            return commonBlue(rgb(130, 150, 232), false);
        case 217:
            return scarceSwallowtail();
        case 218:
            return peacock();
        case 219:
            return swallowtail();
        case 174:
            return smallCopper();
        case 216:
            return blueMorpho();
        case 176:
            return monarch();
        case 172:
            return brimstone();
        case 209:
            return gardenTiger();
        case 238:
            return paintedLady();
        case 231:
            return birdwing();
        case 232:
            return cabbageWhite(false);
        case 233:
            return lunaMoth();
        case 234:
            return fritillary(false);
        case 235:
            return hawkMoth();
        case 236:
            return cabbageWhite(true);
        case 237:
            return tortoiseshell();
        case 230:
            return skipper();
        case 249:
            return emperorMoth();
        case 250:
            return commonBlue(rgb(90, 170, 240), true);
        case 251:
            return camberwellBeauty();
        case 252:
            return zebraLongwing(false);
        case 253:
            return cloudedYellow();
        case 254:
            return purpleEmperor();
        case 255:
            return burnet();
        case 256:
            return comma();
        case 257:
            return cinnabar();
        case 239:
            return greenHairstreak();
        case 267:
            return marbledWhite();
        case 268:
            return largeCopper();
        case 269:
            return fritillary(true);
        case 270:
            return whiteAdmiral();
        case 271:
            return zebraLongwing(true);
        case 272:
            return speckledWood(false);
        case 273:
            return speckledWood(true);
        case 259:
            return apollo();
        default:
            // makePictures doesn't catch this, so a wing number without a case stops it instead of
            // leaving a picture out.
            throw std::invalid_argument("no wing design for picture " + std::to_string(number));
    }
}

}  // namespace art
