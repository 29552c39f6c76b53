/*
 * Works out where a frameWidth x frameHeight picture lies in a window and which parts of the
 * window it leaves uncovered. A single placement is reckoned from the origin; the monitor version
 * clips the monitors to the window, places a picture for each and shifts it by the monitor's
 * corner. The resulting spots are then cut out of the window to give the bars. Nothing is kept
 * between calls.
 */
#include "host/picture_placement.h"

#include <algorithm>
#include <cstdint>

#include "render/image.h"

namespace {

// a / b rounded to the nearest integer, halves up; a >= 0, b > 0.
int roundedQuotient(std::int64_t a, std::int64_t b) {
    // Adding half the divisor before truncating does the rounding, with both sides doubled to stay
    // in integers: 5 / 2 becomes (10 + 2) / 4 = 3.
    return static_cast<int>((2 * a + b) / (2 * b));
}

}  // namespace

PixelRect placePicture(int width, int height, Scaling scaling) {
    if (width <= 0 || height <= 0) return {};
    if (scaling == Scaling::stretch) return {0, 0, width, height};
    // Wider than the picture (or as wide): cover keeps the window's width, fit its height.
    const bool wider =
        static_cast<std::int64_t>(width) * frameHeight >= static_cast<std::int64_t>(height) * frameWidth;
    // Two equal answers mean that the width decides. A 1920x1080 window is wider, so cover takes
    // width 1920 and height 1440, while fit takes height 1080 and width 1440.
    const bool byWidth = wider == (scaling == Scaling::cover);
    PixelRect rect;
    if (byWidth) {
        rect.width = width;
        rect.height = roundedQuotient(static_cast<std::int64_t>(width) * frameHeight, frameWidth);
    } else {
        rect.height = height;
        rect.width = roundedQuotient(static_cast<std::int64_t>(height) * frameWidth, frameHeight);
    }
    // A window a pixel high still shows a pixel of the picture.
    if (rect.width < 1) rect.width = 1;
    if (rect.height < 1) rect.height = 1;
    // Floor halves: the odd pixel of the excess or of the bar falls right or below.
    const auto offset = [](int window, int picture) {
        // With an excess of 5 the picture starts at -2 and loses 3 pixels on the far side; when it
        // is 5 short it starts at 2 and leaves 3 there.
        const int excess = picture - window;
        return excess >= 0 ? -(excess / 2) : (-excess) / 2;
    };
    rect.x = offset(width, rect.width);
    rect.y = offset(height, rect.height);
    return rect;
}

std::vector<PictureSpot> placeOnMonitors(std::span<const PixelRect> monitors, int width, int height,
                                         Scaling scaling) {
    const PixelRect window{0, 0, width, height};
    std::vector<PixelRect> seen;
    for (const PixelRect& monitor : monitors) {
        const PixelRect part = intersect(monitor, window);
        // Compared after clipping, so monitors that differ only outside the window count as one.
        if (!part.empty() && std::find(seen.begin(), seen.end(), part) == seen.end()) seen.push_back(part);
    }
    if (seen.empty() && !window.empty()) seen.push_back(window);
    std::vector<PictureSpot> spots;
    for (const PixelRect& monitor : seen) {
        PixelRect picture = placePicture(monitor.width, monitor.height, scaling);
        picture.x += monitor.x;
        picture.y += monitor.y;
        spots.push_back({picture, intersect(picture, monitor)});
    }
    return spots;
}

std::vector<PixelRect> barsAround(std::span<const PictureSpot> spots, int width, int height) {
    std::vector<PixelRect> bars, rest, pieces;
    if (width > 0 && height > 0) bars.push_back({0, 0, width, height});
    for (const PictureSpot& spot : spots) {
        rest.clear();
        // Each bar gives way to the pieces the spot leaves of it, so no piece reaches outside the
        // bar it came from and the list stays disjoint.
        for (const PixelRect& bar : bars) {
            subtract(bar, spot.shown, pieces);
            rest.insert(rest.end(), pieces.begin(), pieces.end());
        }
        bars.swap(rest);
    }
    return bars;
}

std::optional<Scaling> scalingNamed(std::string_view name) {
    for (const Scaling scaling : {Scaling::cover, Scaling::fit, Scaling::stretch}) {
        if (name == scalingName(scaling)) return scaling;
    }
    return std::nullopt;
}

const char* scalingName(Scaling scaling) {
    switch (scaling) {
        case Scaling::cover:
            return "cover";
        case Scaling::fit:
            return "fit";
        case Scaling::stretch:
            return "stretch";
    }
    return "cover";
}
