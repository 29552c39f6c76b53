#pragma once
// What the lane kernels of the fills take: one row of one quad at a time, every number in 32
// bits. The set-up in quad_fill.cpp builds these only for quads whose numbers are shown to fit;
// the rest take the 64-bit path.
//
// Each of the four triangle coordinates (alpha, beta of T1, gamma, delta of T2) is a floor
// quotient q with remainder 0 <= r < d. Moving i columns right adds laneQ[i] + laneR[i] / d,
// so lane i of a group starts at the row's first value plus offset i, with one carry.
#include <cstdint>

struct LaneCoordinate {
    std::int32_t d;
    std::int32_t laneQ[9];
    std::int32_t laneR[9];
    // The set-up's own step: one row down.
    std::int32_t downQ;
    std::int32_t downR;
};

struct RowQuad {
    LaneCoordinate coordinate[4];
    // Textured fills.
    std::int32_t W, H;
    const std::uint32_t* texels;  // the prepared entry of texel (-1, -1)
    std::int32_t pitch;
    std::int32_t h;
    // The flat fill: the hazed colour, blue first.
    std::uint8_t flat[3];
};

// The four coordinates at a row's first column.
struct RowStart {
    std::int32_t q[4];
    std::int32_t r[4];
};

// One row: `count` pixels from `out` on, the first at `start`; `room` pixels (at least count)
// lie inside the frame's row from `out` on, and a kernel may rewrite unchanged bytes of those.
struct RowJob {
    RowStart start;
    int count;
    int room;
    std::uint8_t* out;
};

// Fills all the rows of one quad, so that the set-up of the lanes is paid once a quad.
using RowKernel = void (*)(const RowQuad& quad, const RowJob* rows, int rowCount);

// The textured kernels blend the haze in 16 bits, exact for haze factors up to 255; a V0 nearer
// than depth 0 gives more, and such quads take the 64-bit path.
constexpr std::int32_t maxKernelHaze = 255;

// A variant without a kernel of its own for a fill leaves it null: the 64-bit path fills alone.
struct RowKernels {
    RowKernel textured;
    RowKernel flat;
};

RowKernels scalarRowKernels();
RowKernels ssse3RowKernels();
RowKernels avx2RowKernels();

// Near a row's end, where a lane group does not fit: lane i's colour (blue in its low byte) goes to
// pixel i from `out` on where write[i] is set, for i < room. Built for the baseline processor,
// so both vector kernels share it.
void storeLanesPixelByPixel(std::uint8_t* out, const std::uint32_t* colour, const std::int32_t* write,
                            int room);
