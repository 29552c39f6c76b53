// The row kernels 4 pixels at a time in 32-bit SSSE3 lanes, for processors without AVX2. Built
// with -mssse3 and called only when the processor reports SSSE3, so this file includes nothing
// whose inline code the rest of the program could share. SSSE3 has no 32-bit multiply, blend
// or gather: products of small numbers go through the 16-bit multiply-add, blends through masks,
// and the four texels of each lane are read one by one.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

#include "render/fill_rows.h"

namespace {

constexpr int lanes = 4;

__m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Products of a non-negative 16-bit value in each lane's low half (its high half ignored) and
// a 16-bit constant.
__m128i times(__m128i v, __m128i constant) {
    return _mm_madd_epi16(_mm_and_si128(v, _mm_set1_epi32(0xFFFF)), constant);
}

struct Coordinate {
    Coordinate(const LaneCoordinate& c, std::int32_t q0, std::int32_t r0)
        : d(_mm_set1_epi32(c.d)),
          dLess1(_mm_set1_epi32(c.d - 1)),
          groupQ(_mm_set1_epi32(c.laneQ[lanes])),
          groupR(_mm_set1_epi32(c.laneR[lanes])) {
        q = _mm_add_epi32(_mm_set1_epi32(q0), _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.laneQ)));
        r = _mm_add_epi32(_mm_set1_epi32(r0), _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.laneR)));
        carry();
    }
    void next() {
        q = _mm_add_epi32(q, groupQ);
        r = _mm_add_epi32(r, groupR);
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
        const __m128i over = _mm_cmpgt_epi32(r, dLess1);
        q = _mm_sub_epi32(q, over);
        r = _mm_sub_epi32(r, _mm_and_si128(over, d));
    }
    __m128i d, dLess1, groupQ, groupR;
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

// As the AVX2 kernel's filter, 4 lanes.
__m128i filtered(__m128i c00, __m128i c10, __m128i c01, __m128i c11, __m128i fx, __m128i fy, __m128i h,
                 __m128i hazeBase) {
    const __m128i seven = _mm_set1_epi32(7);
    const __m128i gx = _mm_sub_epi32(seven, fx);
    const __m128i gy = _mm_sub_epi32(seven, fy);
    __m128i top = _mm_or_si128(_mm_mullo_epi16(gy, gx), _mm_slli_epi32(_mm_mullo_epi16(gy, fx), 8));
    __m128i bottom = _mm_or_si128(_mm_mullo_epi16(fy, gx), _mm_slli_epi32(_mm_mullo_epi16(fy, fx), 8));
    top = _mm_or_si128(top, _mm_slli_epi32(top, 16));
    bottom = _mm_or_si128(bottom, _mm_slli_epi32(bottom, 16));
    const __m128i round = _mm_set1_epi16(24);
    const __m128i by49 = _mm_set1_epi16(5350);
    const auto half = [&](__m128i row0, __m128i row1) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(row0, row1), round);
        const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(sum, by49), 2);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(q, h), hazeBase), 8);
    };
    const __m128i low =
        half(_mm_maddubs_epi16(_mm_unpacklo_epi8(c00, c10), _mm_unpacklo_epi32(top, top)),
             _mm_maddubs_epi16(_mm_unpacklo_epi8(c01, c11), _mm_unpacklo_epi32(bottom, bottom)));
    const __m128i high =
        half(_mm_maddubs_epi16(_mm_unpackhi_epi8(c00, c10), _mm_unpackhi_epi32(top, top)),
             _mm_maddubs_epi16(_mm_unpackhi_epi8(c01, c11), _mm_unpackhi_epi32(bottom, bottom)));
    return _mm_packus_epi16(low, high);
}

inline void texturedRow(const RowQuad& quad, const RowStart& start, int count, int room, std::uint8_t* out) {
    Coordinate alpha(quad.coordinate[0], start.q[0], start.r[0]);
    Coordinate beta(quad.coordinate[1], start.q[1], start.r[1]);
    Coordinate gamma(quad.coordinate[2], start.q[2], start.r[2]);
    Coordinate delta(quad.coordinate[3], start.q[3], start.r[3]);
    const __m128i W = _mm_set1_epi32(quad.W);
    const __m128i H = _mm_set1_epi32(quad.H);
    const __m128i sBack = _mm_set1_epi32(8 * quad.W - 8);
    const __m128i tBack = _mm_set1_epi32(8 * quad.H - 8);
    const __m128i h = _mm_set1_epi16(static_cast<std::int16_t>(quad.h));
    const __m128i hazeBase = _mm_set1_epi16(static_cast<std::int16_t>((255 - quad.h) * 255));
    const __m128i seven = _mm_set1_epi32(7);
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes) {
        const __m128i first = coversTextured(alpha.q, beta.q);
        const __m128i covered =
            _mm_and_si128(_mm_or_si128(first, coversTextured(gamma.q, delta.q)), firstLanes(count - i));
        // Covered lanes have coordinates in 1..127, so the 16-bit products are exact there.
        const __m128i s = select(first, _mm_srai_epi32(times(alpha.q, W), 4),
                                 _mm_sub_epi32(sBack, _mm_srai_epi32(times(delta.q, W), 4)));
        const __m128i t = select(first, _mm_srai_epi32(times(beta.q, H), 4),
                                 _mm_sub_epi32(tBack, _mm_srai_epi32(times(gamma.q, H), 4)));
        alpha.next(), beta.next(), gamma.next(), delta.next();
        if (_mm_movemask_epi8(covered) == 0) {
            continue;
        }
        alignas(16) std::int32_t sLane[lanes], tLane[lanes], cover[lanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(sLane), s);
        _mm_store_si128(reinterpret_cast<__m128i*>(tLane), t);
        _mm_store_si128(reinterpret_cast<__m128i*>(cover), covered);
        alignas(16) std::uint32_t c[4][lanes];
        for (int k = 0; k < lanes; ++k) {
            // Entry (-1, -1) is a skipped one: lanes that cover nothing read it.
            const std::uint32_t* e =
                quad.texels + (cover[k] != 0 ? ((tLane[k] >> 3) + 1) * quad.pitch + (sLane[k] >> 3) + 1 : 0);
            c[0][k] = e[0];
            c[1][k] = e[1];
            c[2][k] = e[quad.pitch];
            c[3][k] = e[quad.pitch + 1];
        }
        const __m128i c00 = _mm_load_si128(reinterpret_cast<const __m128i*>(c[0]));
        const __m128i kind = _mm_srli_epi32(c00, 24);
        const __m128i write = _mm_cmpgt_epi32(kind, zero);
        if (_mm_movemask_epi8(write) == 0) {
            continue;
        }
        const __m128i colour = select(_mm_cmpeq_epi32(kind, _mm_set1_epi32(2)),
                                      filtered(c00, _mm_load_si128(reinterpret_cast<const __m128i*>(c[1])),
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(c[2])),
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(c[3])),
                                               _mm_and_si128(s, seven), _mm_and_si128(t, seven), h, hazeBase),
                                      c00);
        storePixels(out, colour, write, room);
    }
}

inline void flatRow(const RowQuad& quad, const RowStart& start, int count, int room, std::uint8_t* out) {
    Coordinate alpha(quad.coordinate[0], start.q[0], start.r[0]);
    Coordinate beta(quad.coordinate[1], start.q[1], start.r[1]);
    Coordinate gamma(quad.coordinate[2], start.q[2], start.r[2]);
    Coordinate delta(quad.coordinate[3], start.q[3], start.r[3]);
    const __m128i colour = _mm_set1_epi32(quad.flat[0] | quad.flat[1] << 8 | quad.flat[2] << 16);
    for (int i = 0; i < count; i += lanes, out += 3 * lanes, room -= lanes) {
        const __m128i write = _mm_and_si128(_mm_or_si128(coversFlat(alpha.truncated(), beta.truncated()),
                                                         coversFlat(gamma.truncated(), delta.truncated())),
                                            firstLanes(count - i));
        alpha.next(), beta.next(), gamma.next(), delta.next();
        if (_mm_movemask_epi8(write) != 0) {
            storePixels(out, colour, write, room);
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

RowKernels ssse3RowKernels() {
    return {texturedRows, flatRows};
}
