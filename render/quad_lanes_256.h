#pragma once
// Eight 32-bit lanes in 256 bits, as AVX2 has them; the walk stays in 128 bits. Included only by
// the AVX2 kernel file, built for that instruction set: everything here has internal linkage.
#include <immintrin.h>

#include <cstdint>

#include "render/quad_job.h"
#include "render/quad_lanes_128.h"

namespace {

struct Rows256;

struct Lanes256 {
    using I = __m256i;
    using Rows = Rows256;  // how the kernels of these lanes find the rows' spans
    static constexpr int count = 8;

    static void store(std::int32_t* lanes, I v) { _mm256_storeu_si256(reinterpret_cast<I*>(lanes), v); }
    static I set(std::int32_t v) { return _mm256_set1_epi32(v); }
    static I zero() { return _mm256_setzero_si256(); }
    static I laneIndex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    static I add(I a, I b) { return _mm256_add_epi32(a, b); }
    static I sub(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I bitAnd(I a, I b) { return _mm256_and_si256(a, b); }
    static I bitOr(I a, I b) { return _mm256_or_si256(a, b); }
    static I andNot(I a, I b) { return _mm256_andnot_si256(a, b); }  // ~a & b
    static I greater(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    static I equal(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
    template <int n>
    static I shiftLeft(I v) {
        return _mm256_slli_epi32(v, n);
    }
    // a where the mask is set, b elsewhere.
    static I select(I mask, I a, I b) { return _mm256_blendv_epi8(b, a, mask); }
    static bool any(I v) { return !_mm256_testz_si256(v, v); }
    // a where `sign` is negative, b elsewhere, from the sign bits alone; 0 where `sign` is
    // negative, v elsewhere.
    static I selectWhereNegative(I sign, I a, I b) {
        return _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), _mm256_castsi256_ps(sign)));
    }
    static I zeroWhereNegative(I sign, I v) { return _mm256_andnot_si256(_mm256_srai_epi32(sign, 31), v); }

    // 16-bit lanes, for the haze blend; AVX2 unpacks and packs within each 128-bit half, so a
    // pack undoes the unpacks lane for lane.
    static I set16(std::int16_t v) { return _mm256_set1_epi16(v); }
    static I bytesLow(I v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static I bytesHigh(I v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static I multiply16(I a, I b) { return _mm256_mullo_epi16(a, b); }
    static I add16(I a, I b) { return _mm256_add_epi16(a, b); }
    template <int n>
    static I shiftRight16(I v) {
        return _mm256_srli_epi16(v, n);
    }
    static I packBytes(I low, I high) { return _mm256_packus_epi16(low, high); }

    // out[k] holds coordinate k of columns(i) in lane i: columns i and i + 4 in the two halves of
    // a 4 x 8 table, turned into one vector per coordinate.
    template <typename Column>
    static void transposed(Column columns, I (&out)[4]) {
        __m256i pair[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            pair[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(columns(i)), columns(i + 4), 1);
        }
        const __m256i t0 = _mm256_unpacklo_epi32(pair[0], pair[1]);
        const __m256i t1 = _mm256_unpackhi_epi32(pair[0], pair[1]);
        const __m256i t2 = _mm256_unpacklo_epi32(pair[2], pair[3]);
        const __m256i t3 = _mm256_unpackhi_epi32(pair[2], pair[3]);
        out[0] = _mm256_unpacklo_epi64(t0, t2);
        out[1] = _mm256_unpackhi_epi64(t0, t2);
        out[2] = _mm256_unpacklo_epi64(t1, t3);
        out[3] = _mm256_unpackhi_epi64(t1, t3);
    }

    // values[entries[at[i]]] in lane i. Plain loads: on the processors measured they beat the
    // gather instruction.
    static I samples(const int* values, const std::uint16_t* entries, const std::int32_t* at) {
        return _mm256_setr_epi32(values[entries[at[0]]], values[entries[at[1]]], values[entries[at[2]]],
                                 values[entries[at[3]]], values[entries[at[4]]], values[entries[at[5]]],
                                 values[entries[at[6]]], values[entries[at[7]]]);
    }
    // Each lane's entry asked for now, from the indices `at` just stored: the loads take them from
    // the store in one instruction each, fewer than moving each lane out of the register. The
    // indices are never negative, so they are read unsigned, which needs no widening.
    static void prefetch(const std::uint16_t* entries, const std::int32_t* at) {
        const auto* lanes = reinterpret_cast<const std::uint32_t*>(at);
        // Hidden from the compiler, which would otherwise move each lane out of the register.
        asm volatile("" : "+r"(lanes));
#pragma GCC unroll 8
        for (int i = 0; i < count; ++i) {
            _mm_prefetch(reinterpret_cast<const char*>(entries + lanes[i]), _MM_HINT_T0);
        }
    }

    // Writes the blue, green and red bytes of each lane's colour where `write` is set to 8 pixels of
    // 3 bytes from p on, the 24 bytes read and rewritten whole; the other pixels keep their bytes.
    static void storePixels(std::uint8_t* p, I colour, I write) {
        const __m128i expandFirst =
            _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
        const __m128i expandSecond =
            _mm_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
        const __m128i packFirst =
            _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
        const __m128i packSecond =
            _mm_setr_epi8(-128, -128, -128, -128, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14);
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
};

// The row spans four rows at a time in 256-bit doubles, the floors in four 32-bit lanes.
struct Rows256 : Floors128 {
    using V = __m256d;
    static constexpr int count = 4;
    static V rows(double n, double down) { return _mm256_setr_pd(n, n + down, n + 2 * down, n + 3 * down); }
    static V set(double v) { return _mm256_set1_pd(v); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V max(V a, V b) { return _mm256_max_pd(a, b); }
    static F floorAtMostZero(V v) { return _mm256_cvttpd_epi32(_mm256_min_pd(v, _mm256_setzero_pd())); }
    static F min(F a, F b) { return _mm_min_epi32(a, b); }  // SSE4.1, which AVX2 includes
    static void storeSpans(RowSpan* spans, F lo, F hi) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(spans), spanPairs(lo, hi));
    }
};

}  // namespace
