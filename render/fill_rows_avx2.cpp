// The row kernels 8 pixels at a time in 32-bit AVX2 lanes. Built with -mavx2 and called only
// when the processor reports AVX2, so this file includes nothing whose inline code the rest of
// the program could share.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "render/fill_rows.h"

namespace {

constexpr int lanes = 8;

// What stepping one coordinate takes, the same for every row of a quad: loaded once, since the
// frame stores in between could otherwise make the compiler load them again every row.
struct CoordinateSteps {
    explicit CoordinateSteps(const LaneCoordinate& c)
        : d(_mm256_set1_epi32(c.d)),
          dLess1(_mm256_set1_epi32(c.d - 1)),
          groupQ(_mm256_set1_epi32(c.laneQ[lanes])),
          groupR(_mm256_set1_epi32(c.laneR[lanes])),
          laneQ(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.laneQ))),
          laneR(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.laneR))) {}
    __m256i d, dLess1, groupQ, groupR, laneQ, laneR;
};

// One coordinate in every lane, stepped a whole group at a time.
struct Coordinate {
    Coordinate(const CoordinateSteps& c, std::int32_t q0, std::int32_t r0)
        : q(_mm256_add_epi32(_mm256_set1_epi32(q0), c.laneQ)),
          r(_mm256_add_epi32(_mm256_set1_epi32(r0), c.laneR)),
          steps(c) {
        carry();
    }
    void next() {
        q = _mm256_add_epi32(q, steps.groupQ);
        r = _mm256_add_epi32(r, steps.groupR);
        carry();
    }
    // Truncated toward zero, as the reference divides: one more for a negative q with a remainder.
    __m256i truncated() const {
        const __m256i zero = _mm256_setzero_si256();
        return _mm256_sub_epi32(
            q, _mm256_andnot_si256(_mm256_cmpeq_epi32(r, zero), _mm256_cmpgt_epi32(zero, q)));
    }

    __m256i q, r;

private:
    void carry() {
        const __m256i over = _mm256_cmpgt_epi32(r, steps.dLess1);
        q = _mm256_sub_epi32(q, over);
        r = _mm256_sub_epi32(r, _mm256_and_si256(over, steps.d));
    }
    const CoordinateSteps& steps;
};

// The steps of all four coordinates of a quad.
struct QuadSteps {
    explicit QuadSteps(const RowQuad& quad)
        : alpha(quad.coordinate[0]),
          beta(quad.coordinate[1]),
          gamma(quad.coordinate[2]),
          delta(quad.coordinate[3]) {}
    CoordinateSteps alpha, beta, gamma, delta;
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
void storePixels(std::uint8_t* p, __m256i colour, __m256i write, int room) {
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

// The 2x2 filter and the haze of 4 lanes whose texel pairs (C00, C10) and (C01, C11) are in 64
// bits each: bytes times weights (7 - fx, fx) and (7 - fy, fy) summed in pairs, the division by
// 49 as a multiply-high (exact for every sum up to 49 * 255 + 24), and the haze blend in 16 bits,
// exact while h <= 255. The result holds each lane's channels in 16 bits.
__m256i filtered(__m256i upper, __m256i lower, __m256i topWeights, __m256i bottomWeights, __m256i h,
                 __m256i hazeBase) {
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1,
                                                5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(upper, interleave), topWeights),
                         _mm256_maddubs_epi16(_mm256_shuffle_epi8(lower, interleave), bottomWeights)),
        _mm256_set1_epi16(24));
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(5350)), 2);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(q, h), hazeBase), 8);
}

// Each lane's 16-bit pair of weights (w0 | w1 << 8), four times over 64 bits, for lanes 0..3
// or 4..7.
__m256i weights(__m256i w0, __m256i w1, __m256i order) {
    __m256i pair = _mm256_or_si256(w0, _mm256_slli_epi32(w1, 8));
    pair = _mm256_or_si256(pair, _mm256_slli_epi32(pair, 16));
    return _mm256_permutevar8x32_epi32(pair, order);
}

// What the fills of one quad hold in every lane.
struct TexturedConstants {
    explicit TexturedConstants(const RowQuad& quad)
        : W(_mm256_set1_epi32(quad.W)),
          H(_mm256_set1_epi32(quad.H)),
          sBack(_mm256_set1_epi32(8 * quad.W - 8)),
          tBack(_mm256_set1_epi32(8 * quad.H - 8)),
          pitch(_mm256_set1_epi32(quad.pitch)),
          h(_mm256_set1_epi16(static_cast<std::int16_t>(quad.h))),
          hazeBase(_mm256_set1_epi16(static_cast<std::int16_t>((255 - quad.h) * 255))),
          upperRow(quad.texels),
          lowerRow(quad.texels + quad.pitch) {}
    __m256i W, H, sBack, tBack, pitch, h, hazeBase;
    const std::uint32_t* upperRow;
    const std::uint32_t* lowerRow;
};

// Where each lane samples: its entry (0, the skipped entry (-1, -1), unless covered) and its
// texture position in eighths. `covered` is set to the lanes either triangle covers.
__m256i sampled(const TexturedConstants& k, const Coordinate& alpha, const Coordinate& beta,
                const Coordinate& gamma, const Coordinate& delta, __m256i lanesInRow, __m256i& covered,
                __m256i& s, __m256i& t) {
    const __m256i first = coversTextured(alpha.q, beta.q);
    covered = _mm256_and_si256(_mm256_or_si256(first, coversTextured(gamma.q, delta.q)), lanesInRow);
    s = _mm256_blendv_epi8(_mm256_sub_epi32(k.sBack, _mm256_srai_epi32(_mm256_mullo_epi32(k.W, delta.q), 4)),
                           _mm256_srai_epi32(_mm256_mullo_epi32(k.W, alpha.q), 4), first);
    t = _mm256_blendv_epi8(_mm256_sub_epi32(k.tBack, _mm256_srai_epi32(_mm256_mullo_epi32(k.H, gamma.q), 4)),
                           _mm256_srai_epi32(_mm256_mullo_epi32(k.H, beta.q), 4), first);
    const __m256i one = _mm256_set1_epi32(1);
    return _mm256_and_si256(
        covered, _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(_mm256_srai_epi32(t, 3), one), k.pitch),
                                  _mm256_add_epi32(_mm256_srai_epi32(s, 3), one)));
}

// The colour of each lane at entry `at` with filter fractions fx, fy; `write` is set to the
// lanes whose block is not skipped. False when no lane writes.
bool shaded(const TexturedConstants& k, __m256i at, __m256i fx, __m256i fy, __m256i& colour, __m256i& write) {
    // Two texels at a time: (C00, C10) from the entry's row, (C01, C11) from the next. Plain
    // loads: on the processors measured they beat the gather instructions.
    alignas(32) std::int32_t entry[lanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(entry), at);
    const auto pairsAt = [&](const std::uint32_t* row, int from) {
        std::int64_t p[4];
        for (int i = 0; i < 4; ++i) {
            std::memcpy(&p[i], row + entry[from + i], sizeof p[i]);
        }
        return _mm256_setr_epi64x(p[0], p[1], p[2], p[3]);
    };
    const __m256i upperLow = pairsAt(k.upperRow, 0);
    const __m256i upperHigh = pairsAt(k.upperRow, 4);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i c00 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(upperLow, evens),
                                           _mm256_permutevar8x32_epi32(upperHigh, evens), 0xF0);
    const __m256i kind = _mm256_srli_epi32(c00, 24);
    write = _mm256_cmpgt_epi32(kind, _mm256_setzero_si256());
    if (_mm256_testz_si256(write, write)) {
        return false;
    }
    const __m256i lowerLow = pairsAt(k.lowerRow, 0);
    const __m256i lowerHigh = pairsAt(k.lowerRow, 4);
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i gx = _mm256_sub_epi32(seven, fx);
    const __m256i gy = _mm256_sub_epi32(seven, fy);
    const __m256i w00 = _mm256_mullo_epi16(gy, gx), w10 = _mm256_mullo_epi16(gy, fx);
    const __m256i w01 = _mm256_mullo_epi16(fy, gx), w11 = _mm256_mullo_epi16(fy, fx);
    const __m256i firstFour = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i lastFour = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256i low = filtered(upperLow, lowerLow, weights(w00, w10, firstFour),
                                 weights(w01, w11, firstFour), k.h, k.hazeBase);
    const __m256i high = filtered(upperHigh, lowerHigh, weights(w00, w10, lastFour),
                                  weights(w01, w11, lastFour), k.h, k.hazeBase);
    // packus interleaves the 128-bit halves: lanes 0, 1, 4, 5, 2, 3, 6, 7.
    const __m256i hazed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
    colour = _mm256_blendv_epi8(c00, hazed, _mm256_cmpeq_epi32(kind, _mm256_set1_epi32(2)));
    return true;
}

// One pass: each group of 8 columns of a row sampled, shaded and stored at once.
inline void texturedRow(const TexturedConstants& k, const QuadSteps& steps, const RowJob& row) {
    Coordinate alpha(steps.alpha, row.start.q[0], row.start.r[0]);
    Coordinate beta(steps.beta, row.start.q[1], row.start.r[1]);
    Coordinate gamma(steps.gamma, row.start.q[2], row.start.r[2]);
    Coordinate delta(steps.delta, row.start.q[3], row.start.r[3]);
    const __m256i seven = _mm256_set1_epi32(7);
    std::uint8_t* out = row.out;
    int room = row.room;
    for (int i = 0; i < row.count; i += lanes, out += 3 * lanes, room -= lanes) {
        __m256i covered, s, t;
        const __m256i at = sampled(k, alpha, beta, gamma, delta, firstLanes(row.count - i), covered, s, t);
        alpha.next(), beta.next(), gamma.next(), delta.next();
        if (_mm256_testz_si256(covered, covered)) {
            continue;
        }
        __m256i colour, write;
        if (shaded(k, at, _mm256_and_si256(s, seven), _mm256_and_si256(t, seven), colour, write)) {
            storePixels(out, colour, write, room);
        }
    }
}

inline void flatRow(const QuadSteps& steps, __m256i colour, const RowStart& start, int count, int room,
                    std::uint8_t* out) {
    Coordinate alpha(steps.alpha, start.q[0], start.r[0]);
    Coordinate beta(steps.beta, start.q[1], start.r[1]);
    Coordinate gamma(steps.gamma, start.q[2], start.r[2]);
    Coordinate delta(steps.delta, start.q[3], start.r[3]);
    for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes) {
        const __m256i write =
            _mm256_and_si256(_mm256_or_si256(coversFlat(alpha.truncated(), beta.truncated()),
                                             coversFlat(gamma.truncated(), delta.truncated())),
                             firstLanes(count - i));
        alpha.next(), beta.next(), gamma.next(), delta.next();
        if (!_mm256_testz_si256(write, write)) {
            storePixels(out, colour, write, room);
        }
    }
}

void texturedRows(const RowQuad& quad, const RowJob* rows, int rowCount) {
    const TexturedConstants k(quad);
    const QuadSteps steps(quad);
    for (int i = 0; i < rowCount; ++i) {
        texturedRow(k, steps, rows[i]);
    }
}

void flatRows(const RowQuad& quad, const RowJob* rows, int rowCount) {
    const QuadSteps steps(quad);
    const __m256i colour = _mm256_set1_epi32(quad.flat[0] | quad.flat[1] << 8 | quad.flat[2] << 16);
    for (int i = 0; i < rowCount; ++i) {
        flatRow(steps, colour, rows[i].start, rows[i].count, rows[i].room, rows[i].out);
    }
}

}  // namespace

RowKernels avx2RowKernels() {
    return {texturedRows, flatRows};
}
