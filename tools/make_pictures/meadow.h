#pragma once
#include "tools/make_pictures/canvas.h"

namespace art {

// The 640x480 summer meadow under a light sky, in the saver's one perspective: the horizon is
// row 240 and ground at depth z lies on row 240 + 72000 / (z + 300).
Canvas paintMeadow();

}  // namespace art
