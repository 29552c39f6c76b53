#pragma once
// The walk down a quad's rows that every lane kernel shares: the four coordinates in the four
// 32-bit lanes of one SSE2 vector, carried from row to row at the box's left column and from there
// to each row's first column. Only the kernels' files include this, each built for its own
// processor, so everything here has internal linkage: no file's copy can stand in for another's.
#include <emmintrin.h>

#include "render/fill_rows.h"
#include "render/image.h"

namespace {

// Lane k holds coordinate k.
struct FourCoordinates {
    __m128i q;
    __m128i r;
};

class QuadWalk {
public:
    // For rows whose first columns lie up to `width` columns right of the box's left column.
    QuadWalk(const QuadCoordinates& c, int width)
        : d_(load(c.d)),
          dLess1_(_mm_sub_epi32(d_, _mm_set1_epi32(1))),
          row_{load(c.q), load(c.r)},
          down_{load(c.downQ), load(c.downR)} {
        const FourCoordinates column{load(c.columnQ), load(c.columnR)};
        columns_[0] = {_mm_setzero_si128(), _mm_setzero_si128()};
        for (int i = 1; i <= 8; ++i) {
            columns_[i] = add(columns_[i - 1], column);
        }
        eights_[0] = columns_[0];
        for (int i = 1; i <= width / 8; ++i) {
            eights_[i] = add(eights_[i - 1], columns_[8]);
        }
    }

    // v plus a step, both with remainders in 0..d - 1, carried back into that range.
    FourCoordinates add(FourCoordinates v, FourCoordinates step) const {
        const __m128i r = _mm_add_epi32(v.r, step.r);
        const __m128i over = _mm_cmpgt_epi32(r, dLess1_);  // -1 where set
        return {_mm_sub_epi32(_mm_add_epi32(v.q, step.q), over), _mm_sub_epi32(r, _mm_and_si128(over, d_))};
    }
    // What i = 0..8 columns right add.
    const FourCoordinates& columns(int i) const { return columns_[i]; }
    // The coordinates `right` columns right of the box's left column on the current row, from two
    // tables rather than a loop, whose varying length the processor would mispredict.
    FourCoordinates at(int right) const { return add(add(row_, eights_[right / 8]), columns_[right % 8]); }
    void nextRow() { row_ = add(row_, down_); }

private:
    static __m128i load(const std::int32_t* lanes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
    }

    __m128i d_, dLess1_;
    FourCoordinates row_, down_;
    FourCoordinates columns_[9];
    FourCoordinates eights_[frameWidth / 8 + 1];  // i groups of 8 columns right
};

}  // namespace
