#include "host/picture_placement.h"

#include <cstdint>

#include "render/image.h"

namespace {

// a / b rounded to the nearest integer, halves up; a >= 0, b > 0.
int roundedQuotient(std::int64_t a, std::int64_t b) {
    return static_cast<int>((2 * a + b) / (2 * b));
}

}  // namespace

PixelRect placePicture(int width, int height, Scaling scaling) {
    if (width <= 0 || height <= 0) return {};
    if (scaling == Scaling::stretch) return {0, 0, width, height};
    // Wider than the picture (or as wide): cover keeps the window's width, fit its height.
    const bool wider =
        static_cast<std::int64_t>(width) * frameHeight >= static_cast<std::int64_t>(height) * frameWidth;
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
        const int excess = picture - window;
        return excess >= 0 ? -(excess / 2) : (-excess) / 2;
    };
    rect.x = offset(width, rect.width);
    rect.y = offset(height, rect.height);
    return rect;
}

std::optional<Scaling> scalingNamed(std::string_view name) {
    for (const Scaling scaling : {Scaling::cover, Scaling::fit, Scaling::stretch})
        if (name == scalingName(scaling)) return scaling;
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
