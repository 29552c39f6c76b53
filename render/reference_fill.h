#pragma once
// The straightforward rasteriser: each fill transcribed step by step, two divisions per
// triangle tested at every pixel of the bounding box. Slow; it is what the fills that the
// saver uses (Quad::fillFlat, Quad::fillTextured) are tested and measured against.
#include <cstdint>

#include "render/quad.h"

void referenceFillFlat(const Quad& quad, std::uint8_t* frame);
void referenceFillTextured(const Quad& quad, std::uint8_t* frame, const std::uint8_t* pixels);

// Quad::draw with the fills above: the bounding box, the face choice and the fill.
void referenceDraw(Quad& quad, std::uint8_t* frame);
