// The fills the saver uses. They write exactly the bytes of the reference fills
// (reference_fill.cpp) for every quad, but skip the work that cannot change them. Quads whose
// numbers fit in 32 bits and whose texture was prepared go, whole, to the quad kernels of the
// chosen variant (quad_job.h); the rest take the 64-bit path (wide_fill.cpp).
#include "render/quad_fill.h"

#include <cstdint>

#include "render/image.h"
#include "render/prepared_texture.h"
#include "render/quad.h"
#include "render/quad_job.h"
#include "render/raster_math.h"

void fillFlat(const Quad& quad, std::uint8_t* frame, QuadKernel kernel) {
    const ClippedBox box(quad);
    if (!isDrawable(quad.posed()) || box.empty()) {
        return;
    }
    const QuadRaster raster(quad.posed());
    // Not zeroed: the kernel's set-up sets all the kernels read, and the flat ones do not read the
    // texture's fields.
    QuadJob job;
    hazedFlatColour(quad.flatColour(), raster.h, job.flat);
    if (kernel != nullptr && kernel(raster, box, job, frame)) {
        return;
    }
    wideFillFlat(raster, box, job.flat, frame);
}

void fillTextured(const Quad& quad, std::uint8_t* frame, const QuadTexture& face, QuadKernel kernel) {
    const std::int64_t W = face.width;
    const std::int64_t H = face.height;
    const int stride = face.stride;
    const ClippedBox box(quad);
    // Below 2x2 texels the filter block never fits.
    if (face.pixels == nullptr || W < 2 || H < 2 || stride == 0 || !isDrawable(quad.posed()) || box.empty()) {
        return;
    }
    const QuadRaster raster(quad.posed());
    const PreparedTexture* prepared = face.prepared;
    if (kernel != nullptr && raster.h <= maxKernelHaze && prepared != nullptr && prepared->width() == W &&
        prepared->height() == H) {
        QuadJob job;  // not zeroed, as the flat fill's
        job.sampleEntries = prepared->sampleEntries();
        job.sampleValues = prepared->sampleValues();
        job.h = raster.h;
        if (kernel(raster, box, job, frame)) {
            return;
        }
    }
    wideFillTextured(raster, box, face.pixels, W, H, stride, frame);
}
