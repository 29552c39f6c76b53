// The 10 bodies: abdomen toward -x, thorax, head with eyes and antennae toward +x, seen from above.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/make_pictures/art_math.h"
#include "tools/make_pictures/insect_art.h"

namespace art {

namespace {

struct BodyStyle {
    Rgb dark;        // the body's own colour
    Rgb light;       // fur and highlights
    Rgb ring;        // abdominal rings
    double rings;    // how strongly the rings show, 0..1
    double abdomen;  // half-thickness of the abdomen, as a fraction of the half-height
    bool antennae;
};

BodyStyle styleFor(int number) {
    switch (number) {
        case 284:
            return {rgb(34, 28, 24), rgb(120, 100, 80), rgb(90, 74, 56), 0.5, 0.55, true};
        case 277:
            return {rgb(56, 50, 46), rgb(170, 150, 130), rgb(200, 120, 130), 0.7, 0.6, false};  // hawk moth
        case 278:
            return {rgb(28, 26, 30), rgb(110, 110, 120), rgb(200, 170, 60), 0.6, 0.55, true};
        case 279:
            return {rgb(30, 24, 20), rgb(130, 104, 80), rgb(80, 64, 48), 0.3, 0.6, true};
        case 280:
            return {rgb(60, 40, 30), rgb(180, 140, 100), rgb(210, 120, 50), 0.6, 0.62, false};  // tiger moth
        case 281:
            return {rgb(24, 24, 26), rgb(100, 100, 110), rgb(60, 60, 66), 0.3, 0.5, true};
        case 282:
            return {rgb(40, 32, 26), rgb(150, 130, 100), rgb(120, 100, 70), 0.4, 0.55, true};
        case 283:
            return {rgb(20, 22, 24), rgb(90, 110, 110), rgb(40, 80, 80), 0.4, 0.5, true};
        case 275:
            return {rgb(46, 34, 26), rgb(160, 130, 90), rgb(110, 80, 50), 0.4, 0.6, true};
        case 276:
            return {rgb(30, 26, 24), rgb(120, 110, 100), rgb(230, 220, 200), 0.35, 0.5, true};
        default:
            throw std::invalid_argument("no body design for picture " + std::to_string(number));
    }
}

}  // namespace

Canvas paintBody(int number, int width, int height) {
    const BodyStyle style = styleFor(number);
    const double w = width;
    const double half = height / 2.0;
    // Lengths along the body in pixels, fitted to the picture.
    const double antennaLength = style.antennae ? std::min(0.12 * w, 10.0) : 0.0;
    const double headRadius = std::min(half * 0.62, 0.07 * w);
    const double headX = w - antennaLength - headRadius;
    const double thoraxLength = 0.2 * w;
    const double thoraxX = headX - headRadius * 0.6 - thoraxLength * 0.45;
    const double abdomenEnd = thoraxX - thoraxLength * 0.25;

    return paintSubsampled(width, height, 4, [&](double x, double y, Rgb& colour) {
        const double v = (y - half) / half;  // -1 top .. 1 bottom
        const double fur = noise(x * 1.3, y * 1.3, static_cast<std::uint32_t>(number)) - 0.5;
        bool in = false;
        Rgb c;
        // Round shading: lit from above the picture, as the sun lights a back.
        auto shade = [&](double across, Rgb base) {
            const double lit = 0.55 + 0.45 * std::sqrt(std::max(0.0, 1 - across * across)) - 0.15 * across;
            return base * lit;
        };
        // Abdomen: slender, tapering to the tail, ringed by its segments.
        if (x <= abdomenEnd + 1) {
            const double s = clamp01(x / abdomenEnd);
            const double swell = std::sqrt(std::max(0.0, sin(pi / 2 * std::min(1.0, s * 1.15))));
            const double thick = style.abdomen * (0.22 + 0.78 * swell);
            if (std::fabs(v) < thick) {
                in = true;
                const double segment = 0.5 + 0.5 * cos(2 * pi * x / (abdomenEnd / 8));
                const Rgb base = mix(style.dark, style.ring, style.rings * smoothstep(0.6, 0.95, segment));
                c = shade(v / thick, base) + style.light * (0.1 * fur);
            }
        }
        // Thorax: an oval of fur nearly the picture's height, where the wings join.
        const double tx = (x - thoraxX) / (0.5 * thoraxLength);
        const double ty = v / 0.92;
        if (tx * tx + ty * ty < 1) {
            in = true;
            c = mix(shade(ty, style.dark), style.light, clamp01(0.2 + 0.5 * fur - 0.15 * ty));
        }
        // Head with two large eyes at its sides.
        const double hx = (x - headX) / headRadius;
        const double hy = v * half / headRadius;
        if (hx * hx + hy * hy < 1) {
            in = true;
            c = shade(hy, style.dark * 1.1);
            const double ex = hx - 0.15;
            const double ey = std::fabs(hy) - 0.6;
            if (ex * ex + ey * ey < 0.2) {
                c = (ex + 0.2) * (ex + 0.2) + (ey + 0.2) * (ey + 0.2) < 0.02 ? rgb(170, 170, 160)
                                                                             : rgb(16, 14, 14);
            }
        }
        // Antennae: two thin lines from the head to the far corners, ending in clubs.
        if (style.antennae && x > headX) {
            const double along = (x - headX) / (w - headX);
            const double spread = along * (half - 0.6);
            const double offset = std::fabs(y - half) - spread;
            const double club = along > 0.8 ? 0.9 : 0.45;
            if (std::fabs(offset) < club) {
                in = true;
                c = along > 0.8 ? style.dark * 1.2 : style.light * 0.5;
            }
        }
        // Three pairs of thin legs from under the thorax reach out to both sides.
        if (!in) {
            for (int k = -1; k <= 1 && !in; ++k) {
                const double sx = thoraxX + k * 0.3 * thoraxLength;
                const double ex = sx + (k * 0.9 + 0.2) * half;
                const double ey = y < half ? 0.3 : height - 0.3;
                const double along = clamp01(((x - sx) * (ex - sx) + (y - half) * (ey - half)) /
                                             ((ex - sx) * (ex - sx) + (ey - half) * (ey - half)));
                const double lx = sx + along * (ex - sx) - x;
                const double ly = half + along * (ey - half) - y;
                if (lx * lx + ly * ly < 0.45 * 0.45) {
                    in = true;
                    c = style.dark * 1.3;
                }
            }
        }
        colour = c;
        return in;
    });
}

}  // namespace art
