#pragma once
// What the lane kernels share: each row's span from the quad's span conditions, two rows at a time
// in SSE2 doubles, and the walk down the rows, the four coordinates in the four 32-bit lanes of one
// SSE2 vector, carried from row to row at the box's left column and from there to each row's first
// column. Without SSE2 the same steps are written in plain C++, one row and one lane at a time,
// with the same bits. Only the kernels' files include this, each built for its own processor, so
// everything here has internal linkage: no file's copy can stand in for another's.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>

#include "render/fill_rows.h"
#include "render/image.h"

namespace {

#if defined(__SSE2__)

// Fills spans[j] for rows j = 0 .. job.rowCount - 1, and one row more where the count is odd.
inline void rowSpans(const QuadJob& job, RowSpan* spans) {
    struct Condition {
        __m128d n, twoRows, inverse, lower, upper;
    };
    Condition conditions[2][3];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 3; ++i) {
            const SpanCondition& c = job.spanConditions[t][i];
            conditions[t][i] = {_mm_setr_pd(c.n, c.n + c.down), _mm_set1_pd(2 * c.down),
                                _mm_set1_pd(c.inverse), _mm_set1_pd(c.lower), _mm_set1_pd(c.upper)};
        }
    }
    const __m128d boxLeft = _mm_set1_pd(spanOffset - job.left);
    const __m128d boxRight = _mm_set1_pd(spanOffset + job.left + job.width - 1);
    const __m128i offset = _mm_set1_epi32(spanOffset);
    // F of the lower bound in lanes 0, 1 and of the upper in lanes 2, 3, for two rows of one
    // triangle, or 0 in all four where its span is empty (lo > hi, that is the two F sum to less
    // than 2 spanOffset).
    const auto floors = [&](Condition(&triangle)[3]) {
        __m128d lower = boxLeft, upper = boxRight;
        for (Condition& c : triangle) {
            const __m128d u = _mm_mul_pd(c.n, c.inverse);
            lower = _mm_min_pd(lower, _mm_sub_pd(c.lower, u));
            upper = _mm_min_pd(upper, _mm_sub_pd(c.upper, u));
            c.n = _mm_add_pd(c.n, c.twoRows);
        }
        const __m128i f = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_max_pd(lower, _mm_setzero_pd())),
                                             _mm_cvttpd_epi32(_mm_max_pd(upper, _mm_setzero_pd())));
        const __m128i sums = _mm_add_epi32(f, _mm_shuffle_epi32(f, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_and_si128(
            f, _mm_cmpgt_epi32(sums, _mm_sub_epi32(_mm_add_epi32(offset, offset), _mm_set1_epi32(1))));
    };
    for (int j = 0; j < job.rowCount; j += 2) {
        const __m128i first = floors(conditions[0]);
        const __m128i second = floors(conditions[1]);
        const __m128i more = _mm_cmpgt_epi32(first, second);
        const __m128i most = _mm_or_si128(_mm_and_si128(more, first), _mm_andnot_si128(more, second));
        // (lo, hi) of row j, then of row j + 1; where both triangles are empty, lo is spanOffset
        // and hi -spanOffset, saturated to 16 bits.
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(offset, most), _mm_sub_epi32(most, offset));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(spans + j),
                         _mm_unpacklo_epi16(packed, _mm_shuffle_epi32(packed, _MM_SHUFFLE(3, 3, 3, 3))));
    }
}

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

inline void storeCoordinates(const FourCoordinates& c, std::int32_t (&q)[4], std::int32_t (&r)[4]) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), c.q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r), c.r);
}

#else

// As the SSE2 form above, one row at a time. Every N stays an integer below 2^52, so the sums
// are exact in any order, and the floors lie in 0 .. spanOffset + frameWidth, where the
// conversion is exact too.
inline void rowSpans(const QuadJob& job, RowSpan* spans) {
    double n[2][3];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 3; ++i) {
            n[t][i] = job.spanConditions[t][i].n;
        }
    }
    const double boxLeft = spanOffset - job.left;
    const double boxRight = spanOffset + job.left + job.width - 1;
    const auto saturated = [](std::int32_t v) {
        return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
    };
    for (int j = 0; j < job.rowCount; ++j) {
        std::int32_t lowerMost = 0, upperMost = 0;
        for (int t = 0; t < 2; ++t) {
            double lower = boxLeft, upper = boxRight;
            for (int i = 0; i < 3; ++i) {
                const SpanCondition& c = job.spanConditions[t][i];
                const double u = n[t][i] * c.inverse;
                lower = std::min(lower, c.lower - u);
                upper = std::min(upper, c.upper - u);
                n[t][i] += c.down;
            }
            const auto lowerFloor = static_cast<std::int32_t>(std::max(lower, 0.0));
            const auto upperFloor = static_cast<std::int32_t>(std::max(upper, 0.0));
            if (lowerFloor + upperFloor > 2 * spanOffset - 1) {
                lowerMost = std::max(lowerMost, lowerFloor);
                upperMost = std::max(upperMost, upperFloor);
            }
        }
        spans[j] = {saturated(spanOffset - lowerMost), saturated(upperMost - spanOffset)};
    }
}

struct FourCoordinates {
    std::int32_t q[4];
    std::int32_t r[4];
};

class QuadWalk {
public:
    QuadWalk(const QuadCoordinates& c, int width) : coordinates_(c), row_(), down_(), columns_{}, eights_{} {
        for (int k = 0; k < 4; ++k) {
            row_.q[k] = c.q[k];
            row_.r[k] = c.r[k];
            down_.q[k] = c.downQ[k];
            down_.r[k] = c.downR[k];
        }
        FourCoordinates column{};
        for (int k = 0; k < 4; ++k) {
            column.q[k] = c.columnQ[k];
            column.r[k] = c.columnR[k];
        }
        for (int i = 1; i <= 8; ++i) {
            columns_[i] = add(columns_[i - 1], column);
        }
        for (int i = 1; i <= width / 8; ++i) {
            eights_[i] = add(eights_[i - 1], columns_[8]);
        }
    }

    FourCoordinates add(FourCoordinates v, const FourCoordinates& step) const {
        for (int k = 0; k < 4; ++k) {
            v.r[k] += step.r[k];
            const std::int32_t over = v.r[k] > coordinates_.d[k] - 1 ? 1 : 0;
            v.q[k] += step.q[k] + over;
            v.r[k] -= over * coordinates_.d[k];
        }
        return v;
    }
    const FourCoordinates& columns(int i) const { return columns_[i]; }
    FourCoordinates at(int right) const { return add(add(row_, eights_[right / 8]), columns_[right % 8]); }
    void nextRow() { row_ = add(row_, down_); }

private:
    const QuadCoordinates& coordinates_;
    FourCoordinates row_, down_;
    FourCoordinates columns_[9];
    FourCoordinates eights_[frameWidth / 8 + 1];
};

inline void storeCoordinates(const FourCoordinates& c, std::int32_t (&q)[4], std::int32_t (&r)[4]) {
    std::copy(c.q, c.q + 4, q);
    std::copy(c.r, c.r + 4, r);
}

#endif

}  // namespace
