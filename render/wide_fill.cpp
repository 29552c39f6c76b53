// The fills' 64-bit path, for every drawable quad: each row is scanned only across a span outside
// which neither triangle can cover a pixel, and the four triangle coordinates are stepped along
// the row as exact quotient and remainder instead of divided at every pixel.
//
// Magnitudes: isDrawable keeps posed coordinates within 2^26, so an edge is below 2^27, a
// determinant below 2^55, a numerator (128 times the difference of two products of a pixel
// offset and an edge) below 2^62, and 130 determinants plus a numerator below 2^63.
#include <algorithm>
#include <cstdint>

#include "render/exact_quotient.h"
#include "render/image.h"
#include "render/quad.h"
#include "render/quad_fill.h"
#include "render/raster_math.h"

namespace {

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

}  // namespace

void wideFillFlat(const QuadRaster& raster, const ClippedBox& box, const std::uint8_t (&flat)[3],
                  std::uint8_t* frame) {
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
                std::copy(flat, flat + 3, out);
            }
            t1.firstStep.apply(alpha), t1.secondStep.apply(beta);
            t2.firstStep.apply(gamma), t2.secondStep.apply(delta);
        }
    }
}

void wideFillTextured(const QuadRaster& raster, const ClippedBox& box, const std::uint8_t* pixels,
                      std::int64_t W, std::int64_t H, int stride, std::uint8_t* frame) {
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
                shadeTexel(pixels, W, H, stride, p, haze, out);
            }
        }
    }
}
