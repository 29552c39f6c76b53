#pragma once
// The straightforward rasteriser: each fill transcribed step by step, two divisions per
// triangle tested at every pixel of the bounding box. Slow; it is what the fills that the
// saver uses (fill_variants.h) are tested and measured against.
#include <cstdint>

#include "render/quad.h"

void referenceFillFlat(const Quad& quad, std::uint8_t* frame);
// Reads the face's pixels only, never its prepared form.
void referenceFillTextured(const Quad& quad, std::uint8_t* frame, const TextureFace& face);

const QuadFills& referenceFills();

// Quad::draw with the fills above.
inline void referenceDraw(Quad& quad, std::uint8_t* frame) {
    quad.draw(frame, referenceFills());
}
