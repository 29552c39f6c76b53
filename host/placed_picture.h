#pragma once
// The 640x480 picture drawn where placePicture puts it in a window of any size, by the nearest-pixel
// rule of scaleArea: a host that scales on its own side paints only the window pixels that a change
// of the picture reaches, and the bars beside a fitted picture once.
#include <cstdint>

#include "host/frame_damage.h"

// The window pixels of a `width` x `height` window that show picture pixels in `rect`, when the
// picture lies at `placed`.
PixelRect placedRect(const PixelRect& rect, const PixelRect& placed, int width, int height);

// Paints window pixels `area` (inside the window) from `picture` (frameWidth x frameHeight pixels,
// frameWidth a row) placed at `placed`: into `out`, the window's pixel (area.x, area.y), `stride`
// pixels a row. Pixels outside the picture get `bar`.
void paintPlaced(const std::uint32_t* picture, const PixelRect& placed, const PixelRect& area,
                 std::uint32_t* out, int stride, std::uint32_t bar);
