#pragma once
// The straightforward rasteriser: each fill transcribed step by step, two divisions per
// triangle tested at every pixel of the bounding box. Slow; it is what the fills that the
// saver uses (fill_variants.h) are tested and measured against.
#include <cstdint>

#include "render/quad.h"

// The triangle coordinates of pixel (x, y), each divided out as the rules state it.
struct ReferenceRaster : QuadRaster {
    using QuadRaster::QuadRaster;

    std::int64_t alpha(int x, int y) const;  // T1, the way along V0->V1
    std::int64_t beta(int x, int y) const;   // T1, the way along V0->V3
    std::int64_t gamma(int x, int y) const;  // T2, the way along V2->V1
    std::int64_t delta(int x, int y) const;  // T2, the way along V2->V3
};

// Where the textured fill samples a screen pixel: which triangle covers it (0 for none) and the
// texture position in eighths of a texel.
struct TextureSample {
    int triangle;
    std::int64_t s8;
    std::int64_t t8;
};
TextureSample textureSample(const ReferenceRaster& raster, std::int32_t width, std::int32_t height, int x,
                            int y);

void referenceFillFlat(const Quad& quad, std::uint8_t* frame);
// Reads the face's pixels only, never its prepared form.
void referenceFillTextured(const Quad& quad, std::uint8_t* frame, const QuadTexture& face);

const QuadFills& referenceFills();

// Quad::draw with the fills above.
inline void referenceDraw(Quad& quad, std::uint8_t* frame) {
    quad.draw(frame, referenceFills());
}
