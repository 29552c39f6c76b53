#pragma once
// What the lane kernels of the fills take: one whole quad per call, every number of its pixels in
// 32 bits. The set-up (quad_setup.h) builds this only for quads whose numbers it has shown to fit;
// the rest take the 64-bit path (quad_fill.cpp).
//
// Each of the four triangle coordinates (alpha, beta of T1, gamma, delta of T2) is a floor
// quotient q with remainder 0 <= r < d, in lane k = 0..3 of each array below: its value at the
// box's top left pixel, and what one column right and one row down add to it, as quotient and
// remainder. Every value these steps reach inside the box, and up to 8 columns right of it, has
// |q| < 2^29, and d < 2^30, so that sums of a few stay within 32 bits.
#include <cstdint>

struct QuadCoordinates {
    std::int32_t d[4];
    std::int32_t q[4];
    std::int32_t r[4];
    std::int32_t columnQ[4];
    std::int32_t columnR[4];
    std::int32_t downQ[4];
    std::int32_t downR[4];
};

// One of the three conditions that bound where a triangle may cover pixels, row by row
// (quad_fill.cpp derives them): N, exact in the double, at the box's top row and growing by `down`
// a row, and 1 / |k|. A row's lo is spanOffset less the floor of the least of spanOffset - left and
// the triangle's lower - N / |k|, taken at 0 where below; its hi is the floor of the least of
// spanOffset + right and the upper - N / |k|, less spanOffset. `lower` and `upper` are
// spanOffset + 2^-20 for a condition's own kind of bound and 2^60 for the other.
struct SpanCondition {
    double n, down, inverse, lower, upper;
};
constexpr std::int32_t spanOffset = 1 << 29;

// Columns lo..hi of one row, none when lo > hi: at least every pixel of the row that a triangle
// covers, and only pixels of the box.
struct RowSpan {
    std::int16_t lo;
    std::int16_t hi;
};

struct QuadJob {
    QuadCoordinates coordinates;
    int left;  // the box's first column and row, where the coordinates start
    int top;
    int width;     // its columns left .. left + width - 1
    int rowCount;  // rows top .. top + rowCount - 1
    SpanCondition spanConditions[2][3];
    std::uint8_t* rowTop;  // the first byte of row `top` in the frame
    // The textured fills: the prepared samples (prepared_texture.h), entries into the distinct
    // values, and the haze factor.
    const std::uint16_t* sampleEntries;
    const std::uint32_t* sampleValues;
    std::int32_t h;
    // The flat fill: the hazed colour, blue first.
    std::uint8_t flat[3];
};

struct QuadRaster;
struct ClippedBox;

// A kernel with its set-up, built for the kernel's processor: the two triangles of a quad, the
// job's fill-specific fields already set; false, having drawn nothing, when the quad's numbers do
// not fit the kernels.
using QuadKernel = bool (*)(const QuadRaster& raster, const ClippedBox& box, QuadJob& job,
                            std::uint8_t* frame);

// The textured kernels blend the haze in 16 bits, exact for haze factors up to 255; a V0 nearer
// than depth 0 gives more, and such quads take the 64-bit path.
constexpr std::int32_t maxKernelHaze = 255;

// The layout of a prepared texture's samples: T1's (alpha, beta) at beta * 128 + alpha, T2's
// (gamma, delta) at (129 - gamma) * 128 + 128 - delta.
constexpr int sampleRowShift = 7;
constexpr int secondSampleBase = 129 * 128 + 128;
constexpr int sampleCount = 129 * 128;

// A variant without a kernel of its own for a fill leaves it null: the 64-bit path fills alone.
struct QuadKernels {
    QuadKernel textured;
    QuadKernel flat;
};

QuadKernels scalarQuadKernels();
QuadKernels ssse3QuadKernels();
QuadKernels avx2QuadKernels();

// Near a row's end, where a lane group does not fit: lane i's colour (blue in its low byte) goes to
// pixel i from `out` on where write[i] is set, for i < room. Built for the baseline processor,
// so both vector kernels share it.
void storeLanesPixelByPixel(std::uint8_t* out, const std::uint32_t* colour, const std::int32_t* write,
                            int room);
