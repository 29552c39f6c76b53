#pragma once
// Where the 640x480 picture goes in a window of any size: one rule for every Linux host and the
// web page, so that each shows the meadow in the same place.
#include <optional>
#include <string_view>

#include "host/frame_damage.h"

enum class Scaling {
    cover,    // the whole window, keeping the picture's shape; the excess cropped evenly
    fit,      // inside the window, keeping the shape; black bars on the sides left over
    stretch,  // the whole window, the shape following the window's
};

// The picture's rectangle in window pixels. With cover it reaches past the window's edges by the
// part cropped; with fit it lies inside the window, centred. The shape is kept to the nearest pixel,
// and an odd pixel left over goes to the right or bottom. A window with no pixels gets an empty one.
PixelRect placePicture(int width, int height, Scaling scaling);

// "cover", "fit" or "stretch"; none for any other name.
std::optional<Scaling> scalingNamed(std::string_view name);
const char* scalingName(Scaling scaling);
