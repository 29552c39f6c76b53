#pragma once
// Four 32-bit lanes in 128 bits, as SSSE3 has them and WebAssembly's SIMD through the same
// intrinsics; the walk of every vector kernel runs in these lanes too. Included only by the kernel
// files, each built for its own processor: everything here has internal linkage.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

#include "render/quad_job.h"

namespace {

struct Rows128;

struct Lanes128 {
    using I = __m128i;
    using Rows = Rows128;  // how the kernels of these lanes find the rows' spans
    static constexpr int count = 4;

    static I load(const std::int32_t* lanes) { return _mm_loadu_si128(reinterpret_cast<const I*>(lanes)); }
    static void store(std::int32_t* lanes, I v) { _mm_storeu_si128(reinterpret_cast<I*>(lanes), v); }
    static I set(std::int32_t v) { return _mm_set1_epi32(v); }
    static I zero() { return _mm_setzero_si128(); }
    static I laneIndex() { return _mm_setr_epi32(0, 1, 2, 3); }
    static I add(I a, I b) { return _mm_add_epi32(a, b); }
    static I sub(I a, I b) { return _mm_sub_epi32(a, b); }
    static I bitAnd(I a, I b) { return _mm_and_si128(a, b); }
    static I bitOr(I a, I b) { return _mm_or_si128(a, b); }
    static I andNot(I a, I b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static I greater(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    static I equal(I a, I b) { return _mm_cmpeq_epi32(a, b); }
    template <int n>
    static I shiftLeft(I v) {
        return _mm_slli_epi32(v, n);
    }
    // a where the mask is set, b elsewhere.
    static I select(I mask, I a, I b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static bool any(I v) { return _mm_movemask_epi8(v) != 0; }
    // a where `sign` is negative, b elsewhere; 0 where `sign` is negative, v elsewhere.
    static I selectWhereNegative(I sign, I a, I b) { return select(_mm_srai_epi32(sign, 31), a, b); }
    static I zeroWhereNegative(I sign, I v) { return _mm_andnot_si128(_mm_srai_epi32(sign, 31), v); }

    // 16-bit lanes, for the haze blend.
    static I set16(std::int16_t v) { return _mm_set1_epi16(v); }
    static I bytesLow(I v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static I bytesHigh(I v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static I multiply16(I a, I b) { return _mm_mullo_epi16(a, b); }
    static I add16(I a, I b) { return _mm_add_epi16(a, b); }
    template <int n>
    static I shiftRight16(I v) {
        return _mm_srli_epi16(v, n);
    }
    static I packBytes(I low, I high) { return _mm_packus_epi16(low, high); }

    // out[k] holds coordinate k of columns(i) in lane i.
    template <typename Column>
    static void transposed(Column columns, I (&out)[4]) {
        const __m128i t0 = _mm_unpacklo_epi32(columns(0), columns(1));
        const __m128i t1 = _mm_unpackhi_epi32(columns(0), columns(1));
        const __m128i t2 = _mm_unpacklo_epi32(columns(2), columns(3));
        const __m128i t3 = _mm_unpackhi_epi32(columns(2), columns(3));
        out[0] = _mm_unpacklo_epi64(t0, t2);
        out[1] = _mm_unpackhi_epi64(t0, t2);
        out[2] = _mm_unpacklo_epi64(t1, t3);
        out[3] = _mm_unpackhi_epi64(t1, t3);
    }

    // values[entries[at[i]]] in lane i: SSSE3 has no gather.
    static I samples(const int* values, const std::uint16_t* entries, const std::int32_t* at) {
        return _mm_setr_epi32(values[entries[at[0]]], values[entries[at[1]]], values[entries[at[2]]],
                              values[entries[at[3]]]);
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

    // Writes the blue, green and red bytes of each lane's colour where `write` is set to 4 pixels of
    // 3 bytes from p on, the 12 bytes read and rewritten whole; the other pixels keep their bytes.
    static void storePixels(std::uint8_t* p, I colour, I write) {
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
};

// What both vector row types do with their floors, in 32-bit lanes of 128 bits.
struct Floors128 {
    using F = __m128i;
    static void keepWhereSumBelow(F& a, F& b, std::int32_t limit) {
        const F kept = _mm_cmpgt_epi32(_mm_set1_epi32(limit), _mm_add_epi32(a, b));
        a = _mm_and_si128(a, kept);
        b = _mm_and_si128(b, kept);
    }
    static F min(F a, F b) { return Lanes128::select(_mm_cmpgt_epi32(a, b), b, a); }
    static F offsetPlus(std::int32_t offset, F v) { return _mm_add_epi32(_mm_set1_epi32(offset), v); }
    static F offsetLess(std::int32_t offset, F v) { return _mm_sub_epi32(_mm_set1_epi32(offset), v); }
    // (lo, hi) of each row in the first `rows` lanes, saturated to 16 bits.
    static __m128i spanPairs(F lo, F hi) {
        const __m128i packed = _mm_packs_epi32(lo, hi);
        return _mm_unpacklo_epi16(packed, _mm_srli_si128(packed, 8));
    }
};

// The row spans two rows at a time in 128-bit doubles, the floors in 32-bit lanes 0 and 1.
struct Rows128 : Floors128 {
    using V = __m128d;
    static constexpr int count = 2;
    static V rows(double n, double down) { return _mm_setr_pd(n, n + down); }
    static V set(double v) { return _mm_set1_pd(v); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V max(V a, V b) { return _mm_max_pd(a, b); }
    static F floorAtMostZero(V v) { return _mm_cvttpd_epi32(_mm_min_pd(v, _mm_setzero_pd())); }
    static void storeSpans(RowSpan* spans, F lo, F hi) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(spans), spanPairs(lo, hi));
    }
};

}  // namespace
