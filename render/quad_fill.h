#pragma once
// The parts of the saver's fills (fill_variants.h): whole quads through a variant's kernel when
// their numbers fit the kernels' 32 bits (quad_setup.h), else the 64-bit path (wide_fill.cpp).
// Only the fills' own files include this.
#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/quad.h"
#include "render/quad_job.h"

// The screen rows and columns a quad's box covers.
struct ClippedBox {
    explicit ClippedBox(const Quad& q)
        : left(std::max(q.box().xMin, 0)),
          right(std::min(q.box().xMax, frameWidth - 1)),
          top(std::max(q.box().yMin, 0)),
          bottom(std::min(q.box().yMax, frameHeight - 1)) {}
    bool empty() const { return left > right || top > bottom; }
    int left, right, top, bottom;
};

// The fills in 64-bit numbers, for every drawable quad: the flat one in the hazed colour `flat`,
// blue first, and the textured one from a face's pixels, W x H texels in rows of `stride` bytes.
void wideFillFlat(const QuadRaster& raster, const ClippedBox& box, const std::uint8_t (&flat)[3],
                  std::uint8_t* frame);
void wideFillTextured(const QuadRaster& raster, const ClippedBox& box, const std::uint8_t* pixels,
                      std::int64_t W, std::int64_t H, int stride, std::uint8_t* frame);

// A fill of a variant: through `kernel` where it can, null for none, else the 64-bit path.
void fillFlat(const Quad& quad, std::uint8_t* frame, QuadKernel kernel);
void fillTextured(const Quad& quad, std::uint8_t* frame, const QuadTexture& face, QuadKernel kernel);
