// The flat row kernel one pixel at a time, and the pixel-by-pixel store that both vector kernels end
// rows with. The scalar textured fill has no row kernel: the 64-bit path, which steps each triangle
// across its own span only, measured faster than one on prepared textures that tests both
// triangles at every pixel.
#include <algorithm>
#include <cstdint>

#include "render/fill_rows.h"
#include "render/raster_math.h"

namespace {

struct Lane {
    std::int32_t q;
    std::int32_t r;
    std::int32_t truncated() const { return q < 0 && r != 0 ? q + 1 : q; }
};

void step(Lane& v, const LaneCoordinate& c) {
    v.r += c.laneR[1];
    const std::int32_t carry = v.r >= c.d ? 1 : 0;
    v.q += c.laneQ[1] + carry;
    v.r -= carry * c.d;
}

void flatRow(const RowQuad& quad, const RowStart& start, int count, int, std::uint8_t* out) {
    Lane c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = {start.q[k], start.r[k]};
    }
    for (int i = 0; i < count; ++i, out += 3) {
        if (coversFlat(c[0].truncated(), c[1].truncated()) ||
            coversFlat(c[2].truncated(), c[3].truncated())) {
            std::copy(quad.flat, quad.flat + 3, out);
        }
        for (int k = 0; k < 4; ++k) {
            step(c[k], quad.coordinate[k]);
        }
    }
}

void flatRows(const RowQuad& quad, const RowJob* rows, int rowCount) {
    for (int i = 0; i < rowCount; ++i) {
        flatRow(quad, rows[i].start, rows[i].count, rows[i].room, rows[i].out);
    }
}

}  // namespace

RowKernels scalarRowKernels() {
    return {nullptr, flatRows};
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
