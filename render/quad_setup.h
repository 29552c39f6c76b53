#pragma once
// The set-up of the kernels' job (quad_job.h): every number of a quad's pixels in 32 bits, shown
// to fit before the kernel is called, and the conditions the kernels bound each row's span by.
// Each kernel file includes this, so that the set-up is built for the kernels' own processor;
// everything here has internal linkage.
//
// Magnitudes: isDrawable keeps posed coordinates within 2^26, so an edge is below 2^27, a
// determinant below 2^55, a numerator (128 times the difference of two products of a pixel
// offset and an edge) below 2^62, and 130 determinants plus a numerator below 2^63.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <functional>

#include "render/image.h"
#include "render/quad.h"
#include "render/quad_fill.h"
#include "render/quad_job.h"
#include "render/raster_math.h"

namespace {

// Two doubles, in SSE2's register where the build has one, else in plain C++ with the same bits.
// The set-up holds its numbers in them, T1's in the first lane and T2's in the second.
#if defined(__SSE2__)
struct DoublePair {
    __m128d v;
    static DoublePair of(double a, double b) { return {_mm_setr_pd(a, b)}; }
    static DoublePair set(double a) { return {_mm_set1_pd(a)}; }
    DoublePair operator+(DoublePair b) const { return {_mm_add_pd(v, b.v)}; }
    DoublePair operator-(DoublePair b) const { return {_mm_sub_pd(v, b.v)}; }
    DoublePair operator*(DoublePair b) const { return {_mm_mul_pd(v, b.v)}; }
    DoublePair operator/(DoublePair b) const { return {_mm_div_pd(v, b.v)}; }
    static DoublePair abs(DoublePair a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
    static DoublePair max(DoublePair a, DoublePair b) { return {_mm_max_pd(a.v, b.v)}; }
    // a where `sign` is negative, b elsewhere.
    static DoublePair whereNegative(DoublePair sign, DoublePair a, DoublePair b) {
        const __m128d negative = _mm_cmplt_pd(sign.v, _mm_setzero_pd());
        return {_mm_or_pd(_mm_and_pd(negative, a.v), _mm_andnot_pd(negative, b.v))};
    }
    static bool anyGreater(DoublePair a, DoublePair b) {
        return _mm_movemask_pd(_mm_cmpgt_pd(a.v, b.v)) != 0;
    }
    void store(double& first, double& second) const {
        _mm_storel_pd(&first, v);
        _mm_storeh_pd(&second, v);
    }
    // Integers of |value| < 2^31 to 32 bits: a's first lane, b's, a's second, b's.
    static void storeInterleaved(std::int32_t* out, DoublePair a, DoublePair b) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_unpacklo_epi32(_mm_cvttpd_epi32(a.v), _mm_cvttpd_epi32(b.v)));
    }
};
#else
struct DoublePair {
    double v[2];
    static DoublePair of(double a, double b) { return {{a, b}}; }
    static DoublePair set(double a) { return {{a, a}}; }
    template <typename Op>
    static DoublePair each(DoublePair a, DoublePair b, Op op) {
        return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1])}};
    }
    DoublePair operator+(DoublePair b) const { return each(*this, b, std::plus<>()); }
    DoublePair operator-(DoublePair b) const { return each(*this, b, std::minus<>()); }
    DoublePair operator*(DoublePair b) const { return each(*this, b, std::multiplies<>()); }
    DoublePair operator/(DoublePair b) const { return each(*this, b, std::divides<>()); }
    static DoublePair abs(DoublePair a) { return {{std::fabs(a.v[0]), std::fabs(a.v[1])}}; }
    static DoublePair max(DoublePair a, DoublePair b) {
        return each(a, b, [](double x, double y) { return x > y ? x : y; });
    }
    static DoublePair whereNegative(DoublePair sign, DoublePair a, DoublePair b) {
        return {{sign.v[0] < 0 ? a.v[0] : b.v[0], sign.v[1] < 0 ? a.v[1] : b.v[1]}};
    }
    static bool anyGreater(DoublePair a, DoublePair b) { return a.v[0] > b.v[0] || a.v[1] > b.v[1]; }
    void store(double& first, double& second) const {
        first = v[0];
        second = v[1];
    }
    static void storeInterleaved(std::int32_t* out, DoublePair a, DoublePair b) {
        const double lanes[4] = {a.v[0], b.v[0], a.v[1], b.v[1]};
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<std::int32_t>(lanes[i]);
        }
    }
};
#endif

// Floor quotients n = q d + r, 0 <= r < d.
struct QuotientPair {
    DoublePair q, r;
};

// For integers |n| < 2^50 and 0 < d < 2^30, with 1 / d correctly rounded. n (1 / d) is then within
// a quarter of n / d, so its nearest integer, which adding and taking away 1.5 * 2^52 gives, is
// the floor or one more. Every product and difference below is an integer under 2^53, exact.
QuotientPair quotients(DoublePair n, DoublePair d, DoublePair inverse) {
    const DoublePair nearest = DoublePair::set(0x1.8p52);
    const DoublePair zero = DoublePair::set(0);
    DoublePair q = (n * inverse + nearest) - nearest;
    DoublePair r = n - q * d;
    q = q - DoublePair::whereNegative(r, DoublePair::set(1), zero);
    r = r + DoublePair::whereNegative(r, d, zero);
    return {q, r};
}

// The numerator n(x, y) = kx x + ky y + k0 of one triangle coordinate over its triangle's positive
// divisor, as Triangle has it.
struct Numerator {
    std::int64_t kx, ky, k0;
    std::int64_t at(std::int64_t x, std::int64_t y) const { return kx * x + ky * y + k0; }
};

// A triangle as the kernels take it.
struct KernelTriangle {
    KernelTriangle(std::int64_t ox, std::int64_t oy, std::int64_t ex1, std::int64_t ey1, std::int64_t ex3,
                   std::int64_t ey3, std::int64_t det)
        : d(det < 0 ? -det : det),
          first(numerator(det < 0 ? -ey3 : ey3, det < 0 ? ex3 : -ex3, ox, oy)),
          second(numerator(det < 0 ? ey1 : -ey1, det < 0 ? -ex1 : ex1, ox, oy)) {}

    // 128 (x - ox) ex + 128 (y - oy) ey.
    static Numerator numerator(std::int64_t ex, std::int64_t ey, std::int64_t ox, std::int64_t oy) {
        return {ex * fullSide, ey * fullSide, -(ex * ox + ey * oy) * fullSide};
    }

    std::int64_t d;
    Numerator first, second;
};

// One coordinate of both triangles (alpha and gamma, or beta and delta) from the box's top left
// pixel: its value there, below 2^50, and its column and row steps, below 2^34, all exact.
struct CoordinatePair {
    DoublePair start, kx, ky;
};

// Where each triangle may cover pixels, row by row, for the kernels. A triangle's coverage test
// bounds three numerators n from below (both coordinates at least `least`, as Triangle's bounds
// have it, and minus their sum), and each such condition n(x, y) >= t holds from x = N / k on for
// a column step k > 0 of n, up to there for k < 0, with N = t - n(0, y), and on a whole row or
// nowhere for k = 0 (where 1 / |k| is taken as 2^30 below).
//
// The kernels hold N in a double, exact while |N| < 2^52 (checked on the first row and a few past
// the last); its product u with 1 / |k| is then within 2^-30 of N / |k| wherever that lies within
// 2^21 of column 0, and off by a tiny fraction of itself, on the same side of 0, further out. Each
// bound comes from the floor F of f = 2^29 + 2^-20 - u, at least 0, which is within 2^-23 of its
// exact value: lo = 2^29 - F for k > 0 and hi = F - 2^29 for k < 0 then never cut off a column that
// the exact condition keeps, and far off the screen they leave the same columns as the exact ones
// would. A triangle's lo and hi come from the least f of each kind, so that is taken before the
// floor, starting from the box's edges; a condition of the other kind adds 2^60 to its f
// (quad_job.h).
//
// Every sum below is an integer under 2^53, exact in the doubles.
[[gnu::always_inline]] inline bool spanConditions(const CoordinatePair& first, const CoordinatePair& second,
                                                  DoublePair d, int least, int left, int rows,
                                                  SpanCondition (&out)[2][3]) {
    static_assert(spanOffset == 1 << 29);
    const DoublePair threshold = least == 1 ? d : DoublePair::set(1) - d;
    // The numerators at column 0 of the box's top row.
    const DoublePair firstAtLeft = first.start - first.kx * DoublePair::set(left);
    const DoublePair secondAtLeft = second.start - second.kx * DoublePair::set(left);
    const DoublePair zero = DoublePair::set(0);
    const struct {
        DoublePair kx, down, n;
    } conditions[3] = {
        {first.kx, zero - first.ky, threshold - firstAtLeft},
        {second.kx, zero - second.ky, threshold - secondAtLeft},
        {zero - (first.kx + second.kx), first.ky + second.ky,
         firstAtLeft + secondAtLeft - (d * DoublePair::set(130) - DoublePair::set(1))},
    };
    const DoublePair exact = DoublePair::set(0x1p52 - 1);
    // Kernels bound up to four rows at a time, so up to three past the last.
    const DoublePair pastLast = DoublePair::set(rows + 3);
    const DoublePair ownKind = DoublePair::set(0x1p29 + 0x1p-20);
    const DoublePair otherKind = DoublePair::set(0x1p60);
    for (int i = 0; i < 3; ++i) {
        const auto& c = conditions[i];
        if (DoublePair::anyGreater(
                DoublePair::max(DoublePair::abs(c.n), DoublePair::abs(c.n + c.down * pastLast)), exact)) {
            return false;
        }
        // Without branches, which would follow the edges' directions: 1 / 2^-30 for k = 0.
        const DoublePair inverse =
            DoublePair::set(1) / DoublePair::max(DoublePair::abs(c.kx), DoublePair::set(0x1p-30));
        c.n.store(out[0][i].n, out[1][i].n);
        c.down.store(out[0][i].down, out[1][i].down);
        inverse.store(out[0][i].inverse, out[1][i].inverse);
        DoublePair::whereNegative(c.kx, otherKind, ownKind).store(out[0][i].lower, out[1][i].lower);
        DoublePair::whereNegative(c.kx, ownKind, otherKind).store(out[0][i].upper, out[1][i].upper);
    }
    return true;
}

// The two triangles of a quad through `kernel`, with the job's fill-specific fields already set;
// false, having drawn nothing, when the quad's numbers do not fit the kernels. `least` is what
// both coordinates of a covered pixel must reach: 1 for the textured fill, 0 for the flat one.
template <void (*kernel)(const QuadJob&), int least>
bool fillByKernel(const QuadRaster& r, const ClippedBox& box, QuadJob& job, std::uint8_t* frame) {
    const KernelTriangle t1(r.x0, r.y0, r.x10, r.y10, r.x30, r.y30, r.a1);
    const KernelTriangle t2(r.x2, r.y2, r.x12, r.y12, r.x32, r.y32, r.a2);
    // Remainders stay below 2 d <= 2^31.
    constexpr std::int64_t divisorLimit = std::int64_t{1} << 30;
    if (t1.d >= divisorLimit || t2.d >= divisorLimit) {
        return false;
    }
    // The coordinates' values at the box's top left pixel, where the estimates need |n| < 2^50.
    const std::int64_t starts[4] = {t1.first.at(box.left, box.top), t1.second.at(box.left, box.top),
                                    t2.first.at(box.left, box.top), t2.second.at(box.left, box.top)};
    constexpr std::uint64_t estimated = std::uint64_t{1} << 50;
    for (const std::int64_t n : starts) {
        if (static_cast<std::uint64_t>(n) + estimated >= 2 * estimated) {
            return false;
        }
    }
    const auto pair = [](std::int64_t a, std::int64_t b) {
        return DoublePair::of(static_cast<double>(a), static_cast<double>(b));
    };
    const CoordinatePair first{pair(starts[0], starts[2]), pair(t1.first.kx, t2.first.kx),
                               pair(t1.first.ky, t2.first.ky)};
    const CoordinatePair second{pair(starts[1], starts[3]), pair(t1.second.kx, t2.second.kx),
                                pair(t1.second.ky, t2.second.ky)};
    const DoublePair d = pair(t1.d, t2.d);
    const DoublePair inverse = DoublePair::set(1) / d;
    const CoordinatePair* const coordinates[2] = {&first, &second};
    QuotientPair start[2], column[2], down[2];
    for (int k = 0; k < 2; ++k) {
        start[k] = quotients(coordinates[k]->start, d, inverse);
        column[k] = quotients(coordinates[k]->kx, d, inverse);
        down[k] = quotients(coordinates[k]->ky, d, inverse);
    }
    // Every quotient of the coordinate i columns right and j rows down of the start lies within
    // i (|column.q| + 1) + j (|down.q| + 1) of start.q. Within 2^29 - 2, or one more for the
    // textured kernels, which hold their coordinates one less, no sum of three can pass 2^31. The
    // doubles hold that sum exactly up to the limit, and above it round to no less. Lanes reach up
    // to 8 columns past the box.
    const DoublePair columns = DoublePair::set(box.right + 8 - box.left);
    const DoublePair rows = DoublePair::set(box.bottom - box.top);
    const DoublePair one = DoublePair::set(1);
    const DoublePair quotientLimit = DoublePair::set((1 << 29) - 2);
    for (int k = 0; k < 2; ++k) {
        const DoublePair reach = DoublePair::abs(start[k].q) +
                                 columns * (DoublePair::abs(column[k].q) + one) +
                                 rows * (DoublePair::abs(down[k].q) + one);
        if (DoublePair::anyGreater(reach, quotientLimit)) {
            return false;
        }
    }
    if (!spanConditions(first, second, d, least, box.left, box.bottom - box.top + 1, job.spanConditions)) {
        return false;
    }
    QuadCoordinates& c = job.coordinates;
    c.d[0] = c.d[1] = static_cast<std::int32_t>(t1.d);
    c.d[2] = c.d[3] = static_cast<std::int32_t>(t2.d);
    DoublePair::storeInterleaved(c.q, start[0].q, start[1].q);
    DoublePair::storeInterleaved(c.r, start[0].r, start[1].r);
    DoublePair::storeInterleaved(c.columnQ, column[0].q, column[1].q);
    DoublePair::storeInterleaved(c.columnR, column[0].r, column[1].r);
    DoublePair::storeInterleaved(c.downQ, down[0].q, down[1].q);
    DoublePair::storeInterleaved(c.downR, down[0].r, down[1].r);
    job.left = box.left;
    job.top = box.top;
    job.width = box.right - box.left + 1;
    job.rowCount = box.bottom - box.top + 1;
    job.rowTop = frame + framePixelOffset(0, box.top);
    kernel(job);
    return true;
}

}  // namespace
