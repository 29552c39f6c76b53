#pragma once
// The frame rate drawn over the picture: a built-in 5x7 bitmap font of the few characters it
// needs, scaled up in whole pixels so it stays legible on a large window.
#include <string_view>
#include <vector>

#include "host/frame_damage.h"

// Whole pixels per font pixel for a window of this size: 1 up to 479 rows, 2 at 640x480, 4 at
// 1920x1080.
int textScale(int width, int height);

// The box the text takes at (x, y), a margin of one character cell's spacing all round included.
PixelRect textBox(std::string_view text, int scale, int x, int y);

// The lit pixels of `text` in that box, as rectangles (one per run of lit font pixels in a row).
// Characters without a glyph are left blank.
void textPixels(std::string_view text, int scale, int x, int y, std::vector<PixelRect>& out);
