// The fills the saver uses. They write exactly the bytes of the reference fills
// (reference_fill.cpp) for every quad, but skip the work that cannot change them: each row is
// scanned only across a span outside which neither triangle can cover a pixel, and the four
// triangle coordinates are stepped along the row as exact quotient and remainder instead of
// divided at every pixel. Quads whose numbers fit in 32 bits and whose texture was prepared go,
// whole, to the quad kernels of the chosen variant (fill_rows.h); the rest take the 64-bit path
// here.
//
// Magnitudes: isDrawable keeps posed coordinates within 2^26, so an edge is below 2^27, a
// determinant below 2^55, a numerator (128 times the difference of two products of a pixel
// offset and an edge) below 2^62, and 130 determinants plus a numerator below 2^63.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "render/fill_rows.h"
#include "render/fill_variants.h"
#include "render/image.h"
#include "render/prepared_texture.h"
#include "render/quad.h"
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

bool fitsInt32(std::int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// For d > 0. Small operands, the common case, take the much cheaper 32-bit division.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    if (fitsInt32(n) && d <= INT32_MAX) {
        const auto n32 = static_cast<std::int32_t>(n);
        const auto d32 = static_cast<std::int32_t>(d);
        const std::int32_t q = n32 / d32;
        return n32 % d32 < 0 ? q - 1 : q;
    }
    const std::int64_t q = n / d;
    return n % d < 0 ? q - 1 : q;
}

// n / d held as n = q * d + r with 0 <= r < d. For q >= 1 the floor q is the truncated
// quotient that the reference computes.
struct Quotient {
    std::int64_t q;
    std::int64_t r;
    std::int64_t truncated() const { return q < 0 && r != 0 ? q + 1 : q; }
};

// A positive divisor and its reciprocal. A quad's quotients come from a multiply and at most one
// correction: integer divisions do not overlap, and a quad needs two dozen.
class Divisor {
public:
    explicit Divisor(std::int64_t d) : Divisor(d, 1.0 / static_cast<double>(d)) {}
    // With 1 / d worked out by the caller.
    Divisor(std::int64_t d, double inverse) : d_(d), inverse_(inverse) {}
    std::int64_t value() const { return d_; }

    // Below 2^50 the product is off n / d by less than a quarter of 1 / d, so it lies between
    // the same two integers as n / d, or within a quarter of n / d where that is one: the
    // truncated estimate is at most one off the floor.
    Quotient of(std::int64_t n) const {
        constexpr std::int64_t estimated = std::int64_t{1} << 50;
        if (n <= -estimated || n >= estimated) {
            const std::int64_t q = floorDiv(n, d_);
            return {q, n - q * d_};
        }
        std::int64_t q = static_cast<std::int64_t>(static_cast<double>(n) * inverse_);
        std::int64_t r = n - q * d_;
        // Masks rather than branches: which way the estimate is off follows the sign of n.
        const std::int64_t below = -static_cast<std::int64_t>(r < 0);
        q += below;
        r += below & d_;
        const std::int64_t above = -static_cast<std::int64_t>(r >= d_);
        q -= above;
        r -= above & d_;
        return {q, r};
    }

private:
    std::int64_t d_;
    double inverse_;
};

// Adding a fixed amount to the numerator, in quotient and remainder.
class Step {
public:
    Step(std::int64_t amount, const Divisor& d) : Step(d.value(), d.of(amount)) {}
    std::int64_t divisor() const { return d_; }
    std::int64_t quotient() const { return q_; }
    std::int64_t remainder() const { return r_; }
    // Without a branch: whether the remainder carries is as good as random.
    void apply(Quotient& v) const {
        v.r += r_;
        const std::int64_t carry = v.r >= d_ ? 1 : 0;
        v.q += q_ + carry;
        v.r -= carry * d_;
    }

private:
    Step(std::int64_t d, Quotient v) : d_(d), q_(v.q), r_(v.r) {}
    std::int64_t d_, q_, r_;
};

// Columns lo..hi of a row.
struct Span {
    int lo;
    int hi;
    bool empty() const { return lo > hi; }
    bool has(int x) const { return x >= lo && x <= hi; }
};

// One bound of a row's span, for the condition n(x, y) >= 0 on a numerator n = w(y) + k x that
// is linear in both: with k > 0 it holds from x = ceil(-w / k) on, with k < 0 up to
// x = floor(w / -k), with k = 0 on the whole row or nowhere. w / |k| is stepped down the rows
// like the coordinates along them (dividing by 1 when k = 0), so the bounds cost no division.

class RowBound {
public:
    RowBound(std::int64_t w, std::int64_t k, std::int64_t down)
        : RowBound(k, Divisor(k == 0 ? 1 : (k < 0 ? -k : k)), w, down) {}

    void narrow(std::int64_t& lo, std::int64_t& hi) const {
        if (k_ > 0) {
            lo = std::max(lo, -value_.q);
        } else if (k_ < 0) {
            hi = std::min(hi, value_.q);
        } else if (value_.q < 0) {
            hi = lo - 1;
        }
    }
    void nextRow() { down_.apply(value_); }

private:
    RowBound(std::int64_t k, const Divisor& divisor, std::int64_t w, std::int64_t down)
        : k_(k), value_(divisor.of(w)), down_(down, divisor) {}

    std::int64_t k_;
    Quotient value_;
    Step down_;
};

// One triangle with origin O and edges e1 (toward V1) and e3 (toward V3): alpha and beta of T1
// (origin V0) or gamma and delta of T2 (origin V2), ((x - ox) ey3 - (y - oy) ex3) 128 / det and
// ((y - oy) ex1 - (x - ox) ey1) 128 / det as QuadRaster has them. Numerators and determinant
// are all negated when the determinant is negative, which leaves the quotients as they are.
class Triangle {
public:
    // `least` is what both coordinates must reach, 1 for the textured fill, 0 for the flat
    // one; the span bounds start at row `top`.
    Triangle(std::int64_t ox, std::int64_t oy, std::int64_t ex1, std::int64_t ey1, std::int64_t ex3,
             std::int64_t ey3, std::int64_t det, int least, int top)
        : ox_(ox),
          oy_(oy),
          ex1_(ex1),
          ey1_(ey1),
          ex3_(ex3),
          ey3_(ey3),
          sign_(det < 0 ? -1 : 1),
          d_(sign_ * det),
          divisor_(d_),
          firstStep(sign_ * ey3 * fullSide, divisor_),
          secondStep(-sign_ * ey1 * fullSide, divisor_),
          // A truncated n / d is at least 1 when n >= d, at least 0 when n > -d. Two truncated
          // quotients sum to more than (n1 + n2) / d - 2, so a sum within 128 needs
          // n1 + n2 <= 130 d - 1. Pixels outside these bounds cannot be covered; the ones inside
          // are tested exactly.
          firstBound_(firstNumerator(0, top) - threshold(least), sign_ * ey3 * fullSide,
                      -sign_ * ex3 * fullSide),
          secondBound_(secondNumerator(0, top) - threshold(least), -sign_ * ey1 * fullSide,
                       sign_ * ex1 * fullSide),
          sumBound_((130 * d_ - 1) - (firstNumerator(0, top) + secondNumerator(0, top)),
                    -sign_ * (ey3 - ey1) * fullSide, sign_ * (ex3 - ex1) * fullSide) {}

    Quotient first(int x, int y) const { return divided(firstNumerator(x, y)); }
    Quotient second(int x, int y) const { return divided(secondNumerator(x, y)); }

    // The columns of the current row within left..right where the triangle may cover a pixel.
    Span span(int left, int right) const {
        std::int64_t lo = left;
        std::int64_t hi = right;
        firstBound_.narrow(lo, hi);
        secondBound_.narrow(lo, hi);
        sumBound_.narrow(lo, hi);
        // A narrowed bound can lie far outside the row; a span that is not empty lies within it.
        if (lo > hi) {
            return {1, 0};
        }
        return {static_cast<int>(lo), static_cast<int>(hi)};
    }
    void nextRow() {
        firstBound_.nextRow();
        secondBound_.nextRow();
        sumBound_.nextRow();
    }

private:
    std::int64_t threshold(int least) const { return least == 1 ? d_ : 1 - d_; }
    std::int64_t firstNumerator(int x, int y) const {
        return sign_ * (((x - ox_) * ey3_ - (y - oy_) * ex3_) * fullSide);
    }
    std::int64_t secondNumerator(int x, int y) const {
        return sign_ * (((y - oy_) * ex1_ - (x - ox_) * ey1_) * fullSide);
    }
    Quotient divided(std::int64_t n) const { return divisor_.of(n); }

    std::int64_t ox_, oy_, ex1_, ey1_, ex3_, ey3_, sign_, d_;
    Divisor divisor_;

public:
    Step firstStep;  // one column right
    Step secondStep;

private:
    RowBound firstBound_, secondBound_, sumBound_;
};

// Both triangles, and the columns of each row that either may cover.
struct QuadTriangles {
    QuadTriangles(const QuadRaster& r, int least, int top)
        : t1(r.x0, r.y0, r.x10, r.y10, r.x30, r.y30, r.a1, least, top),
          t2(r.x2, r.y2, r.x12, r.y12, r.x32, r.y32, r.a2, least, top) {}

    // The columns of the current row that either triangle may cover.
    Span span(int left, int right) const { return either(t1.span(left, right), t2.span(left, right)); }
    static Span either(Span s1, Span s2) {
        if (s1.empty()) {
            return s2;
        }
        if (s2.empty()) {
            return s1;
        }
        return {std::min(s1.lo, s2.lo), std::max(s1.hi, s2.hi)};
    }
    void nextRow() {
        t1.nextRow();
        t2.nextRow();
    }

    Triangle t1;
    Triangle t2;
};

// The screen rows and columns a quad's box covers.
struct ClippedBox {
    explicit ClippedBox(const Quad& q)
        : left(std::max(q.xMin, 0)),
          right(std::min(q.xMax, frameWidth - 1)),
          top(std::max(q.yMin, 0)),
          bottom(std::min(q.yMax, frameHeight - 1)) {}
    bool empty() const { return left > right || top > bottom; }
    int left, right, top, bottom;
};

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
// (fill_rows.h).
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

// The two triangles of a quad through the variant's kernel; false, having drawn nothing, when the
// quad's numbers do not fit the kernels.
bool fillByKernel(const QuadRaster& r, const ClippedBox& box, int least, QuadJob& job, QuadKernel kernel,
                  std::uint8_t* frame) {
    const KernelTriangle t1(r.x0, r.y0, r.x10, r.y10, r.x30, r.y30, r.a1);
    const KernelTriangle t2(r.x2, r.y2, r.x12, r.y12, r.x32, r.y32, r.a2);
    // Remainders stay below 2 d <= 2^31.
    constexpr std::int64_t divisorLimit = std::int64_t{1} << 30;
    if (t1.d >= divisorLimit || t2.d >= divisorLimit) {
        return false;
    }
    double inverse[2];
    inversePair(static_cast<double>(t1.d), static_cast<double>(t2.d), inverse);
    const Divisor d1(t1.d, inverse[0]), d2(t2.d, inverse[1]);
    const struct {
        const Divisor& d;
        const Numerator& n;
    } coordinates[4] = {{d1, t1.first}, {d1, t1.second}, {d2, t2.first}, {d2, t2.second}};
    QuadCoordinates& c = job.coordinates;
    // Lanes reach up to 8 columns past the box.
    const std::int64_t columns = box.right + 8 - box.left;
    const std::int64_t rows = box.bottom - box.top;
    for (int k = 0; k < 4; ++k) {
        const Divisor& d = coordinates[k].d;
        const Numerator& n = coordinates[k].n;
        const Quotient start = d.of(n.at(box.left, box.top));
        const Quotient column = d.of(n.kx);
        const Quotient down = d.of(n.ky);
        // Every quotient of the coordinate i columns right and j rows down of the start lies within
        // i (|column.q| + 1) + j (|down.q| + 1) of start.q. Within 2^29 - 2 no sum of three can
        // pass 2^31.
        constexpr std::int64_t quotientLimit = (std::int64_t{1} << 29) - 2;
        if (std::abs(start.q) + columns * (std::abs(column.q) + 1) + rows * (std::abs(down.q) + 1) >
            quotientLimit) {
            return false;
        }
        c.d[k] = static_cast<std::int32_t>(d.value());
        c.q[k] = static_cast<std::int32_t>(start.q);
        c.r[k] = static_cast<std::int32_t>(start.r);
        c.columnQ[k] = static_cast<std::int32_t>(column.q);
        c.columnR[k] = static_cast<std::int32_t>(column.r);
        c.downQ[k] = static_cast<std::int32_t>(down.q);
        c.downR[k] = static_cast<std::int32_t>(down.r);
    }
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

void fillFlat(const Quad& quad, std::uint8_t* frame, QuadKernel kernel) {
    const ClippedBox box(quad);
    if (!isDrawable(quad.posed) || box.empty()) {
        return;
    }
    const QuadRaster raster(quad.posed);
    // Not zeroed: fillByKernel sets all the kernels read, and the flat ones do not read the
    // texture's fields.
    QuadJob job;
    hazedFlatColour(quad.flatColour, raster.h, job.flat);
    if (kernel != nullptr && fillByKernel(raster, box, 0, job, kernel, frame)) {
        return;
    }
    QuadTriangles triangles(raster, 0, box.top);
    const Triangle& t1 = triangles.t1;
    const Triangle& t2 = triangles.t2;
    for (int y = box.top; y <= box.bottom; ++y, triangles.nextRow()) {
        const Span span = triangles.span(box.left, box.right);
        if (span.empty()) {
            continue;
        }
        Quotient alpha = t1.first(span.lo, y), beta = t1.second(span.lo, y);
        Quotient gamma = t2.first(span.lo, y), delta = t2.second(span.lo, y);
        std::uint8_t* out = frame + framePixelOffset(span.lo, y);
        for (int x = span.lo; x <= span.hi; ++x, out += 3) {
            if (coversFlat(alpha.truncated(), beta.truncated()) ||
                coversFlat(gamma.truncated(), delta.truncated())) {
                std::copy(job.flat, job.flat + 3, out);
            }
            t1.firstStep.apply(alpha), t1.secondStep.apply(beta);
            t2.firstStep.apply(gamma), t2.secondStep.apply(delta);
        }
    }
}

void fillTextured(const Quad& quad, std::uint8_t* frame, const TextureFace& face, QuadKernel kernel) {
    const std::int64_t W = quad.textureHeader.biWidth;
    const std::int64_t H = quad.textureHeader.biHeight;
    const int stride = rowStride(quad.textureHeader.biWidth);
    const ClippedBox box(quad);
    // Below 2x2 texels the filter block never fits.
    if (face.pixels == nullptr || W < 2 || H < 2 || stride == 0 || !isDrawable(quad.posed) || box.empty()) {
        return;
    }
    const QuadRaster raster(quad.posed);
    const PreparedTexture* prepared = face.prepared;
    if (kernel != nullptr && raster.h <= maxKernelHaze && prepared != nullptr && prepared->width() == W &&
        prepared->height() == H) {
        QuadJob job;  // not zeroed, as the flat fill's
        job.sampleEntries = prepared->sampleEntries();
        job.sampleValues = prepared->sampleValues();
        job.h = raster.h;
        if (fillByKernel(raster, box, 1, job, kernel, frame)) {
            return;
        }
    }
    QuadTriangles triangles(raster, 1, box.top);
    const Triangle& t1 = triangles.t1;
    const Triangle& t2 = triangles.t2;
    const HazeTable& haze = hazeTable(raster.h);
    for (int y = box.top; y <= box.bottom; ++y, triangles.nextRow()) {
        // Each triangle's coordinates are stepped across its own span only: T2's is needed
        // where T1 fails, T1's where it may cover. Within its span both coordinates of a
        // triangle are at least 1 (those two bounds are exact), so only their sum is tested.
        const Span span1 = t1.span(box.left, box.right);
        const Span span2 = t2.span(box.left, box.right);
        if (span1.empty() && span2.empty()) {
            continue;
        }
        Quotient alpha = t1.first(span1.lo, y), beta = t1.second(span1.lo, y);
        Quotient gamma = t2.first(span2.lo, y), delta = t2.second(span2.lo, y);
        const int lo = span1.empty() ? span2.lo : span2.empty() ? span1.lo : std::min(span1.lo, span2.lo);
        const int hi = std::max(span1.hi, span2.hi);
        std::uint8_t* out = frame + framePixelOffset(lo, y);
        for (int x = lo; x <= hi; ++x, out += 3) {
            bool covered = false;
            TexturePosition p{};
            if (span1.has(x)) {
                covered = alpha.q + beta.q <= fullSide;
                if (covered) {
                    p = positionInFirst(W, H, alpha.q, beta.q);
                }
                t1.firstStep.apply(alpha), t1.secondStep.apply(beta);
            }
            if (span2.has(x)) {
                if (!covered && gamma.q + delta.q <= fullSide) {
                    covered = true;
                    p = positionInSecond(W, H, gamma.q, delta.q);
                }
                t2.firstStep.apply(gamma), t2.secondStep.apply(delta);
            }
            if (covered) {
                shadeTexel(face.pixels, W, H, stride, p, haze, out);
            }
        }
    }
}

template <FillVariant variant>
QuadKernels kernelsOf() {
    switch (variant) {
        case FillVariant::scalar:
            return scalarQuadKernels();
        case FillVariant::ssse3:
            return ssse3QuadKernels();
        case FillVariant::avx2:
            return avx2QuadKernels();
    }
    return {};
}

template <FillVariant variant>
void variantFlat(const Quad& quad, std::uint8_t* frame) {
    static const QuadKernels kernels = kernelsOf<variant>();
    fillFlat(quad, frame, kernels.flat);
}

template <FillVariant variant>
void variantTextured(const Quad& quad, std::uint8_t* frame, const TextureFace& face) {
    static const QuadKernels kernels = kernelsOf<variant>();
    fillTextured(quad, frame, face, kernels.textured);
}

constexpr QuadFills variantFills[] = {
    {"scalar", variantFlat<FillVariant::scalar>, variantTextured<FillVariant::scalar>},
    {"ssse3", variantFlat<FillVariant::ssse3>, variantTextured<FillVariant::ssse3>},
    {"avx2", variantFlat<FillVariant::avx2>, variantTextured<FillVariant::avx2>},
};

const QuadFills*& chosenFills() {
    static const QuadFills* chosen = [] {
        const QuadFills* widest = &variantFills[0];
        for (const FillVariant v : fillVariants) {
            if (processorRuns(v)) {
                widest = &fillsOf(v);
            }
        }
        return widest;
    }();
    return chosen;
}

}  // namespace

bool variantBuilt(FillVariant variant) {
    switch (variant) {
        case FillVariant::scalar:
            return true;
        case FillVariant::ssse3:
            return ssse3QuadKernels().textured != nullptr;
        case FillVariant::avx2:
            return avx2QuadKernels().textured != nullptr;
    }
    return false;
}

// On x86 every variant is built, each file for its own instruction set, and the processor says
// which it runs. Elsewhere a variant is built only when the whole program is built for its
// instruction set (as WebAssembly's SIMD is), and then runs wherever the program does.
bool processorRuns(FillVariant variant) {
    if (!variantBuilt(variant)) {
        return false;
    }
#if defined(__x86_64__) || defined(__i386__)
    switch (variant) {
        case FillVariant::scalar:
            return true;
        case FillVariant::ssse3:
            return __builtin_cpu_supports("ssse3");
        case FillVariant::avx2:
            return __builtin_cpu_supports("avx2");
    }
    return false;
#else
    return true;
#endif
}

const QuadFills& fillsOf(FillVariant variant) {
    return variantFills[static_cast<int>(variant)];
}

const QuadFills& activeFills() {
    return *chosenFills();
}

void useFills(const QuadFills& fills) {
    chosenFills() = &fills;
}
