/*
 * Paints the 640 x 480 meadow from back to front on one canvas: sky and clouds, hills, ground,
 * trees, then blades and flowers sorted farthest first. Each layer covers or blends over what is
 * already there, so the order of the calls decides what hides what. A shared projection ties
 * screen rows below the horizon to depth, and depth in turn sets the size and the haze of whatever
 * stands on the ground. Placement is drawn from generators built with fixed numbers, so adding or
 * dropping one draw shifts the draws after it.
 */
#include "tools/make_pictures/meadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/make_pictures/art_math.h"

namespace art {

namespace {

// paintMeadow builds its canvas from these two, and the loops here clip against them rather than
// against the canvas's own size.
constexpr int width = 640;
constexpr int height = 480;
constexpr double horizon = 240;
constexpr double groundScale = 72000;  // camera height 240 times the focal length 300

const Rgb hazeColour = rgb(224, 232, 236);

// Inverse of rowOfDepth, for rows below the horizon; row 240 itself would divide by zero. Row 480
// gives 300 - 300 = 0, row 340 gives 720 - 300 = 420, and rows past the bottom edge give negative
// depths.
double depthOfRow(double row) {
    return groundScale / (row - horizon) - 300;
}
double rowOfDepth(double z) {
    return horizon + groundScale / (z + 300);
}
// Pixels per scene unit at depth z.
double scaleAt(double z) {
    return 300 / (z + 300);
}

// The same haze as the renderer gives insects at this depth (h = 510000 / (z + 2000)), a little
// softened so that the middle distance keeps its colour.
Rgb hazed(Rgb c, double z) {
    // Depth 0 and nearer give h = 255 and no haze; depth 2000 gives h = 127.5 and a haze share of
    // 0.31. The share stays below 0.62 however far away.
    const double h = std::min(255.0, 510000 / (std::max(z, 0.0) + 2000));
    return mix(c, hazeColour, 0.62 * (1 - h / 255));
}

// Fills an ellipse with a soft edge about a pixel wide on its short axis. Both radii divide, so
// they must be above zero; parts off the canvas are clipped.
void disc(Canvas& canvas, double cx, double cy, double rx, double ry, Rgb colour, double opacity = 1) {
    const int x0 = static_cast<int>(std::floor(cx - rx - 1));
    const int x1 = static_cast<int>(std::ceil(cx + rx + 1));
    const int y0 = static_cast<int>(std::floor(cy - ry - 1));
    const int y1 = static_cast<int>(std::ceil(cy + ry + 1));
    for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
            // Coverage from the distance to the ellipse's edge, measured in pixels.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double edgePixels = (1 - d) * std::min(rx, ry);
            canvas.blend(x, y, colour, opacity * clamp01(edgePixels + 0.5));
        }
    }
}

// A tapering stroke from (x0, y0) of width w0 to (x1, y1) of width w1, bending by `bend` pixels.
void stroke(Canvas& canvas, double x0, double y0, double x1, double y1, double w0, double w1, double bend,
            Rgb c0, Rgb c1) {
    const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // Two discs per pixel of length overlap, so their partial opacities build up: two layers at
    // 0.6 already cover 0.84. The minimum of two steps keeps the division for t valid in a stroke
    // of no length.
    const int steps = std::max(2, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The square leaves the start nearly unbent and puts most of the bend near the tip, which
        // ends at x1 + bend.
        const double x = mix(x0, x1, t) + bend * t * t;
        const double y = mix(y0, y1, t);
        const double w = mix(w0, w1, t);
        const Rgb c = mix(c0, c1, t);
        // Thin strokes fade instead of vanishing, so distant grass still reads as texture.
        const double r = std::max(w, 0.5) / 2;
        // A width of 0.2 is drawn as a disc 0.5 wide at opacity 0.2 / 0.9 * 0.6, about 0.13; from
        // width 0.9 on the opacity stays 0.6.
        disc(canvas, x, y, r, r, c, std::min(1.0, w / 0.9) * 0.6);
    }
}

Rgb skyAt(double x, double y) {
    const double t = clamp01(y / horizon);
    Rgb c = mix(rgb(96, 152, 220), rgb(156, 198, 238), smoothstep(0.0, 0.65, t));
    c = mix(c, hazeColour, smoothstep(0.45, 1.0, t));
    // A warm glow from the sun beyond the top left corner.
    const double dx = x + 60;
    const double dy = y + 80;
    const double glow = exp(-std::sqrt(dx * dx + dy * dy) / 260);
    return mix(c, rgb(255, 250, 232), 0.55 * glow);
}

// Cumulus density: puffs that flatten and shrink toward the horizon.
double cloudDensity(double x, double y) {
    const double t = clamp01(y / horizon);
    // The larger factor lower down squeezes the pattern: one step of u spans 150 pixels at the top
    // and about 79 at the horizon. paintSky uses this field for its faint veils, while the solid
    // clouds come from placeCumulus.
    const double u = x * (1 + 0.9 * t) / 150 + 40;
    const double v = y * (1 + 2.4 * t) / 46;
    double d = fbm(u, v, 21, 5);
    d += 0.35 * (fbm(u * 0.3 + 3, v * 0.3, 22, 2) - 0.5);
    return d;
}

// Cumulus: heaps of round puffs over a flat base, smaller and flatter toward the horizon.
struct Puff {
    double x;
    double y;
    double r;
};

// One cloud in screen pixels, where y grows downward, so top is less than base. x0, x1 and y0
// bound the puffs and let paintSky visit just the box around them.
struct Cumulus {
    std::vector<Puff> puffs;
    double base;  // the flat underside
    double top;
    double x0, x1, y0;
};

std::vector<Cumulus> placeCumulus() {
    Rng rng(404);
    std::vector<Cumulus> clouds;
    const double rows[] = {50, 100, 138, 166, 186, 200, 210};
    for (double row : rows) {
        const int count = 1 + rng.below(2);
        for (int k = 0; k < count; ++k) {
            const double f = 1 - 0.78 * (row / horizon);  // nearer the horizon, farther away
            const double size = rng.range(38, 62) * f;
            const double cx = rng.range(-40, width + 40);
            Cumulus c;
            c.base = row + 0.45 * size;
            c.top = c.base;
            c.x0 = 1e9;
            c.x1 = -1e9;
            const int puffs = 14 + rng.below(10);
            for (int i = 0; i < puffs; ++i) {
                const double u = rng.range(-1, 1);
                // The last factor is 1.1 in the middle (u = 0) and 0.6 at either end, so clouds
                // taper sideways.
                const double r = size * rng.range(0.28, 0.5) * (1.1 - 0.5 * u * u);
                const double px = cx + u * size * 1.6;
                // Puffs sit on the base; the middle ones pile higher.
                const double py =
                    c.base - r * rng.range(0.2, 0.9) - size * 0.45 * (1 - u * u) * rng.uniform();
                c.puffs.push_back({px, py, r});
                c.top = std::min(c.top, py - r);
                c.x0 = std::min(c.x0, px - r);
                c.x1 = std::max(c.x1, px + r);
            }
            c.y0 = c.top;
            clouds.push_back(c);
        }
    }
    return clouds;
}

void paintSky(Canvas& canvas) {
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = x + 0.5;
            const double fy = y + 0.5;
            Rgb c = skyAt(fx, fy);
            // Faint high veils first.
            const double d = cloudDensity(fx, fy);
            const double veil = 0.45 * smoothstep(0.6, 0.75, d) * smoothstep(236, 120, fy);
            c = mix(c, mix(rgb(236, 240, 246), hazeColour, smoothstep(120, 236, fy) * 0.6), veil);
            canvas.at(x, y) = c;
        }
    }
    for (const Cumulus& cloud : placeCumulus()) {
        const int xa = std::max(0, static_cast<int>(cloud.x0) - 1);
        const int xb = std::min(width - 1, static_cast<int>(cloud.x1) + 1);
        const int ya = std::max(0, static_cast<int>(cloud.y0) - 1);
        const int yb = std::min(height - 1, static_cast<int>(cloud.base) + 1);
        for (int y = ya; y <= yb; ++y) {
            for (int x = xa; x <= xb; ++x) {
                const double fx = x + 0.5;
                const double fy = y + 0.5;
                double density = 0;
                double light = 0;
                double weights = 0;
                for (const Puff& p : cloud.puffs) {
                    const double dx = (fx - p.x) / p.r;
                    const double dy = (fy - p.y) / p.r;
                    const double q = 1 - std::sqrt(dx * dx + dy * dy);
                    density = std::max(density, q);
                    // q is 1 at a puff's centre and 0 on its rim. Counting puffs slightly beyond
                    // the rim lets the weight, the cube of q + 0.1, fade to 0 at the cut-off
                    // instead of jumping: it is 1.331 at a centre and 0.001 on a rim.
                    if (q > -0.1) {
                        // The sun is high at the top left: each puff is lit on that side; the
                        // puffs' light is blended so that no seams show between them.
                        const double w = (q + 0.1) * (q + 0.1) * (q + 0.1);
                        light += w * clamp01(0.55 - 0.45 * (0.45 * dx + 0.9 * dy));
                        weights += w;
                    }
                }
                // Away from all puffs no weight was added, and dividing would give NaN.
                if (weights > 0) light /= weights;
                // Ragged, fluffy edges rather than drawn circles.
                density += 0.22 * (fbm(fx / 7, fy / 6, 405, 3) - 0.5);
                if (density <= 0) continue;
                // Puffs can reach below the base; fading them out from 1.5 pixels above it to 0.5
                // below gives the flat underside.
                const double flat = smoothstep(cloud.base + 0.5, cloud.base - 1.5, fy);
                const double alpha = smoothstep(0.0, 0.22, density) * flat;
                const double depthInCloud = clamp01((fy - cloud.top) / (cloud.base - cloud.top));
                Rgb col = mix(rgb(198, 208, 224), rgb(255, 254, 250), light * (1 - 0.55 * depthInCloud));
                col = mix(col, hazeColour, 0.55 * smoothstep(150, 230, fy));
                canvas.blend(x, y, col, alpha);
            }
        }
    }
}

// Works column by column: three ridge lines, then far hills, wood and hedge painted over one
// another in that order, so each nearer band hides the foot of the one behind. Ridges are screen
// rows, so a smaller number is higher.
void paintHills(Canvas& canvas) {
    for (int x = 0; x < width; ++x) {
        const double fx = x + 0.5;
        const double farTop = 214 + 16 * fbm(fx / 210, 0.5, 31, 4) - 6 * smoothstep(380, 620, fx);
        const double midTop =
            225 + 8 * fbm(fx / 120, 1.5, 32, 4) - 2.5 * std::fabs(noise(fx / 7, 0.3, 33) - 0.5);
        const double hedgeTop =
            233.5 + 3.5 * fbm(fx / 45, 2.5, 34, 3) - 2.2 * std::fabs(noise(fx / 4.5, 0.7, 35) - 0.5);
        for (int y = 190; y < 246; ++y) {
            const double fy = y + 0.5;
            Rgb& p = canvas.at(x, y);
            if (fy > farTop) {
                const Rgb far = mix(rgb(150, 172, 190), rgb(170, 190, 200), noise(fx / 30, fy / 8, 36));
                // The distance below the ridge serves as coverage and smooths the line: a ridge at
                // 214.2 covers the pixel row centred on 214.5 by 0.3.
                p = mix(p, mix(far, hazeColour, 0.35), clamp01(fy - farTop));
            }
            if (fy > midTop) {
                const double crowns = fbm(fx / 6, fy / 4, 37, 3);
                const Rgb wood = mix(rgb(96, 130, 110), rgb(124, 156, 124), crowns);
                p = mix(p, mix(wood, hazeColour, 0.42), clamp01(fy - midTop));
            }
            if (fy > hedgeTop) {
                const double leaves = fbm(fx / 3, fy / 2.5, 38, 3);
                const Rgb hedge =
                    mix(rgb(60, 92, 58), rgb(100, 134, 80), leaves * (1 - (fy - hedgeTop) / 10));
                p = mix(p, mix(hedge, hazeColour, 0.3), clamp01(fy - hedgeTop));
            }
        }
    }
}

// A broad-leaved tree standing on the ground at (x, depth z), `size` scene units tall: a short
// trunk under a lumpy crown of leaf clumps, lit from the top left.
void paintTree(Canvas& canvas, double x, double z, double size, std::uint32_t seed) {
    // For size 1150 at depth 5200 the scale is 300 / 5500, so the tree is about 63 pixels tall
    // with its foot at row 253.
    const double s = scaleAt(z);
    const double base = rowOfDepth(z);
    const double tall = size * s;
    // Hazed as if at 0.6 of its depth, here and in the crown, so a tree keeps more colour than
    // ground equally far away.
    const Rgb trunk = hazed(rgb(66, 54, 44), z * 0.6);
    stroke(canvas, x, base, x + tall * 0.02, base - tall * 0.5, tall * 0.06, tall * 0.035, 0, trunk, trunk);
    const double cx = x;
    const double cy = base - tall * 0.6;
    const double rx = tall * 0.36;
    const double ry = tall * 0.33;
    const double texture = std::max(1.2, tall / 14);  // size of a leaf clump in pixels
    // The box reaches 1.3 radii because the lumps push the outline outwards in places. It may
    // leave the canvas, as blend drops pixels that are off it.
    for (int py = static_cast<int>(cy - ry * 1.3); py <= static_cast<int>(cy + ry * 1.3); ++py) {
        for (int px = static_cast<int>(cx - rx * 1.3); px <= static_cast<int>(cx + rx * 1.3); ++px) {
            const double nx = (px + 0.5 - cx) / rx;
            const double ny = (py + 0.5 - cy) / ry;
            const double lumps = fbm(px / (texture * 3.5), py / (texture * 3.5), seed, 3) - 0.5;
            const double d = std::sqrt(nx * nx + ny * ny) + 0.8 * lumps;
            const double cover = clamp01((1 - d) * std::min(rx, ry) + 0.5);
            if (cover <= 0) continue;
            const double leaves = fbm(px / texture, py / texture, seed + 7, 2);
            const double light = clamp01(0.55 - 0.4 * (0.55 * nx + 0.8 * ny) + 0.9 * (leaves - 0.5));
            const Rgb leaf = mix(rgb(36, 64, 34), rgb(128, 160, 74), light);
            canvas.blend(px, py, hazed(leaf, z * 0.6), cover);
        }
    }
}

void paintGround(Canvas& canvas) {
    // Pixel centres keep row 240 off the horizon line: fy = 240.5 gives a depth of 143700 rather
    // than a division by zero.
    for (int y = 240; y < height; ++y) {
        const double fy = y + 0.5;
        const double z = depthOfRow(fy);
        const double s = scaleAt(z);
        const double rowDepth = groundScale / ((fy - horizon) * (fy - horizon));  // depth covered by this row
        for (int x = 0; x < width; ++x) {
            const double fx = x + 0.5;
            const double wx = (fx - 320) / s;
            Rgb c = mix(rgb(74, 132, 44), rgb(136, 166, 60), fbm(wx / 900, z / 700, 41, 4));
            c = mix(c, rgb(170, 176, 92), 0.5 * smoothstep(0.6, 0.8, fbm(wx / 1400, z / 1100, 42, 3)));
            // Cloud shadows drifting over the grass.
            c = c * (1 - 0.18 * smoothstep(0.55, 0.7, fbm(wx / 4000, z / 3000, 43, 3)));
            // Fine texture where a pixel covers less than a tuft of grass.
            const double detail = clamp01(1 - std::max(1 / s, rowDepth) / 14);
            c = c * (1 + detail * 0.35 * (fbm(wx / 9, z / 9, 44, 2) - 0.5));
            const double hedgeCover = clamp01(fy - 236);
            canvas.at(x, y) = mix(canvas.at(x, y), hazed(c, z), hedgeCover);
        }
    }
}

// The order matters: placeItems casts its kind numbers 0 to 5 to this type and picks sizes and
// thresholds by the same numbers.
enum class Flower { daisy, buttercup, poppy, cornflower, clover, parsley };

// A blade or a flower; blades carry a kind that is not read. `order` breaks ties of depth. `hue`
// shifts a blade's colours from green toward yellow, but in flowers with separate petals or
// florets it is their starting angle in radians.
struct Item {
    double z;
    int order;
    bool isFlower;
    Flower kind;
    double x;     // screen column of the root
    double size;  // scene units
    double lean;
    double hue;
};

void paintBlade(Canvas& canvas, const Item& it) {
    const double s = scaleAt(it.z);
    const double row = rowOfDepth(it.z);
    const double tall = it.size * s;
    const Rgb dark = mix(rgb(40, 86, 30), rgb(80, 112, 36), it.hue);
    const Rgb light = mix(rgb(120, 170, 62), rgb(180, 190, 90), it.hue);
    // Half of the lean goes to the end point and half to the bend, so the tip lands lean * tall
    // aside: 10 pixels for a blade 20 tall with lean 0.5.
    stroke(canvas, it.x, row + 0.5, it.x + it.lean * tall * 0.5, row - tall, std::max(0.6, 2.4 * s), 0.2,
           it.lean * tall * 0.5, hazed(dark, it.z), hazed(light, it.z));
}

void paintFlower(Canvas& canvas, const Item& it) {
    const double s = scaleAt(it.z);
    const double row = rowOfDepth(it.z);
    const double r = it.size * s;
    // Stem length follows head size: a flower of size 8 at depth 300 has a head radius of 4 pixels
    // on a stem of 6.4, or 12.8 for parsley.
    const double stem = (it.kind == Flower::parsley ? 3.2 : 1.6) * it.size * s;
    const double hx = it.x + it.lean * stem * 0.4;
    const double hy = row - stem;
    const Rgb stemColour = hazed(rgb(70, 118, 44), it.z);
    stroke(canvas, it.x, row + 0.5, hx, hy, std::max(0.5, 1.2 * s), std::max(0.4, 0.8 * s), 0, stemColour,
           stemColour);
    auto h = [&](Rgb c) { return hazed(c, it.z); };
    const double flat = 0.62;  // heads are seen from above at a slant
    switch (it.kind) {
        case Flower::daisy:
            // Petals centred at 0.6 r with radius 0.42 r reach 1.02 r, so the plain disc used for
            // small heads has nearly the same outline.
            if (r > 2.2) {
                for (int k = 0; k < 12; ++k) {
                    const double a = k * pi / 6 + it.hue;
                    disc(canvas, hx + cos(a) * r * 0.6, hy + sin(a) * r * 0.6 * flat, r * 0.42,
                         r * 0.42 * flat, h(k % 2 ? rgb(250, 250, 246) : rgb(236, 236, 232)));
                }
            } else {
                disc(canvas, hx, hy, r, r * flat, h(rgb(248, 248, 242)));
            }
            disc(canvas, hx, hy, r * 0.32, r * 0.32 * flat, h(rgb(240, 190, 30)));
            break;
        case Flower::buttercup:
            disc(canvas, hx, hy, r, r * 0.8, h(rgb(236, 186, 20)));
            disc(canvas, hx - r * 0.2, hy - r * 0.2, r * 0.55, r * 0.45, h(rgb(255, 228, 80)));
            break;
        case Flower::poppy:
            disc(canvas, hx, hy, r * 1.1, r * 0.85, h(rgb(176, 26, 22)));
            disc(canvas, hx - r * 0.15, hy - r * 0.2, r * 0.9, r * 0.6, h(rgb(226, 46, 30)));
            disc(canvas, hx, hy, r * 0.25, r * 0.2, h(rgb(30, 20, 30)));
            break;
        case Flower::cornflower:
            if (r > 2) {
                for (int k = 0; k < 8; ++k) {
                    const double a = k * pi / 4 + it.hue;
                    disc(canvas, hx + cos(a) * r * 0.55, hy + sin(a) * r * 0.55 * flat, r * 0.38,
                         r * 0.38 * flat, h(rgb(70, 100, 210)));
                }
            }
            disc(canvas, hx, hy, r * 0.6, r * 0.6 * flat, h(rgb(96, 120, 226)));
            disc(canvas, hx, hy, r * 0.2, r * 0.2 * flat, h(rgb(60, 50, 130)));
            break;
        case Flower::clover:
            disc(canvas, hx, hy, r * 0.8, r * 0.8, h(rgb(200, 110, 160)));
            disc(canvas, hx - r * 0.2, hy - r * 0.25, r * 0.45, r * 0.4, h(rgb(236, 160, 200)));
            break;
        case Flower::parsley:
            for (int k = 0; k < 7; ++k) {
                const double a = k * 2 * pi / 7 + it.hue;
                disc(canvas, hx + cos(a) * r * 0.7, hy + sin(a) * r * 0.35, r * 0.3, r * 0.25,
                     h(rgb(244, 244, 232)));
            }
            disc(canvas, hx, hy - r * 0.15, r * 0.35, r * 0.3, h(rgb(250, 250, 240)));
            break;
    }
}

std::vector<Item> placeItems() {
    Rng rng(2026);
    std::vector<Item> items;
    int order = 0;
    // One row of ground at a time, from beyond the horizon's haze down to just past the bottom
    // edge, so that the nearest blades reach up into the picture.
    for (double row = 244; row < 530; row += 0.5) {
        const double z = depthOfRow(row);
        const double s = scaleAt(z);
        const double visibleWidth = width / s;
        // Depth covered by half a row, matching the step of the loop. At row 340 the strip is 1536
        // units wide and 3.6 deep, which gives 23 blades.
        const double bandDepth = groundScale / ((row - horizon) * (row - horizon)) * 0.5;
        // Grass blades, as long as they are at least a few pixels tall.
        if (45 * s >= 2.5) {
            const int blades = static_cast<int>(visibleWidth * bandDepth * 0.0042);
            for (int i = 0; i < blades; ++i) {
                // Braced initialisers run left to right, which fixes the order of the draws; the
                // arguments of a plain function call would not.
                Item it{z + rng.range(-bandDepth / 2, bandDepth / 2),
                        order++,
                        false,
                        Flower::daisy,
                        rng.range(-10, width + 10),
                        rng.range(22, 62),
                        rng.range(-0.5, 0.5),
                        rng.uniform()};
                items.push_back(it);
            }
        }
        // Flowers in drifts of one kind; each kind has its own patches over the meadow.
        const double thinning = std::min(1.0, (row - horizon) / 60);
        const double nearBoost = 1 + 2.5 * smoothstep(330, 500, row);
        const int tries =
            static_cast<int>(visibleWidth * bandDepth * 0.0011 * thinning * std::sqrt(thinning) * nearBoost);
        for (int i = 0; i < tries; ++i) {
            const double x = rng.range(-10, width + 10);
            const double wx = (x - 320) / s;
            const double zi = z + rng.range(-bandDepth / 2, bandDepth / 2);
            const int kind = rng.below(6);
            // Sampled in scene units with an offset and a seed per kind, so the drifts follow the
            // perspective of the ground and differ between kinds.
            const double patch =
                fbm(wx / 600 + kind * 13.7, zi / 1300, 50 + static_cast<std::uint32_t>(kind), 3);
            const double wanted = kind == 0 || kind == 1 ? 0.5 : 0.58;
            // The second draw happens just for candidates inside a patch, so changing a threshold
            // shifts the random numbers of the items after it.
            if (patch < wanted || rng.uniform() > 0.55) continue;
            const double size = (kind == 2 ? 11 : kind == 4 ? 6 : kind == 5 ? 7 : 8) * rng.range(0.8, 1.25);
            if (size * s < 0.45) continue;
            items.push_back({zi, order++, true, static_cast<Flower>(kind), x, size, rng.range(-0.4, 0.4),
                             rng.range(0, 1)});
        }
    }
    // Farthest first, so nearer plants paint over those behind. std::sort does not keep equal
    // items in their old order, hence the second key.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.z != b.z) return a.z > b.z;
        return a.order < b.order;
    });
    return items;
}

}  // namespace

Canvas paintMeadow() {
    Canvas canvas(width, height);
    paintSky(canvas);
    paintHills(canvas);
    paintGround(canvas);
    // Small trees along the horizon, then three near enough to show their shape.
    Rng rng(77);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.range(-20, width + 20);
        paintTree(canvas, x, rng.range(14000, 40000), rng.range(600, 1100),
                  10 + static_cast<std::uint32_t>(i));
    }
    // These three crowns do not overlap, so their order is free; a tree moved in front of another
    // must be painted after it.
    paintTree(canvas, 92, 5200, 1150, 1);
    paintTree(canvas, 150, 9000, 900, 2);
    paintTree(canvas, 528, 14000, 1000, 3);
    for (const Item& it : placeItems()) {
        if (it.isFlower) {
            paintFlower(canvas, it);
        } else {
            paintBlade(canvas, it);
        }
    }
    return canvas;
}

}  // namespace art
