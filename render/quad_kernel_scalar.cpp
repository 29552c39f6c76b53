// The flat quad kernel one pixel at a time in plain C++, and the pixel-by-pixel store that the
// vector kernels end rows with. The scalar textured fill has no kernel: it takes the 64-bit path,
// which applies the per-pixel rule of raster_math.h as the reference does.
#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/quad_job.h"
#include "render/quad_setup.h"
#include "render/quad_walk.h"
#include "render/raster_math.h"

namespace {

struct Lane {
    std::int32_t q;
    std::int32_t r;
    std::int32_t truncated() const { return q < 0 && r != 0 ? q + 1 : q; }
};

void flatRow(const QuadJob& job, const FourCoordinates<PlainFour>& start, int count, std::uint8_t* out) {
    Lane c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = {start.q.lane[k], start.r.lane[k]};
    }
    const QuadCoordinates& steps = job.coordinates;
    for (int i = 0; i < count; ++i, out += 3) {
        if (coversFlat(c[0].truncated(), c[1].truncated()) ||
            coversFlat(c[2].truncated(), c[3].truncated())) {
            std::copy(job.flat, job.flat + 3, out);
        }
        for (int k = 0; k < 4; ++k) {
            c[k].r += steps.columnR[k];
            const std::int32_t carry = c[k].r >= steps.d[k] ? 1 : 0;
            c[k].q += steps.columnQ[k] + carry;
            c[k].r -= carry * steps.d[k];
        }
    }
}

void flatQuad(const QuadJob& job) {
    RowSpan spans[frameHeight];
    rowSpans<PlainRows>(job, spans);
    QuadWalk<PlainFour> walk(job.coordinates, job.width);
    std::uint8_t* rowStart = job.rowTop;
    for (int j = 0; j < job.rowCount; ++j, walk.nextRow(), rowStart -= frameStride) {
        const RowSpan span = spans[j];
        if (span.lo <= span.hi) {
            flatRow(job, walk.at(static_cast<unsigned>(span.lo - job.left)), span.hi - span.lo + 1,
                    rowStart + 3 * span.lo);
        }
    }
}

}  // namespace

QuadKernels scalarQuadKernels() {
    return {nullptr, fillByKernel<flatQuad, 0>};
}

void storeLanesPixelByPixel(std::uint8_t* out, const std::uint32_t* colour, const std::int32_t* write,
                            int room) {
    for (int i = 0; i < room; ++i) {
        if (write[i] != 0) {
            out[3 * i] = static_cast<std::uint8_t>(colour[i]);
            out[3 * i + 1] = static_cast<std::uint8_t>(colour[i] >> 8);
            out[3 * i + 2] = static_cast<std::uint8_t>(colour[i] >> 16);
        }
    }
}
