/*
 * Maps a changed part of the picture to window pixels and paints a part of the window from the
 * picture, converting between window coordinates and coordinates relative to the placed picture.
 */
#include "host/placed_picture.h"

#include <algorithm>

#include "host/frame_pixels.h"
#include "render/image.h"

PixelRect placedRect(const PixelRect& rect, const PixelRect& placed, int width, int height) {
    const PixelRect r = targetRect(rect, 0, frameWidth, frameHeight, placed.width, placed.height);
    return intersect(PixelRect{r.x + placed.x, r.y + placed.y, r.width, r.height},
                     PixelRect{0, 0, width, height});
}

void paintPlaced(const std::uint32_t* picture, const PixelRect& placed, const PixelRect& area,
                 std::uint32_t* out, int stride, std::uint32_t bar) {
    if (area.empty()) return;
    const PixelRect inside = intersect(area, placed);
    const auto row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y - area.y) * stride; };
    // The bar colour fills the whole area first and the picture then overwrites its share. With
    // the picture at x 240 and an area from x 200, the picture's pixels start 40 into each output
    // row.
    if (!(inside == area)) {
        for (int y = area.y; y < area.y + area.height; ++y) std::fill_n(row(y), area.width, bar);
    }
    if (inside.empty()) return;
    scaleArea(picture, frameWidth, frameHeight, frameWidth, placed.width, placed.height,
              PixelRect{inside.x - placed.x, inside.y - placed.y, inside.width, inside.height},
              row(inside.y) + (inside.x - area.x), stride, inside.x - placed.x, inside.y - placed.y);
}
