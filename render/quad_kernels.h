#pragma once
// The vector quad kernels, each per-pixel step written once over a lane type L of 32-bit lanes
// (quad_lanes_128.h, quad_lanes_256.h) and built once per instruction set by the file that
// includes this with its lanes. They write the bytes of the scalar rule (raster_math.h, the
// reference fills) that the equality tests hold every variant to. Only the kernels' files include
// this, each built for its own processor, so everything here has internal linkage.
#include <cstdint>

#include "render/image.h"
#include "render/prepared_texture.h"
#include "render/quad_job.h"
#include "render/quad_lanes_128.h"
#include "render/quad_setup.h"
#include "render/quad_walk.h"
#include "render/raster_math.h"

namespace {

// The walk of every vector kernel, in four 128-bit lanes.
using Walk = QuadWalk<Lanes128>;
using WalkCoordinates = Walk::Coordinates;

// What stepping the four coordinates along a row takes, the same for every row of a quad: lane i
// of lane* holds what i columns add, group* what L::count columns add, and d the divisor of
// coordinate k in d[k / 2]. The quotients are held one more than they are, for the carry of `add`,
// and lane* `offset` less on top, so that a row's coordinates come out `offset` less than they are.
template <typename L>
struct QuadSteps {
    using I = typename L::I;
    QuadSteps(const QuadCoordinates& c, const Walk& walk, std::int32_t offset) {
        // Straight from the walk's table, which the compiler would otherwise copy first.
        L::transposed([&](int i) { return walk.columns(i).q; }, laneQ);
        L::transposed([&](int i) { return walk.columns(i).r; }, laneR);
        alignas(16) std::int32_t groupQs[4], groupRs[4];
        Lanes128::store(groupQs, walk.columns(L::count).q);
        Lanes128::store(groupRs, walk.columns(L::count).r);
        const I one = L::set(1);
        const I laneExtra = L::set(1 - offset);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            laneQ[k] = L::add(laneQ[k], laneExtra);
            groupQ[k] = L::add(L::set(groupQs[k]), one);
            groupR[k] = L::set(groupRs[k]);
        }
        d[0] = L::set(c.d[0]);
        d[1] = L::set(c.d[2]);
    }
    I laneQ[4], laneR[4], groupQ[4], groupR[4], d[2];
};

// The coordinates of a row's first pixel, lane k for coordinate k.
struct RowStart {
    alignas(16) std::int32_t q[4];
    alignas(16) std::int32_t r[4];
};

// Coordinate k of L::count pixels: quotient q[k] with remainder r[k]. The loops over k are
// unrolled, so that the compiler keeps all of them in registers.
template <typename L>
struct Coordinates {
    using I = typename L::I;
    I q[4], r[4];

    // Coordinate k plus (stepQ - 1, stepR), the remainder carried back below d.
    [[gnu::always_inline]] void add(int k, I stepQ, I stepR, I d) {
        r[k] = L::add(r[k], stepR);
        const I below = L::greater(d, r[k]);  // -1 where no carry
        q[k] = L::add(L::add(q[k], stepQ), below);
        r[k] = L::sub(r[k], L::andNot(below, d));
    }
    // Lane i at i columns right of `start`, the coordinates of a row's first pixel.
    [[gnu::always_inline]] Coordinates(const QuadSteps<L>& steps, const RowStart& start) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            q[k] = L::set(start.q[k]);
            r[k] = L::set(start.r[k]);
            add(k, steps.laneQ[k], steps.laneR[k], steps.d[k / 2]);
        }
    }
    // L::count columns right.
    [[gnu::always_inline]] void next(const QuadSteps<L>& steps) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            add(k, steps.groupQ[k], steps.groupR[k], steps.d[k / 2]);
        }
    }
    // Truncated toward zero, as the reference divides: one more for a negative q with a remainder.
    I truncated(int k) const {
        const I zero = L::zero();
        return L::sub(q[k], L::andNot(L::equal(r[k], zero), L::greater(zero, q[k])));
    }
};

// Lanes i < n.
template <typename L>
typename L::I firstLanes(int n) {
    return L::greater(L::set(n), L::laneIndex());
}

// Both coordinates at least 0 and their sum at most 128.
template <typename L>
typename L::I coversFlat(typename L::I a, typename L::I b) {
    const typename L::I less = L::set(-1);
    return L::andNot(L::greater(L::add(a, b), L::set(128)),
                     L::bitAnd(L::greater(a, less), L::greater(b, less)));
}

// Negative where the triangle of coordinates a and b misses the pixel. The textured fill holds its
// coordinates one less than they are (QuadSteps), so that a triangle covers a pixel, both
// coordinates at least 1 and their sum at most 128, exactly where none of a, b and 126 - a - b is
// negative, and the sign bit of their bitwise or is clear.
template <typename L>
typename L::I missesTextured(typename L::I a, typename L::I b) {
    return L::bitOr(L::bitOr(a, b), L::sub(L::set(fullSide - 2), L::add(a, b)));
}

// The entry of the prepared sample of each lane that either triangle covers, T1 first; 0, a
// skipped sample, in the other lanes and where `outOfRow` is negative.
template <typename L>
typename L::I sampleIndex(const Coordinates<L>& c, typename L::I outOfRow, typename L::I firstBase) {
    using I = typename L::I;
    const I alpha = c.q[0], beta = c.q[1], gamma = c.q[2], delta = c.q[3];
    const I missesFirst = missesTextured<L>(alpha, beta);
    const I missesBoth = L::bitAnd(missesFirst, missesTextured<L>(gamma, delta));
    // The indices of quad_job.h, of coordinates one less: firstBase is firstIndex(1, 1).
    const I firstIndex = L::add(L::add(L::template shiftLeft<sampleRowShift>(beta), alpha), firstBase);
    const I secondIndex = L::sub(
        L::sub(L::set(PreparedTexture::secondIndex(1, 1)), L::template shiftLeft<sampleRowShift>(gamma)),
        delta);
    return L::zeroWhereNegative(L::bitOr(missesBoth, outOfRow),
                                L::selectWhereNegative(missesFirst, secondIndex, firstIndex));
}

// What the textured fill of one quad holds in every lane: the haze, blended in 16 bits, exact
// while h <= 255, as bytes (q h + (255 - h) 255) >> 8.
template <typename L>
struct Haze {
    using I = typename L::I;
    explicit Haze(std::int32_t h)
        : factor(L::set16(static_cast<std::int16_t>(h))),
          base(L::set16(static_cast<std::int16_t>((255 - h) * 255))) {}
    // The top byte of each lane is left meaningless.
    I of(I sample) const { return L::packBytes(blend(L::bytesLow(sample)), blend(L::bytesHigh(sample))); }
    I factor, base;

private:
    I blend(I q) const { return L::template shiftRight16<8>(L::add16(L::multiply16(q, factor), base)); }
};

// Writes lane i's colour to pixel i from p on where `write` is set, for the `room` pixels left in
// the frame's row: with room for every lane in one store of the lanes' bytes, else pixel by pixel.
template <typename L>
void storePixels(std::uint8_t* p, typename L::I colour, typename L::I write, int room) {
    if (room >= L::count) {
        L::storePixels(p, colour, write);
        return;
    }
    alignas(32) std::int32_t c[L::count];
    alignas(32) std::int32_t w[L::count];
    L::store(c, colour);
    L::store(w, write);
    storeLanesPixelByPixel(p, reinterpret_cast<const std::uint32_t*>(c), w, room);
}

// The textured fill in two passes over batches of lane groups: the first finds each group's
// sample entries, the second reads and stores them. The reads, which mostly miss the first-level
// cache, then follow one another without the coordinate work in between, so that many are in
// flight at once.
template <typename L>
class TexturedBatches {
public:
    using I = typename L::I;
    explicit TexturedBatches(const QuadJob& job)
        : haze_(job.h),
          entries_(job.sampleEntries),
          values_(reinterpret_cast<const int*>(job.sampleValues)) {}
    ~TexturedBatches() { flush(); }
    TexturedBatches(const TexturedBatches&) = delete;
    TexturedBatches& operator=(const TexturedBatches&) = delete;

    void row(const QuadSteps<L>& steps, const RowStart& start, int count, int room, std::uint8_t* out) {
        // A row has at least one pixel.
        const int groups = static_cast<int>((static_cast<unsigned>(count) + L::count - 1) / L::count);
        if (size_ + groups > batch) {
            flush();
        }
        Coordinates<L> c(steps, start);
        // A local count and table, so that the stores into the batch cannot make the compiler reload
        // them.
        int size = size_;
        const std::uint16_t* entries = entries_;
        const QuadSteps<L>* groupSteps = &steps;
        const GroupConstants* constants = &constants_;
        // Lane i is in the row while this is not negative.
        I lanesLeft = L::sub(L::set(count - 1), L::laneIndex());
        for (const int end = size + groups; size < end; c.next(*groupSteps), ++size, out += 3 * L::count) {
            // The steps read from memory in every group: hoisted out of the loop, they would not fit
            // the registers and be copied to the stack once a row.
            // So are these constants, which would otherwise be made again every row.
            asm("" : "+r"(groupSteps), "+r"(constants));
            const I index = sampleIndex<L>(c, lanesLeft, constants->firstBase);
            lanesLeft = L::sub(lanesLeft, constants->groupLanes);
            L::store(index_[size], index);
            // Each lane's entry asked for now, read in the second pass: in the program, which composes
            // a frame every 10 ms, most of them are no longer in any cache by then.
            L::prefetch(entries, index_[size]);
            out_[size] = out;
        }
        // Only a row's last group can reach past the frame's row. The second pass stores that one
        // pixel by pixel, and its whole store into the scratch pixels.
        const int lastRoom = room - L::count * (groups - 1);
        if (lastRoom < L::count) {
            tails_[tailCount_++] = {out_[size - 1], lastRoom, size - 1};
            out_[size - 1] = scratch_;
        }
        size_ = size;
    }

private:
    struct GroupConstants {
        I firstBase = L::set(PreparedTexture::firstIndex(1, 1));
        I groupLanes = L::set(L::count);
    };

    // A row's last group where fewer than L::count pixels are left in the frame's row.
    struct Tail {
        std::uint8_t* out;
        int room;
        int group;
    };

    // The colours of a group's lanes from their sample entries, and where they are written.
    struct Colours {
        const int* values;
        const std::uint16_t* entries;
        const Haze<L>* haze;
        I kindRaw, kindFiltered;
        [[gnu::always_inline]] I of(const std::int32_t* at, I& write) const {
            const I sample = L::samples(values, entries, at);
            // Kind 1 (raw) or 2 (filtered) in the top byte.
            write = L::greater(sample, kindRaw);
            return L::select(L::greater(sample, kindFiltered), haze->of(sample), sample);
        }
    };

    void flush() {
        // Locals, which the stores into the frame cannot make the compiler reload.
        const std::uint16_t* entries = entries_;
        const int* values = values_;
        const Haze<L> haze = haze_;
        const Colours colours{values, entries, &haze, L::set(0x00FFFFFF), L::set(0x01FFFFFF)};
        const int size = size_;
        for (int g = 0; g < size; ++g) {
            I write;
            const I colour = colours.of(index_[g], write);
            L::storePixels(out_[g], colour, write);
        }
        // The rows' last groups that reach past the frame's row, kept apart so that the loop above
        // tests nothing and calls nothing, and keeps its constants in registers.
        for (int k = 0; k < tailCount_; ++k) {
            const Tail& tail = tails_[k];
            I write;
            const I colour = colours.of(index_[tail.group], write);
            storePixels<L>(tail.out, colour, write, tail.room);
        }
        size_ = 0;
        tailCount_ = 0;
    }

    // At least the groups of a whole row.
    static constexpr int batch = 1024 / L::count;
    Haze<L> haze_;
    GroupConstants constants_;
    alignas(32) std::int32_t index_[batch][L::count];
    const std::uint16_t* entries_;
    const int* values_;
    int size_ = 0;
    std::uint8_t* out_[batch];
    // Every row has a group, and at most one tail.
    Tail tails_[batch];
    int tailCount_ = 0;
    // Where a tail's group stores all its lanes first: as many bytes as a group's store reads and
    // writes.
    std::uint8_t scratch_[3 * L::count] = {};
};

template <typename L>
void flatRow(typename L::I colour, const QuadSteps<L>& steps, const RowStart& start, int count, int room,
             std::uint8_t* out) {
    using I = typename L::I;
    Coordinates<L> c(steps, start);
    for (int i = 0; i < count; i += L::count, out += 3 * L::count, room -= L::count, c.next(steps)) {
        const I write = L::bitAnd(L::bitOr(coversFlat<L>(c.truncated(0), c.truncated(1)),
                                           coversFlat<L>(c.truncated(2), c.truncated(3))),
                                  firstLanes<L>(count - i));
        if (L::any(write)) {
            storePixels<L>(out, colour, write, room);
        }
    }
}

// Every row of the quad with a span: `row(steps, the coordinates at the span's first column, count,
// room, out)`, the steps' coordinates `offset` less than they are.
template <typename L, typename Row>
void eachRow(const QuadJob& job, std::int32_t offset, Row row) {
    RowSpan spans[frameHeight + L::Rows::count];
    rowSpans<typename L::Rows>(job, spans);
    // Only the rows from the first with a span to the last: many quads are slivers, seen edge on,
    // whose boxes hold few covered pixels or none.
    int first = 0;
    while (first < job.rowCount && spans[first].lo > spans[first].hi) {
        ++first;
    }
    if (first == job.rowCount) {
        return;
    }
    int end = job.rowCount;
    while (spans[end - 1].lo > spans[end - 1].hi) {
        --end;
    }
    Walk walk(job.coordinates, job.width);
    const QuadSteps<L> steps(job.coordinates, walk, offset);
    for (int j = 0; j < first; ++j) {
        walk.nextRow();
    }
    // Every row's first coordinates first, in a loop of their own without branches: the row loop
    // mispredicts where each row's groups end, and then needs only to load the next row's.
    RowStart starts[frameHeight];
    for (int j = first; j < end; ++j, walk.nextRow()) {
        const RowSpan span = spans[j];
        const WalkCoordinates start =
            walk.at(span.lo <= span.hi ? static_cast<unsigned>(span.lo - job.left) : 0);
        Lanes128::store(starts[j].q, start.q);
        Lanes128::store(starts[j].r, start.r);
    }
    std::uint8_t* rowStart = job.rowTop - first * frameStride;
    for (int j = first; j < end; ++j, rowStart -= frameStride) {
        const RowSpan span = spans[j];
        if (span.lo > span.hi) {
            continue;
        }
        row(steps, starts[j], span.hi - span.lo + 1, frameWidth - span.lo, rowStart + 3 * span.lo);
    }
}

template <typename L>
void texturedQuad(const QuadJob& job) {
    TexturedBatches<L> batches(job);
    eachRow<L>(job, 1,
               [&](const QuadSteps<L>& steps, const RowStart& start, int count, int room, std::uint8_t* out) {
                   batches.row(steps, start, count, room, out);
               });
}

template <typename L>
void flatQuad(const QuadJob& job) {
    const typename L::I colour = L::set(job.flat[0] | job.flat[1] << 8 | job.flat[2] << 16);
    eachRow<L>(job, 0,
               [&](const QuadSteps<L>& steps, const RowStart& start, int count, int room, std::uint8_t* out) {
                   flatRow<L>(colour, steps, start, count, room, out);
               });
}

// The kernels of one lane type.
template <typename L>
QuadKernels quadKernels() {
    return {fillByKernel<texturedQuad<L>, 1>, fillByKernel<flatQuad<L>, 0>};
}

}  // namespace
