// The quad kernels 8 pixels at a time in 32-bit AVX2 lanes. Built with -mavx2 and called only
// when the processor reports AVX2, so this file includes nothing whose inline code the rest of
// the program could share (image.h only for its constants).
#if defined(__AVX2__)
#include <immintrin.h>

#include <cstdint>

#include "render/fill_rows.h"
#include "render/fill_rows_walk.h"
#include "render/image.h"

namespace {

constexpr int lanes = 8;

// What stepping the four coordinates along a row takes, the same for every row of a quad: lane i
// of lane* holds what i columns add, group* what 8 columns add, and d the divisor of coordinate k
// in d[k / 2]. The quotients are held one more than they are, for the carry of `add`.
struct QuadSteps {
    explicit QuadSteps(const QuadCoordinates& c, const QuadWalk& walk) {
        // Column counts 0..7 in the rows of a 4 x 8 table, turned into one vector per coordinate.
        const auto transposed = [&](__m128i FourCoordinates::*part, __m256i out[4]) {
            __m256i pair[4];
            for (int i = 0; i < 4; ++i) {
                pair[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(walk.columns(i).*part),
                                                  walk.columns(i + 4).*part, 1);
            }
            const __m256i t0 = _mm256_unpacklo_epi32(pair[0], pair[1]);
            const __m256i t1 = _mm256_unpackhi_epi32(pair[0], pair[1]);
            const __m256i t2 = _mm256_unpacklo_epi32(pair[2], pair[3]);
            const __m256i t3 = _mm256_unpackhi_epi32(pair[2], pair[3]);
            out[0] = _mm256_unpacklo_epi64(t0, t2);
            out[1] = _mm256_unpackhi_epi64(t0, t2);
            out[2] = _mm256_unpacklo_epi64(t1, t3);
            out[3] = _mm256_unpackhi_epi64(t1, t3);
        };
        transposed(&FourCoordinates::q, laneQ);
        transposed(&FourCoordinates::r, laneR);
        alignas(16) std::int32_t eightQ[4], eightR[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(eightQ), walk.columns(lanes).q);
        _mm_store_si128(reinterpret_cast<__m128i*>(eightR), walk.columns(lanes).r);
        const __m256i one = _mm256_set1_epi32(1);
        for (int k = 0; k < 4; ++k) {
            laneQ[k] = _mm256_add_epi32(laneQ[k], one);
            groupQ[k] = _mm256_set1_epi32(eightQ[k] + 1);
            groupR[k] = _mm256_set1_epi32(eightR[k]);
        }
        d[0] = _mm256_set1_epi32(c.d[0]);
        d[1] = _mm256_set1_epi32(c.d[2]);
    }
    __m256i laneQ[4], laneR[4], groupQ[4], groupR[4], d[2];
};

// The coordinates of a row's first pixel, lane k for coordinate k.
struct RowStart {
    alignas(16) std::int32_t q[4];
    alignas(16) std::int32_t r[4];
};

// Coordinate k of 8 pixels: quotient q[k] with remainder r[k]. The loops over k are unrolled, so
// that the compiler keeps all eight in registers.
struct Coordinates {
    __m256i q[4], r[4];

    // Coordinate k plus (stepQ - 1, stepR), the remainder carried back below d.
    [[gnu::always_inline]] void add(int k, __m256i stepQ, __m256i stepR, __m256i d) {
        r[k] = _mm256_add_epi32(r[k], stepR);
        const __m256i below = _mm256_cmpgt_epi32(d, r[k]);  // -1 where no carry
        q[k] = _mm256_add_epi32(_mm256_add_epi32(q[k], stepQ), below);
        r[k] = _mm256_sub_epi32(r[k], _mm256_andnot_si256(below, d));
    }
    // Lane i at i columns right of `start`, the coordinates of a row's first pixel.
    [[gnu::always_inline]] Coordinates(const QuadSteps& steps, const RowStart& start) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            q[k] = _mm256_set1_epi32(start.q[k]);
            r[k] = _mm256_set1_epi32(start.r[k]);
            add(k, steps.laneQ[k], steps.laneR[k], steps.d[k / 2]);
        }
    }
    // 8 columns right.
    [[gnu::always_inline]] void next(const QuadSteps& steps) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            add(k, steps.groupQ[k], steps.groupR[k], steps.d[k / 2]);
        }
    }
    // Truncated toward zero, as the reference divides: one more for a negative q with a remainder.
    __m256i truncated(int k) const {
        const __m256i zero = _mm256_setzero_si256();
        return _mm256_sub_epi32(
            q[k], _mm256_andnot_si256(_mm256_cmpeq_epi32(r[k], zero), _mm256_cmpgt_epi32(zero, q[k])));
    }
};

__m256i laneIndex() {
    return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
}

// Lanes i < n.
__m256i firstLanes(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), laneIndex());
}

// Writes the blue, green and red bytes of each lane's colour where `write` is set to 8 pixels of
// 3 bytes from p on; the other pixels keep their bytes. With room for all 8, the 24 bytes are
// read and rewritten whole.
inline void storePixels(std::uint8_t* p, __m256i colour, __m256i write, int room) {
    if (room < lanes) {
        alignas(32) std::uint32_t c[lanes];
        alignas(32) std::int32_t w[lanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(c), colour);
        _mm256_store_si256(reinterpret_cast<__m256i*>(w), write);
        storeLanesPixelByPixel(p, c, w, room);
        return;
    }
    const __m128i expandFirst = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    const __m128i expandSecond =
        _mm_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
    const __m128i packFirst = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    const __m128i packSecond = _mm_setr_epi8(-128, -128, -128, -128, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14);
    const __m128i bytes0to15 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i bytes8to23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m256i old = _mm256_setr_m128i(_mm_shuffle_epi8(bytes0to15, expandFirst),
                                          _mm_shuffle_epi8(bytes8to23, expandSecond));
    const __m256i merged = _mm256_blendv_epi8(old, colour, write);
    const __m128i first = _mm_shuffle_epi8(_mm256_castsi256_si128(merged), packFirst);
    const __m128i second = _mm_or_si128(_mm_shuffle_epi8(_mm256_extracti128_si256(merged, 1), packSecond),
                                        _mm_srli_si128(first, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), second);
}

// Both coordinates at least 1 and their sum at most 128.
__m256i coversTextured(__m256i a, __m256i b) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_add_epi32(a, b), _mm256_set1_epi32(128)),
                               _mm256_and_si256(_mm256_cmpgt_epi32(a, zero), _mm256_cmpgt_epi32(b, zero)));
}

// Both coordinates at least 0 and their sum at most 128.
__m256i coversFlat(__m256i a, __m256i b) {
    const __m256i less = _mm256_set1_epi32(-1);
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_add_epi32(a, b), _mm256_set1_epi32(128)),
                               _mm256_and_si256(_mm256_cmpgt_epi32(a, less), _mm256_cmpgt_epi32(b, less)));
}

// The entry of the prepared sample of each lane that either triangle covers, T1 first; 0, a
// skipped sample, in the other lanes.
__m256i sampleIndex(const Coordinates& c, __m256i lanesInRow) {
    const __m256i alpha = c.q[0], beta = c.q[1], gamma = c.q[2], delta = c.q[3];
    const __m256i first = coversTextured(alpha, beta);
    const __m256i covered =
        _mm256_and_si256(_mm256_or_si256(first, coversTextured(gamma, delta)), lanesInRow);
    const __m256i firstIndex = _mm256_add_epi32(_mm256_slli_epi32(beta, sampleRowShift), alpha);
    const __m256i secondIndex = _mm256_sub_epi32(
        _mm256_sub_epi32(_mm256_set1_epi32(secondSampleBase), _mm256_slli_epi32(gamma, sampleRowShift)),
        delta);
    return _mm256_and_si256(covered, _mm256_blendv_epi8(secondIndex, firstIndex, first));
}

// What the textured fill of one quad holds in every lane: the haze, blended in 16 bits, exact
// while h <= 255, as bytes (q h + (255 - h) 255) >> 8.
struct Haze {
    explicit Haze(std::int32_t h)
        : factor(_mm256_set1_epi16(static_cast<std::int16_t>(h))),
          base(_mm256_set1_epi16(static_cast<std::int16_t>((255 - h) * 255))) {}
    // The top byte of each lane is left meaningless.
    __m256i of(__m256i sample) const {
        const __m256i zero = _mm256_setzero_si256();
        return _mm256_packus_epi16(blend(_mm256_unpacklo_epi8(sample, zero)),
                                   blend(_mm256_unpackhi_epi8(sample, zero)));
    }
    __m256i factor, base;

private:
    __m256i blend(__m256i q) const {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(q, factor), base), 8);
    }
};

// The textured fill in two passes over batches of lane groups: the first finds each group's
// sample entries, the second reads and stores them. The reads, which mostly miss the first-level
// cache, then follow one another without the coordinate work in between, so that many are in
// flight at once.
class TexturedBatches {
public:
    explicit TexturedBatches(const QuadJob& job)
        : haze_(job.h),
          entries_(job.sampleEntries),
          values_(reinterpret_cast<const int*>(job.sampleValues)) {}
    ~TexturedBatches() { flush(); }
    TexturedBatches(const TexturedBatches&) = delete;
    TexturedBatches& operator=(const TexturedBatches&) = delete;

    void row(const QuadSteps& steps, const RowStart& start, int count, int room, std::uint8_t* out) {
        if (size_ + (count + lanes - 1) / lanes > batch) {
            flush();
        }
        Coordinates c(steps, start);
        // A local count, so that the stores into the batch cannot make the compiler reload it.
        int size = size_;
        const QuadSteps* groupSteps = &steps;
        for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes, c.next(*groupSteps), ++size) {
            // The steps read from memory in every group: hoisted out of the loop, they would not fit
            // the registers and be copied to the stack once a row.
            asm("" : "+r"(groupSteps));
            const __m256i index = sampleIndex(c, firstLanes(count - i));
            _mm256_store_si256(reinterpret_cast<__m256i*>(index_[size]), index);
            // Each lane's entry asked for now, read in the second pass: in the program, which composes
            // a frame every 10 ms, most of them are no longer in any cache by then. The indices come
            // from the register, not from the store just made, which the loads would wait for.
            prefetchEntries(_mm256_castsi256_si128(index));
            prefetchEntries(_mm256_extracti128_si256(index, 1));
            out_[size] = out;
            room_[size] = room;
        }
        size_ = size;
    }

private:
    void prefetchEntries(__m128i index) const {
        const auto at = [this](int i) { return reinterpret_cast<const char*>(entries_ + i); };
        _mm_prefetch(at(_mm_cvtsi128_si32(index)), _MM_HINT_T0);
        _mm_prefetch(at(_mm_extract_epi32(index, 1)), _MM_HINT_T0);
        _mm_prefetch(at(_mm_extract_epi32(index, 2)), _MM_HINT_T0);
        _mm_prefetch(at(_mm_extract_epi32(index, 3)), _MM_HINT_T0);
    }
    void flush() {
        // Locals, which the stores into the frame cannot make the compiler reload.
        const std::uint16_t* entries = entries_;
        const int* values = values_;
        const Haze haze = haze_;
        const __m256i kindRaw = _mm256_set1_epi32(0x00FFFFFF);
        const __m256i kindFiltered = _mm256_set1_epi32(0x01FFFFFF);
        const int size = size_;
        for (int g = 0; g < size; ++g) {
            // Plain loads: on the processors measured they beat the gather instruction.
            const std::int32_t* at = index_[g];
            const __m256i sample =
                _mm256_setr_epi32(values[entries[at[0]]], values[entries[at[1]]], values[entries[at[2]]],
                                  values[entries[at[3]]], values[entries[at[4]]], values[entries[at[5]]],
                                  values[entries[at[6]]], values[entries[at[7]]]);
            // Kind 1 (raw) or 2 (filtered) in the top byte.
            const __m256i write = _mm256_cmpgt_epi32(sample, kindRaw);
            const __m256i filtered = _mm256_cmpgt_epi32(sample, kindFiltered);
            storePixels(out_[g], _mm256_blendv_epi8(sample, haze.of(sample), filtered), write, room_[g]);
        }
        size_ = 0;
    }

    // At least the groups of a whole row.
    static constexpr int batch = 128;
    Haze haze_;
    alignas(32) std::int32_t index_[batch][lanes];
    const std::uint16_t* entries_;
    const int* values_;
    std::uint8_t* out_[batch];
    int size_ = 0;
    int room_[batch];
};

void flatRow(__m256i colour, const QuadSteps& steps, const RowStart& start, int count, int room,
             std::uint8_t* out) {
    Coordinates c(steps, start);
    for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes, c.next(steps)) {
        const __m256i write = _mm256_and_si256(_mm256_or_si256(coversFlat(c.truncated(0), c.truncated(1)),
                                                               coversFlat(c.truncated(2), c.truncated(3))),
                                               firstLanes(count - i));
        if (!_mm256_testz_si256(write, write)) {
            storePixels(out, colour, write, room);
        }
    }
}

// As rowSpans of fill_rows_walk.h, four rows at a time: fills spans[j] for rows j = 0 ..
// job.rowCount - 1, and up to three rows more.
void rowSpans4(const QuadJob& job, RowSpan* spans) {
    struct Condition {
        __m256d n, fourRows, inverse, lower, upper;
    };
    Condition conditions[2][3];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 3; ++i) {
            const SpanCondition& c = job.spanConditions[t][i];
            conditions[t][i] = {_mm256_setr_pd(c.n, c.n + c.down, c.n + 2 * c.down, c.n + 3 * c.down),
                                _mm256_set1_pd(4 * c.down), _mm256_set1_pd(c.inverse),
                                _mm256_set1_pd(c.lower), _mm256_set1_pd(c.upper)};
        }
    }
    const __m256d boxLeft = _mm256_set1_pd(spanOffset - job.left);
    const __m256d boxRight = _mm256_set1_pd(spanOffset + job.left + job.width - 1);
    const __m128i offset = _mm_set1_epi32(spanOffset);
    const __m128i emptyBelow = _mm_set1_epi32(2 * spanOffset - 1);
    // F of the lower bound (in `lower`) and of the upper for four rows of one triangle, or 0 where
    // its span is empty.
    const auto floors = [&](Condition(&triangle)[3], __m128i& lowerFloor, __m128i& upperFloor) {
        __m256d lower = boxLeft, upper = boxRight;
        for (Condition& c : triangle) {
            const __m256d u = _mm256_mul_pd(c.n, c.inverse);
            lower = _mm256_min_pd(lower, _mm256_sub_pd(c.lower, u));
            upper = _mm256_min_pd(upper, _mm256_sub_pd(c.upper, u));
            c.n = _mm256_add_pd(c.n, c.fourRows);
        }
        lowerFloor = _mm256_cvttpd_epi32(_mm256_max_pd(lower, _mm256_setzero_pd()));
        upperFloor = _mm256_cvttpd_epi32(_mm256_max_pd(upper, _mm256_setzero_pd()));
        const __m128i nonEmpty = _mm_cmpgt_epi32(_mm_add_epi32(lowerFloor, upperFloor), emptyBelow);
        lowerFloor = _mm_and_si128(lowerFloor, nonEmpty);
        upperFloor = _mm_and_si128(upperFloor, nonEmpty);
    };
    for (int j = 0; j < job.rowCount; j += 4) {
        __m128i lower1, upper1, lower2, upper2;
        floors(conditions[0], lower1, upper1);
        floors(conditions[1], lower2, upper2);
        // Where both triangles are empty, lo is spanOffset and hi -spanOffset, saturated to 16 bits.
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(offset, _mm_max_epi32(lower1, lower2)),
                                               _mm_sub_epi32(_mm_max_epi32(upper1, upper2), offset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(spans + j),
                         _mm_unpacklo_epi16(packed, _mm_srli_si128(packed, 8)));
    }
}

// Every row of the quad with a span: `row(steps, the coordinates at the span's first column, count,
// room, out)`.
template <typename Row>
void eachRow(const QuadJob& job, Row row) {
    RowSpan spans[frameHeight];
    rowSpans4(job, spans);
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
    QuadWalk walk(job.coordinates, job.width);
    const QuadSteps steps(job.coordinates, walk);
    for (int j = 0; j < first; ++j) {
        walk.nextRow();
    }
    // Every row's first coordinates first, in a loop of their own without branches: the row loop
    // mispredicts where each row's groups end, and then needs only to load the next row's.
    RowStart starts[frameHeight];
    for (int j = first; j < end; ++j, walk.nextRow()) {
        const RowSpan span = spans[j];
        const FourCoordinates start = walk.at(span.lo <= span.hi ? span.lo - job.left : 0);
        _mm_store_si128(reinterpret_cast<__m128i*>(starts[j].q), start.q);
        _mm_store_si128(reinterpret_cast<__m128i*>(starts[j].r), start.r);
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

void texturedQuad(const QuadJob& job) {
    TexturedBatches batches(job);
    eachRow(job, [&](const QuadSteps& steps, const RowStart& start, int count, int room, std::uint8_t* out) {
        batches.row(steps, start, count, room, out);
    });
}

void flatQuad(const QuadJob& job) {
    const __m256i colour = _mm256_set1_epi32(job.flat[0] | job.flat[1] << 8 | job.flat[2] << 16);
    eachRow(job, [&](const QuadSteps& steps, const RowStart& start, int count, int room, std::uint8_t* out) {
        flatRow(colour, steps, start, count, room, out);
    });
}

}  // namespace

QuadKernels avx2QuadKernels() {
    return {texturedQuad, flatQuad};
}

#else

#include "render/fill_rows.h"

// A build for processors without the instruction set has no kernels of this variant.
QuadKernels avx2QuadKernels() {
    return {};
}

#endif
