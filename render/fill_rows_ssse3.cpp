// The quad kernels 4 pixels at a time in 32-bit SSSE3 lanes, for processors without AVX2. Built
// with -mssse3 and called only when the processor reports SSSE3, so this file includes nothing
// whose inline code the rest of the program could share (image.h only for its constants). SSSE3
// has no blend or gather: blends go through masks, and the four samples are read one by one.
#if defined(__SSSE3__)
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

#include "render/fill_rows.h"
#include "render/fill_rows_walk.h"
#include "render/image.h"

namespace {

constexpr int lanes = 4;

__m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// What stepping one coordinate along a row takes, the same for every row of a quad.
struct CoordinateSteps {
    __m128i d, dLess1, laneQ, laneR, groupQ, groupR;
};

// The steps of all four coordinates: lane i of laneQ, laneR holds what i columns add, and the
// group step what 4 columns add.
struct QuadSteps {
    explicit QuadSteps(const QuadCoordinates& c, const QuadWalk& walk) {
        const auto transposed = [&](__m128i FourCoordinates::*part, __m128i out[4]) {
            const __m128i t0 = _mm_unpacklo_epi32(walk.columns(0).*part, walk.columns(1).*part);
            const __m128i t1 = _mm_unpackhi_epi32(walk.columns(0).*part, walk.columns(1).*part);
            const __m128i t2 = _mm_unpacklo_epi32(walk.columns(2).*part, walk.columns(3).*part);
            const __m128i t3 = _mm_unpackhi_epi32(walk.columns(2).*part, walk.columns(3).*part);
            out[0] = _mm_unpacklo_epi64(t0, t2);
            out[1] = _mm_unpackhi_epi64(t0, t2);
            out[2] = _mm_unpacklo_epi64(t1, t3);
            out[3] = _mm_unpackhi_epi64(t1, t3);
        };
        __m128i laneQ[4], laneR[4];
        transposed(&FourCoordinates::q, laneQ);
        transposed(&FourCoordinates::r, laneR);
        alignas(16) std::int32_t groupQ[4], groupR[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(groupQ), walk.columns(lanes).q);
        _mm_store_si128(reinterpret_cast<__m128i*>(groupR), walk.columns(lanes).r);
        for (int k = 0; k < 4; ++k) {
            coordinate[k] = {_mm_set1_epi32(c.d[k]),    _mm_set1_epi32(c.d[k] - 1), laneQ[k], laneR[k],
                             _mm_set1_epi32(groupQ[k]), _mm_set1_epi32(groupR[k])};
        }
    }
    CoordinateSteps coordinate[4];
};

// Lane k of v in every lane.
template <int k>
__m128i broadcast(__m128i v) {
    return _mm_shuffle_epi32(v, k * 0x55);
}

class Coordinate {
public:
    Coordinate(const CoordinateSteps& c, __m128i q0, __m128i r0)
        : q(_mm_add_epi32(q0, c.laneQ)), r(_mm_add_epi32(r0, c.laneR)), steps_(c) {
        carry();
    }
    void next() {
        q = _mm_add_epi32(q, steps_.groupQ);
        r = _mm_add_epi32(r, steps_.groupR);
        carry();
    }
    // Truncated toward zero, as the reference divides: one more for a negative q with a remainder.
    __m128i truncated() const {
        const __m128i zero = _mm_setzero_si128();
        return _mm_sub_epi32(q, _mm_andnot_si128(_mm_cmpeq_epi32(r, zero), _mm_cmpgt_epi32(zero, q)));
    }

    __m128i q, r;

private:
    void carry() {
        const __m128i over = _mm_cmpgt_epi32(r, steps_.dLess1);
        q = _mm_sub_epi32(q, over);
        r = _mm_sub_epi32(r, _mm_and_si128(over, steps_.d));
    }
    const CoordinateSteps& steps_;
};

struct RowCoordinates {
    RowCoordinates(const QuadSteps& steps, const FourCoordinates& start)
        : alpha(steps.coordinate[0], broadcast<0>(start.q), broadcast<0>(start.r)),
          beta(steps.coordinate[1], broadcast<1>(start.q), broadcast<1>(start.r)),
          gamma(steps.coordinate[2], broadcast<2>(start.q), broadcast<2>(start.r)),
          delta(steps.coordinate[3], broadcast<3>(start.q), broadcast<3>(start.r)) {}
    void next() { alpha.next(), beta.next(), gamma.next(), delta.next(); }
    Coordinate alpha, beta, gamma, delta;
};

__m128i firstLanes(int n) {
    return _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
}

// As the AVX2 kernel's: the 12 bytes of 4 pixels read and rewritten whole.
void storePixels(std::uint8_t* p, __m128i colour, __m128i write, int room) {
    if (room < lanes) {
        alignas(16) std::uint32_t c[lanes];
        alignas(16) std::int32_t w[lanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(c), colour);
        _mm_store_si128(reinterpret_cast<__m128i*>(w), write);
        storeLanesPixelByPixel(p, c, w, room);
        return;
    }
    const __m128i expand = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    std::int32_t last;
    std::memcpy(&last, p + 8, 4);
    const __m128i old = _mm_shuffle_epi8(
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(last)),
        expand);
    const __m128i merged = _mm_shuffle_epi8(select(write, colour, old), pack);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), merged);
    last = _mm_cvtsi128_si32(_mm_srli_si128(merged, 8));
    std::memcpy(p + 8, &last, 4);
}

__m128i coversTextured(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_andnot_si128(_mm_cmpgt_epi32(_mm_add_epi32(a, b), _mm_set1_epi32(128)),
                            _mm_and_si128(_mm_cmpgt_epi32(a, zero), _mm_cmpgt_epi32(b, zero)));
}

__m128i coversFlat(__m128i a, __m128i b) {
    const __m128i less = _mm_set1_epi32(-1);
    return _mm_andnot_si128(_mm_cmpgt_epi32(_mm_add_epi32(a, b), _mm_set1_epi32(128)),
                            _mm_and_si128(_mm_cmpgt_epi32(a, less), _mm_cmpgt_epi32(b, less)));
}

// As the AVX2 kernel's.
__m128i sampled(const QuadJob& job, const RowCoordinates& c, __m128i lanesInRow) {
    const __m128i first = coversTextured(c.alpha.q, c.beta.q);
    const __m128i covered =
        _mm_and_si128(_mm_or_si128(first, coversTextured(c.gamma.q, c.delta.q)), lanesInRow);
    const __m128i firstIndex = _mm_add_epi32(_mm_slli_epi32(c.beta.q, sampleRowShift), c.alpha.q);
    const __m128i secondIndex = _mm_sub_epi32(
        _mm_sub_epi32(_mm_set1_epi32(secondSampleBase), _mm_slli_epi32(c.gamma.q, sampleRowShift)),
        c.delta.q);
    alignas(16) std::int32_t at[lanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(at),
                    _mm_and_si128(covered, select(first, firstIndex, secondIndex)));
    const auto sample = [&](int i) {
        return _mm_cvtsi32_si128(static_cast<int>(job.sampleValues[job.sampleEntries[at[i]]]));
    };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(sample(0), sample(1)),
                              _mm_unpacklo_epi32(sample(2), sample(3)));
}

// As the AVX2 kernel's haze.
struct Haze {
    explicit Haze(std::int32_t h)
        : factor(_mm_set1_epi16(static_cast<std::int16_t>(h))),
          base(_mm_set1_epi16(static_cast<std::int16_t>((255 - h) * 255))) {}
    __m128i of(__m128i sample) const {
        const __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(blend(_mm_unpacklo_epi8(sample, zero)),
                                blend(_mm_unpackhi_epi8(sample, zero)));
    }
    __m128i factor, base;

private:
    __m128i blend(__m128i q) const {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(q, factor), base), 8);
    }
};

void texturedRow(const QuadJob& job, const Haze& haze, RowCoordinates c, int count, int room,
                 std::uint8_t* out) {
    for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes, c.next()) {
        const __m128i sample = sampled(job, c, firstLanes(count - i));
        // Kind 1 (raw) or 2 (filtered) in the top byte.
        const __m128i write = _mm_cmpgt_epi32(sample, _mm_set1_epi32(0x00FFFFFF));
        const __m128i filtered = _mm_cmpgt_epi32(sample, _mm_set1_epi32(0x01FFFFFF));
        storePixels(out, select(filtered, haze.of(sample), sample), write, room);
    }
}

void flatRow(__m128i colour, RowCoordinates c, int count, int room, std::uint8_t* out) {
    for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes, c.next()) {
        const __m128i write =
            _mm_and_si128(_mm_or_si128(coversFlat(c.alpha.truncated(), c.beta.truncated()),
                                       coversFlat(c.gamma.truncated(), c.delta.truncated())),
                          firstLanes(count - i));
        if (_mm_movemask_epi8(write) != 0) {
            storePixels(out, colour, write, room);
        }
    }
}

// As the AVX2 kernel's.
template <typename Row>
void eachRow(const QuadJob& job, Row row) {
    RowSpan spans[frameHeight];
    rowSpans(job, spans);
    QuadWalk walk(job.coordinates, job.width);
    const QuadSteps steps(job.coordinates, walk);
    // As the AVX2 kernel's: every row's first coordinates in a loop of their own.
    FourCoordinates starts[frameHeight];
    for (int j = 0; j < job.rowCount; ++j, walk.nextRow()) {
        const RowSpan span = spans[j];
        starts[j] = walk.at(span.lo <= span.hi ? span.lo - job.left : 0);
    }
    std::uint8_t* rowStart = job.rowTop;
    for (int j = 0; j < job.rowCount; ++j, rowStart -= frameStride) {
        const RowSpan span = spans[j];
        if (span.lo > span.hi) {
            continue;
        }
        row(RowCoordinates(steps, starts[j]), span.hi - span.lo + 1, frameWidth - span.lo,
            rowStart + 3 * span.lo);
    }
}

void texturedQuad(const QuadJob& job) {
    const Haze haze(job.h);
    eachRow(job, [&](const RowCoordinates& c, int count, int room, std::uint8_t* out) {
        texturedRow(job, haze, c, count, room, out);
    });
}

void flatQuad(const QuadJob& job) {
    const __m128i colour = _mm_set1_epi32(job.flat[0] | job.flat[1] << 8 | job.flat[2] << 16);
    eachRow(job, [&](const RowCoordinates& c, int count, int room, std::uint8_t* out) {
        flatRow(colour, c, count, room, out);
    });
}

}  // namespace

QuadKernels ssse3QuadKernels() {
    return {texturedQuad, flatQuad};
}

#else

#include "render/fill_rows.h"

// A build for processors without the instruction set has no kernels of this variant.
QuadKernels ssse3QuadKernels() {
    return {};
}

#endif
