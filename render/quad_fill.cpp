// The fills the saver uses. They write exactly the bytes of the reference fills
// (reference_fill.cpp) for every quad, but skip the work that cannot change them: each row is
// scanned only across a span outside which neither triangle can cover a pixel, the four triangle
// coordinates are stepped along the row as exact quotient and remainder instead of divided at
// every pixel, and the haze blend is a table made once per quad.
//
// Magnitudes: isDrawable keeps posed coordinates within 2^26, so an edge is below 2^27, a
// determinant below 2^55, a numerator (128 times the difference of two products of a pixel
// offset and an edge) below 2^62, and 130 determinants plus a numerator below 2^63.
#include <algorithm>
#include <cstdint>

#include "render/image.h"
#include "render/quad.h"
#include "render/raster_math.h"

namespace {

// For d > 0.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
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

// Adding a fixed amount to the numerator, in quotient and remainder.
class Step {
public:
    Step(std::int64_t amount, std::int64_t d) : d_(d), q_(floorDiv(amount, d)), r_(amount - q_ * d) {}
    // Without a branch: whether the remainder carries is as good as random.
    void apply(Quotient& v) const {
        v.r += r_;
        const std::int64_t carry = v.r >= d_ ? 1 : 0;
        v.q += q_ + carry;
        v.r -= carry * d_;
    }

private:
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
        : k_(k),
          value_{floorDiv(w, divisor(k)), w - floorDiv(w, divisor(k)) * divisor(k)},
          down_(down, divisor(k)) {}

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
    static std::int64_t divisor(std::int64_t k) { return k == 0 ? 1 : (k < 0 ? -k : k); }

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
          firstStep(sign_ * ey3 * fullSide, d_),
          secondStep(-sign_ * ey1 * fullSide, d_),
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
    Quotient divided(std::int64_t n) const {
        const std::int64_t q = floorDiv(n, d_);
        return {q, n - q * d_};
    }

    std::int64_t ox_, oy_, ex1_, ey1_, ex3_, ey3_, sign_, d_;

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
    Span span(int left, int right) const {
        const Span s1 = t1.span(left, right);
        const Span s2 = t2.span(left, right);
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

}  // namespace

void Quad::fillFlat(std::uint8_t* frame) const {
    if (!isDrawable(posed)) {
        return;
    }
    const QuadRaster raster(posed);
    const int top = std::max(yMin, 0);
    QuadTriangles triangles(raster, 0, top);
    const Triangle& t1 = triangles.t1;
    const Triangle& t2 = triangles.t2;
    std::uint8_t hazed[3];
    hazedFlatColour(flatColour, raster.h, hazed);
    const int left = std::max(xMin, 0);
    const int right = std::min(xMax, frameWidth - 1);
    for (int y = top; y <= std::min(yMax, frameHeight - 1); ++y, triangles.nextRow()) {
        const Span span = triangles.span(left, right);
        if (span.empty()) {
            continue;
        }
        Quotient alpha = t1.first(span.lo, y), beta = t1.second(span.lo, y);
        Quotient gamma = t2.first(span.lo, y), delta = t2.second(span.lo, y);
        std::uint8_t* out = frame + framePixelOffset(span.lo, y);
        for (int x = span.lo; x <= span.hi; ++x, out += 3) {
            if (coversFlat(alpha.truncated(), beta.truncated()) ||
                coversFlat(gamma.truncated(), delta.truncated())) {
                std::copy(hazed, hazed + 3, out);
            }
            t1.firstStep.apply(alpha), t1.secondStep.apply(beta);
            t2.firstStep.apply(gamma), t2.secondStep.apply(delta);
        }
    }
}

void Quad::fillTextured(std::uint8_t* frame, const std::uint8_t* pixels) const {
    const std::int64_t W = textureHeader.biWidth;
    const std::int64_t H = textureHeader.biHeight;
    const int stride = rowStride(textureHeader.biWidth);
    // Below 2x2 texels the filter block never fits.
    if (pixels == nullptr || W < 2 || H < 2 || stride == 0 || !isDrawable(posed)) {
        return;
    }
    const QuadRaster raster(posed);
    const int top = std::max(yMin, 0);
    QuadTriangles triangles(raster, 1, top);
    const Triangle& t1 = triangles.t1;
    const Triangle& t2 = triangles.t2;
    std::uint8_t haze[256];
    for (int q = 0; q < 256; ++q) {
        haze[q] = hazedFiltered(q, raster.h);
    }
    const int left = std::max(xMin, 0);
    const int right = std::min(xMax, frameWidth - 1);
    for (int y = top; y <= std::min(yMax, frameHeight - 1); ++y, triangles.nextRow()) {
        // Each triangle's coordinates are stepped across its own span only: T2's is needed
        // where T1 fails, T1's where it may cover. Within its span both coordinates of a
        // triangle are at least 1 (those two bounds are exact), so only their sum is tested.
        const Span span1 = t1.span(left, right);
        const Span span2 = t2.span(left, right);
        if (span1.empty() && span2.empty()) {
            continue;
        }
        Quotient alpha = t1.first(span1.lo, y), beta = t1.second(span1.lo, y);
        Quotient gamma = t2.first(span2.lo, y), delta = t2.second(span2.lo, y);
        const int lo = span1.empty() ? span2.lo : span2.empty() ? span1.lo : std::min(span1.lo, span2.lo);
        const int hi = std::max(span1.hi, span2.hi);
        std::uint8_t* out = frame + framePixelOffset(lo, y);
        for (int x = lo; x <= hi; ++x, out += 3) {
            std::int64_t s8 = -1;
            std::int64_t t8 = -1;
            bool covered = false;
            if (span1.has(x)) {
                covered = alpha.q + beta.q <= fullSide;
                if (covered) {
                    s8 = (W * alpha.q) >> 4;
                    t8 = (H * beta.q) >> 4;
                }
                t1.firstStep.apply(alpha), t1.secondStep.apply(beta);
            }
            if (span2.has(x)) {
                if (!covered && gamma.q + delta.q <= fullSide) {
                    s8 = 8 * W - ((W * delta.q) >> 4) - 8;
                    t8 = 8 * H - ((H * gamma.q) >> 4) - 8;
                }
                t2.firstStep.apply(gamma), t2.secondStep.apply(delta);
            }
            const std::int64_t tx = s8 >> 3;
            const std::int64_t ty = t8 >> 3;
            if (tx < 0 || tx >= W - 1 || ty < 0 || ty >= H - 1) {
                continue;
            }
            const std::uint8_t* C00 = pixels + static_cast<std::size_t>(ty * stride + 3 * tx);
            const std::uint8_t* C10 = C00 + 3;
            const std::uint8_t* C01 = C00 + stride;
            const std::uint8_t* C11 = C01 + 3;
            if (isKeyTexel(C00)) {
                continue;
            }
            if (isKeyTexel(C10) || isKeyTexel(C01) || isKeyTexel(C11)) {
                std::copy(C00, C00 + 3, out);
                continue;
            }
            const int fx = static_cast<int>(s8 & 7);
            const int fy = static_cast<int>(t8 & 7);
            for (int c = 0; c < 3; ++c) {
                const int q = (fy * (fx * C11[c] + (7 - fx) * C01[c]) +
                               (7 - fy) * (fx * C10[c] + (7 - fx) * C00[c]) + 24) /
                              49;
                out[c] = haze[q];
            }
        }
    }
}
