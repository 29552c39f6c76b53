#pragma once
// Where the 640x480 picture goes in a window of any size: one rule for every Linux host and the
// web page, so that each shows the meadow in the same place.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// One copy of the picture in a window: `picture` as placePicture puts it on a monitor, in window
// pixels, and `shown`, the part of it on that monitor and in the window, all that may be drawn.
struct PictureSpot {
    PixelRect picture;
    PixelRect shown;
    friend bool operator==(const PictureSpot&, const PictureSpot&) = default;
};

// The picture on each of `monitors` (window pixels) of a `width` x `height` window, each by the
// scaling rule, so that every monitor shows the whole frame and none a part cut by a bezel. With
// no monitor in the window, the window is one. A monitor that repeats another (a clone) is left out.
std::vector<PictureSpot> placeOnMonitors(std::span<const PixelRect> monitors, int width, int height,
                                         Scaling scaling);

// The parts of the window no spot shows: what is painted black. Disjoint.
std::vector<PixelRect> barsAround(std::span<const PictureSpot> spots, int width, int height);
