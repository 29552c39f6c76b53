#pragma once
// A painting surface of RGB values and its conversion to an 8-bit palette picture.
#include <cstdint>
#include <functional>
#include <vector>

#include "bmp/bmp.h"

namespace art {

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}
inline Rgb mix(Rgb a, Rgb b, double t) {
    return a + (b - a) * t;
}
inline Rgb rgb(int r, int g, int b) {
    return {double(r), double(g), double(b)};
}

struct Canvas {
    Canvas(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h), inside(pixels.size(), 1) {}
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Blends `c` over pixel (x, y) with opacity `alpha`; pixels off the canvas are ignored.
    void blend(int x, int y, Rgb c, double alpha);

    int width;
    int height;
    std::vector<Rgb> pixels;           // top row first
    std::vector<std::uint8_t> inside;  // 0 marks the transparent ground of wing and body pictures
};

// Paints a width x height picture of an insect part from subsamples x subsamples points a pixel:
// `sample(x, y, colour)` says whether the point (x, y), in pixels from the top left corner, lies on
// the part and sets its colour. A pixel is the part where at least half its points are; every
// border row and column keeps at least its best-covered pixel, so the picture reaches all four edges.
Canvas paintSubsampled(int width, int height, int subsamples,
                       const std::function<bool(double x, double y, Rgb& colour)>& sample);

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<bmp::PaletteEntry> palette;
    std::vector<std::uint8_t> indices;  // top row first
};

// The meadow: 256 colours chosen by median cut, error diffusion against banding.
IndexedPicture quantiseScene(const Canvas& canvas);

// A wing or body: entry 0 is the key ground (blue 255), every other entry an insect colour that
// the colour key keeps. Pixels outside the canvas's mask get entry 0, the others never do.
IndexedPicture quantiseInsect(const Canvas& canvas, int paletteEntries);

// The colour key of the renderer, on 8-bit values.
inline bool isKeyColour(int b, int g, int r) {
    return b >= 128 && 5 * (b + g + r) < 8 * b;
}

}  // namespace art
