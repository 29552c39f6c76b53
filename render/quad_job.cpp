// The set-up of the kernels' job (quad_job.h): every number of a quad's pixels in 32 bits, shown
// to fit before the kernel is called, and the conditions the kernels bound each row's span by.
//
// Magnitudes: isDrawable keeps posed coordinates within 2^26, so an edge is below 2^27, a
// determinant below 2^55, a numerator (128 times the difference of two products of a pixel
// offset and an edge) below 2^62, and 130 determinants plus a numerator below 2^63.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "render/image.h"
#include "render/quad.h"
#include "render/quad_fill.h"
#include "render/quad_job.h"
#include "render/raster_math.h"

namespace {

// 1 / a and 1 / b, correctly rounded either way; SSE2 has their latencies overlap.
void inversePair(double a, double b, double (&out)[2]) {
#if defined(__SSE2__)
    _mm_storeu_pd(out, _mm_div_pd(_mm_set1_pd(1), _mm_setr_pd(a, b)));
#else
    out[0] = 1 / a;
    out[1] = 1 / b;
#endif
}

// Two doubles, in SSE2's register where the build has one, else in plain C++ with the same bits.
#if defined(__SSE2__)
struct DoublePair {
    __m128d v;
    static DoublePair of(double a, double b) { return {_mm_setr_pd(a, b)}; }
    static DoublePair set(double a) { return {_mm_set1_pd(a)}; }
    DoublePair operator+(DoublePair b) const { return {_mm_add_pd(v, b.v)}; }
    DoublePair operator-(DoublePair b) const { return {_mm_sub_pd(v, b.v)}; }
    DoublePair operator*(DoublePair b) const { return {_mm_mul_pd(v, b.v)}; }
    static DoublePair abs(DoublePair a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
    // b where a < 0, else 0.
    static DoublePair whereNegative(DoublePair a, DoublePair b) {
        return {_mm_and_pd(_mm_cmplt_pd(a.v, _mm_setzero_pd()), b.v)};
    }
    static bool anyGreater(DoublePair a, DoublePair b) {
        return _mm_movemask_pd(_mm_cmpgt_pd(a.v, b.v)) != 0;
    }
    // Integers of |value| < 2^31 to 32 bits, the lanes of `low` first.
    static void storeInt32(std::int32_t* out, DoublePair low, DoublePair high) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_unpacklo_epi64(_mm_cvttpd_epi32(low.v), _mm_cvttpd_epi32(high.v)));
    }
};
#else
struct DoublePair {
    double v[2];
    static DoublePair of(double a, double b) { return {{a, b}}; }
    static DoublePair set(double a) { return {{a, a}}; }
    DoublePair operator+(DoublePair b) const { return {{v[0] + b.v[0], v[1] + b.v[1]}}; }
    DoublePair operator-(DoublePair b) const { return {{v[0] - b.v[0], v[1] - b.v[1]}}; }
    DoublePair operator*(DoublePair b) const { return {{v[0] * b.v[0], v[1] * b.v[1]}}; }
    static DoublePair abs(DoublePair a) { return {{std::fabs(a.v[0]), std::fabs(a.v[1])}}; }
    static DoublePair whereNegative(DoublePair a, DoublePair b) {
        return {{a.v[0] < 0 ? b.v[0] : 0, a.v[1] < 0 ? b.v[1] : 0}};
    }
    static bool anyGreater(DoublePair a, DoublePair b) { return a.v[0] > b.v[0] || a.v[1] > b.v[1]; }
    static void storeInt32(std::int32_t* out, DoublePair low, DoublePair high) {
        const double lanes[4] = {low.v[0], low.v[1], high.v[0], high.v[1]};
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<std::int32_t>(lanes[i]);
        }
    }
};
#endif

// Floor quotients n = q d + r, 0 <= r < d, of two numerators over one divisor, in doubles.
struct QuotientPair {
    DoublePair q, r;
};

// For integers |n| < 2^50 and 0 < d < 2^30, with 1 / d correctly rounded. n (1 / d) is then within
// a quarter of n / d, so its nearest integer, which adding and taking away 1.5 * 2^52 gives, is
// the floor or one more. Every product and difference below is an integer under 2^53, exact.
QuotientPair quotients(DoublePair n, DoublePair d, DoublePair inverse) {
    const DoublePair nearest = DoublePair::set(0x1.8p52);
    DoublePair q = (n * inverse + nearest) - nearest;
    DoublePair r = n - q * d;
    q = q - DoublePair::whereNegative(r, DoublePair::set(1));
    r = r + DoublePair::whereNegative(r, d);
    return {q, r};
}

// The numerator n(x, y) = kx x + ky y + k0 of one triangle coordinate over its triangle's positive
// divisor, as Triangle has it.
struct Numerator {
    std::int64_t kx, ky, k0;
    std::int64_t at(std::int64_t x, std::int64_t y) const { return kx * x + ky * y + k0; }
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
bool spanConditions(const Numerator (&numerators)[4], const std::int64_t (&divisors)[2], int least, int top,
                    int rows, SpanCondition (&out)[2][3]) {
    static_assert(spanOffset == 1 << 29);
    constexpr double kinds[2] = {0x1p29 + 0x1p-20, 0x1p60};
    double steps[6];  // |k|
    for (int t = 0; t < 2; ++t) {
        const Numerator& first = numerators[2 * t];
        const Numerator& second = numerators[2 * t + 1];
        const std::int64_t d = divisors[t];
        const std::int64_t threshold = least == 1 ? d : 1 - d;
        const Numerator conditions[3] = {
            {first.kx, first.ky, first.k0 - threshold},
            {second.kx, second.ky, second.k0 - threshold},
            {-(first.kx + second.kx), -(first.ky + second.ky), (130 * d - 1) - (first.k0 + second.k0)},
        };
        for (int i = 0; i < 3; ++i) {
            const Numerator& c = conditions[i];
            constexpr std::int64_t exact = std::int64_t{1} << 52;
            const std::int64_t nTop = -c.at(0, top);
            // Kernels bound up to four rows at a time, so up to three past the last.
            const std::int64_t nPast = nTop - c.ky * (rows + 3);
            if (std::abs(nTop) >= exact || std::abs(nPast) >= exact) {
                return false;
            }
            // Without branches, which would follow the edges' directions: 1 / 2^-30 for k = 0.
            const auto k = static_cast<double>(std::abs(c.kx));
            steps[3 * t + i] = k + 0x1p-30 * static_cast<double>(c.kx == 0);
            out[t][i] = {static_cast<double>(nTop), static_cast<double>(-c.ky), 0, kinds[c.kx < 0 ? 1 : 0],
                         kinds[c.kx < 0 ? 0 : 1]};
        }
    }
    // The six divisions two at a time: their latency is much of the set-up's.
    for (int pair = 0; pair < 3; ++pair) {
        double inverse[2];
        inversePair(steps[2 * pair], steps[2 * pair + 1], inverse);
        for (int half = 0; half < 2; ++half) {
            const int condition = 2 * pair + half;
            out[condition / 3][condition % 3].inverse = inverse[half];
        }
    }
    return true;
}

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

}  // namespace

bool fillByKernel(const QuadRaster& r, const ClippedBox& box, int least, QuadJob& job, QuadKernel kernel,
                  std::uint8_t* frame) {
    const KernelTriangle t1(r.x0, r.y0, r.x10, r.y10, r.x30, r.y30, r.a1);
    const KernelTriangle t2(r.x2, r.y2, r.x12, r.y12, r.x32, r.y32, r.a2);
    // Remainders stay below 2 d <= 2^31.
    constexpr std::int64_t divisorLimit = std::int64_t{1} << 30;
    if (t1.d >= divisorLimit || t2.d >= divisorLimit) {
        return false;
    }
    // The coordinates' values at the box's top left pixel, where the estimates need |n| < 2^50; a
    // column and a row step are below 2^34.
    const std::int64_t starts[4] = {t1.first.at(box.left, box.top), t1.second.at(box.left, box.top),
                                    t2.first.at(box.left, box.top), t2.second.at(box.left, box.top)};
    constexpr std::uint64_t estimated = std::uint64_t{1} << 50;
    for (const std::int64_t n : starts) {
        if (static_cast<std::uint64_t>(n) + estimated >= 2 * estimated) {
            return false;
        }
    }
    const auto d1 = static_cast<double>(t1.d), d2 = static_cast<double>(t2.d);
    double inverse[2];
    inversePair(d1, d2, inverse);
    const DoublePair d[2] = {DoublePair::set(d1), DoublePair::set(d2)};
    const DoublePair inverses[2] = {DoublePair::set(inverse[0]), DoublePair::set(inverse[1])};
    const auto pair = [](std::int64_t a, std::int64_t b) {
        return DoublePair::of(static_cast<double>(a), static_cast<double>(b));
    };
    // Coordinates 0 and 1 share T1's divisor, 2 and 3 T2's.
    QuotientPair start[2], column[2], down[2];
    for (int t = 0; t < 2; ++t) {
        const KernelTriangle& triangle = t == 0 ? t1 : t2;
        start[t] = quotients(pair(starts[2 * t], starts[2 * t + 1]), d[t], inverses[t]);
        column[t] = quotients(pair(triangle.first.kx, triangle.second.kx), d[t], inverses[t]);
        down[t] = quotients(pair(triangle.first.ky, triangle.second.ky), d[t], inverses[t]);
    }
    // Every quotient of the coordinate i columns right and j rows down of the start lies within
    // i (|column.q| + 1) + j (|down.q| + 1) of start.q. Within 2^29 - 2 no sum of three can pass
    // 2^31. The doubles hold that sum exactly up to the limit, and above it round to no less.
    // Lanes reach up to 8 columns past the box.
    const DoublePair columns = DoublePair::set(box.right + 8 - box.left);
    const DoublePair rows = DoublePair::set(box.bottom - box.top);
    const DoublePair one = DoublePair::set(1);
    const DoublePair quotientLimit = DoublePair::set((1 << 29) - 2);
    for (int t = 0; t < 2; ++t) {
        const DoublePair reach = DoublePair::abs(start[t].q) +
                                 columns * (DoublePair::abs(column[t].q) + one) +
                                 rows * (DoublePair::abs(down[t].q) + one);
        if (DoublePair::anyGreater(reach, quotientLimit)) {
            return false;
        }
    }
    QuadCoordinates& c = job.coordinates;
    c.d[0] = c.d[1] = static_cast<std::int32_t>(t1.d);
    c.d[2] = c.d[3] = static_cast<std::int32_t>(t2.d);
    DoublePair::storeInt32(c.q, start[0].q, start[1].q);
    DoublePair::storeInt32(c.r, start[0].r, start[1].r);
    DoublePair::storeInt32(c.columnQ, column[0].q, column[1].q);
    DoublePair::storeInt32(c.columnR, column[0].r, column[1].r);
    DoublePair::storeInt32(c.downQ, down[0].q, down[1].q);
    DoublePair::storeInt32(c.downR, down[0].r, down[1].r);
    const Numerator numerators[4] = {t1.first, t1.second, t2.first, t2.second};
    const std::int64_t divisors[2] = {t1.d, t2.d};
    if (!spanConditions(numerators, divisors, least, box.top, box.bottom - box.top + 1, job.spanConditions)) {
        return false;
    }
    job.left = box.left;
    job.top = box.top;
    job.width = box.right - box.left + 1;
    job.rowCount = box.bottom - box.top + 1;
    job.rowTop = frame + framePixelOffset(0, box.top);
    kernel(job);
    return true;
}
