#pragma once
// What the rasteriser's tests reach inside a Quad: its posed corners, to place it on the screen
// without a model and a pose.
#include "render/quad.h"

class QuadProbe {
public:
    static Quad::Corners& posed(Quad& quad) { return quad.posed_; }
};

inline Quad::Corners& posedOf(Quad& quad) {
    return QuadProbe::posed(quad);
}
