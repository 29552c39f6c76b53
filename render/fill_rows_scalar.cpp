// The row kernels one pixel at a time: the rule of raster_math.h on prepared textures.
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

void texturedRow(const RowQuad& quad, const RowStart& start, int count, int, std::uint8_t* out) {
    Lane c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = {start.q[k], start.r[k]};
    }
    const HazeTable& haze = hazeTable(quad.h);
    for (int i = 0; i < count; ++i, out += 3) {
        TexturePosition p{};
        bool covered = true;
        if (coversTextured(c[0].q, c[1].q)) {
            p = positionInFirst(quad.W, quad.H, c[0].q, c[1].q);
        } else if (coversTextured(c[2].q, c[3].q)) {
            p = positionInSecond(quad.W, quad.H, c[2].q, c[3].q);
        } else {
            covered = false;
        }
        for (int k = 0; k < 4; ++k) {
            step(c[k], quad.coordinate[k]);
        }
        if (!covered) {
            continue;
        }
        const std::uint32_t* C00 = quad.texels + (p.t8 >> 3) * quad.pitch + (p.s8 >> 3) + quad.pitch + 1;
        const auto kind = static_cast<BlockKind>(*C00 >> 24);
        if (kind == BlockKind::skipped) {
            continue;
        }
        const auto channel = [](std::uint32_t texel, int ch) {
            return static_cast<int>((texel >> (8 * ch)) & 0xFF);
        };
        if (kind == BlockKind::raw) {
            for (int ch = 0; ch < 3; ++ch) {
                out[ch] = static_cast<std::uint8_t>(channel(*C00, ch));
            }
            continue;
        }
        const std::uint32_t C10 = C00[1];
        const std::uint32_t C01 = C00[quad.pitch];
        const std::uint32_t C11 = C00[quad.pitch + 1];
        const int fx = static_cast<int>(p.s8 & 7);
        const int fy = static_cast<int>(p.t8 & 7);
        for (int ch = 0; ch < 3; ++ch) {
            out[ch] = haze[static_cast<std::size_t>(filteredChannel(
                fx, fy, channel(*C00, ch), channel(C10, ch), channel(C01, ch), channel(C11, ch)))];
        }
    }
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

void texturedRows(const RowQuad& quad, const RowJob* rows, int rowCount) {
    for (int i = 0; i < rowCount; ++i) {
        texturedRow(quad, rows[i].start, rows[i].count, rows[i].room, rows[i].out);
    }
}

void flatRows(const RowQuad& quad, const RowJob* rows, int rowCount) {
    for (int i = 0; i < rowCount; ++i) {
        flatRow(quad, rows[i].start, rows[i].count, rows[i].room, rows[i].out);
    }
}

}  // namespace

RowKernels scalarRowKernels() {
    return {texturedRows, flatRows};
}
