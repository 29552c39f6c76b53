#pragma once
// What every quad kernel does before its pixels: each row's span from the quad's span conditions,
// several rows at a time in the doubles of a row type, and the walk down the rows, the four
// coordinates in the four 32-bit lanes of a walk type, carried from row to row at the box's left
// column and from there to each row's first column. Written once over those types: the vector
// kernels pass 128-bit lanes (quad_lanes_128.h, quad_lanes_256.h), the scalar kernel the plain
// C++ ones below, with the same bits. Only the kernels' files include this, each built for its own
// processor, so everything here has internal linkage: no file's copy can stand in for another's.
#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/quad_job.h"

namespace {

// Fills spans[j] for rows j = 0 .. job.rowCount - 1, and up to Rows::count - 1 rows more.
//
// Every N stays an integer below 2^52, so the sums are exact in any order, and each floor F lies
// in 0 .. spanOffset + frameWidth, where the conversion is exact too. The loop works with the
// negations of the bounds' least values, the greatest of u less a condition's bound, which are
// exact negations too: the bounds are then the second operands, read from memory, and only N
// stays in registers.
template <typename Rows>
void rowSpans(const QuadJob& job, RowSpan* spans) {
    using V = typename Rows::V;
    using F = typename Rows::F;
    struct Bounds {
        V step, inverse, lower, upper;
    };
    Bounds table[2][3];
    V n[2][3];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 3; ++i) {
            const SpanCondition& c = job.spanConditions[t][i];
            n[t][i] = Rows::rows(c.n, c.down);
            table[t][i] = {Rows::set(Rows::count * c.down), Rows::set(c.inverse), Rows::set(c.lower),
                           Rows::set(c.upper)};
        }
    }
    const V boxLeft = Rows::set(job.left - spanOffset);
    const V boxRight = Rows::set(-(spanOffset + job.left + job.width - 1));
    // -F of the lower and of the upper bound for the rows of one triangle, or 0 for both where its
    // span is empty (lo > hi, that is the two F sum to less than 2 spanOffset).
    const auto floors = [&](V(&triangleN)[3], const Bounds(&triangle)[3], F& lowerFloor, F& upperFloor) {
        V lower = boxLeft, upper = boxRight;
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) {
            const V u = Rows::mul(triangleN[i], triangle[i].inverse);
            lower = Rows::max(lower, Rows::sub(u, triangle[i].lower));
            upper = Rows::max(upper, Rows::sub(u, triangle[i].upper));
            triangleN[i] = Rows::add(triangleN[i], triangle[i].step);
        }
        lowerFloor = Rows::floorAtMostZero(lower);
        upperFloor = Rows::floorAtMostZero(upper);
        Rows::keepWhereSumBelow(lowerFloor, upperFloor, 1 - 2 * spanOffset);
    };
    for (int j = 0; j < job.rowCount; j += Rows::count) {
        // Read from memory in every round: hoisted out of the loop, the bounds would not fit the
        // registers and be copied to the stack once a quad.
        const Bounds(*bounds)[3] = table;
        asm("" : "+r"(bounds));
        F lower1, upper1, lower2, upper2;
        floors(n[0], bounds[0], lower1, upper1);
        floors(n[1], bounds[1], lower2, upper2);
        // Where both triangles are empty, lo is spanOffset and hi -spanOffset, saturated to 16 bits.
        Rows::storeSpans(spans + j, Rows::offsetPlus(spanOffset, Rows::min(lower1, lower2)),
                         Rows::offsetLess(-spanOffset, Rows::min(upper1, upper2)));
    }
}

// Lane k holds coordinate k.
template <typename Four>
struct FourCoordinates {
    typename Four::I q;
    typename Four::I r;
};

template <typename Four>
class QuadWalk {
public:
    using Coordinates = FourCoordinates<Four>;

    // For rows whose first columns lie up to `width` columns right of the box's left column.
    QuadWalk(const QuadCoordinates& c, int width)
        : d_(Four::load(c.d)),
          dLess1_(Four::sub(d_, Four::set(1))),
          row_{Four::load(c.q), Four::load(c.r)},
          down_{Four::load(c.downQ), Four::load(c.downR)} {
        const Coordinates column{Four::load(c.columnQ), Four::load(c.columnR)};
        columns_[0] = {Four::zero(), Four::zero()};
#pragma GCC unroll 8
        for (int i = 1; i <= 8; ++i) {
            columns_[i] = add(columns_[i - 1], column);
        }
        eights_[0] = columns_[0];
        for (int i = 1; i <= width / 8; ++i) {
            eights_[i] = add(eights_[i - 1], columns_[8]);
        }
    }

    // v plus a step, both with remainders in 0..d - 1, carried back into that range.
    Coordinates add(const Coordinates& v, const Coordinates& step) const {
        const typename Four::I r = Four::add(v.r, step.r);
        const typename Four::I over = Four::greater(r, dLess1_);  // -1 where set
        return {Four::sub(Four::add(v.q, step.q), over), Four::sub(r, Four::bitAnd(over, d_))};
    }
    // What i = 0..8 columns right add.
    const Coordinates& columns(int i) const {
        return columns_[i];
    }
    // The coordinates `right` columns right of the box's left column on the current row, from two
    // tables rather than a loop, whose varying length the processor would mispredict. Unsigned, as
    // no span starts left of the box, so that the division is a shift.
    Coordinates at(unsigned right) const {
        return add(add(row_, eights_[right / 8]), columns_[right % 8]);
    }
    void nextRow() {
        row_ = add(row_, down_);
    }

private:
    typename Four::I d_, dLess1_;
    Coordinates row_, down_;
    Coordinates columns_[9];
    Coordinates eights_[frameWidth / 8 + 1];  // i groups of 8 columns right
};

// The plain C++ lanes: four 32-bit lanes of the walk, and one row of the row spans.
struct PlainFour {
    struct I {
        std::int32_t lane[4];
    };
    static I load(const std::int32_t* lanes) { return {{lanes[0], lanes[1], lanes[2], lanes[3]}}; }
    static I set(std::int32_t v) { return {{v, v, v, v}}; }
    static I zero() { return set(0); }
    template <typename Op>
    static I each(const I& a, const I& b, Op op) {
        return {{op(a.lane[0], b.lane[0]), op(a.lane[1], b.lane[1]), op(a.lane[2], b.lane[2]),
                 op(a.lane[3], b.lane[3])}};
    }
    static I add(const I& a, const I& b) {
        return each(a, b, [](std::int32_t x, std::int32_t y) { return x + y; });
    }
    static I sub(const I& a, const I& b) {
        return each(a, b, [](std::int32_t x, std::int32_t y) { return x - y; });
    }
    static I bitAnd(const I& a, const I& b) {
        return each(a, b, [](std::int32_t x, std::int32_t y) { return x & y; });
    }
    static I greater(const I& a, const I& b) {
        return each(a, b, [](std::int32_t x, std::int32_t y) { return x > y ? -1 : 0; });
    }
    static void store(std::int32_t* lanes, const I& v) { std::copy(v.lane, v.lane + 4, lanes); }
};

struct PlainRows {
    using V = double;
    using F = std::int32_t;
    static constexpr int count = 1;
    static V rows(double n, double) { return n; }
    static V set(double v) { return v; }
    static V mul(V a, V b) { return a * b; }
    static V add(V a, V b) { return a + b; }
    static V sub(V a, V b) { return a - b; }
    static V max(V a, V b) { return std::max(a, b); }
    static F floorAtMostZero(V v) { return static_cast<F>(std::min(v, 0.0)); }
    static void keepWhereSumBelow(F& a, F& b, std::int32_t limit) {
        if (a + b >= limit) {
            a = b = 0;
        }
    }
    static F min(F a, F b) { return std::min(a, b); }
    static F offsetPlus(std::int32_t offset, F v) { return offset + v; }
    static F offsetLess(std::int32_t offset, F v) { return offset - v; }
    static void storeSpans(RowSpan* spans, F lo, F hi) {
        const auto saturated = [](F v) {
            return static_cast<std::int16_t>(std::clamp<F>(v, INT16_MIN, INT16_MAX));
        };
        spans[0] = {saturated(lo), saturated(hi)};
    }
};

}  // namespace
