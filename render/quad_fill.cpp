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

// Both for d > 0.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return n % d < 0 ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return n % d > 0 ? q + 1 : q;
}

// A triangle coordinate n / d along a row, held as n = q * d + r with 0 <= r < d. Numerator and
// determinant are both negated when the determinant is negative, which leaves the quotient as
// it is. For q >= 1 the floor q is the reference's truncated quotient.
struct SteppedCoordinate {
    SteppedCoordinate(std::int64_t n, std::int64_t step, std::int64_t determinant)
        : d(determinant),
          q(floorDiv(n, d)),
          r(n - q * d),
          stepQ(floorDiv(step, d)),
          stepR(step - stepQ * d) {}

    void next() {
        q += stepQ;
        r += stepR;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
    std::int64_t truncated() const { return q < 0 && r != 0 ? q + 1 : q; }

    std::int64_t d, q, r, stepQ, stepR;
};

// Columns lo..hi of a row; empty when lo > hi.
struct Span {
    int lo;
    int hi;
};

// One triangle with origin O and edges e1 (toward V1) and e3 (toward V3). Its first coordinate
// (alpha of T1, gamma of T2) is ((x - ox) ey3 - (y - oy) ex3) 128 / det, its second (beta,
// delta) ((y - oy) ex1 - (x - ox) ey1) 128 / det, as in QuadRaster.
class Triangle {
public:
    Triangle(std::int64_t ox, std::int64_t oy, std::int64_t ex1, std::int64_t ey1, std::int64_t ex3,
             std::int64_t ey3, std::int64_t det)
        : ox_(ox),
          oy_(oy),
          ex1_(ex1),
          ey1_(ey1),
          ex3_(ex3),
          ey3_(ey3),
          sign_(det < 0 ? -1 : 1),
          d_(sign_ * det) {}

    SteppedCoordinate first(int x, int y) const {
        return {firstNumerator(x, y), sign_ * ey3_ * fullSide, d_};
    }
    SteppedCoordinate second(int x, int y) const {
        return {secondNumerator(x, y), -sign_ * ey1_ * fullSide, d_};
    }

    // The columns of row y within left..right where both coordinates reach `least` (0 for the
    // flat fill, 1 for the textured one) and their sum can still be 128 or less: every pixel
    // the triangle covers, and at most a pixel or two more at each end.
    Span span(int y, int left, int right, int least) const {
        // Truncated n / d >= 1 means n >= d; >= 0 means n > -d. Two truncated quotients sum to
        // more than (n1 + n2) / d - 2, so a sum of at most 128 needs n1 + n2 < 130 d.
        const std::int64_t threshold = least == 1 ? d_ : 1 - d_;
        const std::int64_t n1 = firstNumerator(left, y);
        const std::int64_t n2 = secondNumerator(left, y);
        const std::int64_t k1 = sign_ * ey3_ * fullSide;
        const std::int64_t k2 = -sign_ * ey1_ * fullSide;
        std::int64_t lo = 0;
        std::int64_t hi = right - left;
        keepWhereNonNegative(n1 - threshold, k1, lo, hi);
        keepWhereNonNegative(n2 - threshold, k2, lo, hi);
        keepWhereNonNegative((130 * d_ - 1) - (n1 + n2), -(k1 + k2), lo, hi);
        if (lo > hi) {
            return {1, 0};
        }
        return {left + static_cast<int>(lo), left + static_cast<int>(hi)};
    }

private:
    std::int64_t firstNumerator(int x, int y) const {
        return sign_ * (((x - ox_) * ey3_ - (y - oy_) * ex3_) * fullSide);
    }
    std::int64_t secondNumerator(int x, int y) const {
        return sign_ * (((y - oy_) * ex1_ - (x - ox_) * ey1_) * fullSide);
    }

    // Narrows lo..hi to the offsets u where c + k u >= 0.
    static void keepWhereNonNegative(std::int64_t c, std::int64_t k, std::int64_t& lo, std::int64_t& hi) {
        if (k > 0) {
            lo = std::max(lo, ceilDiv(-c, k));
        } else if (k < 0) {
            hi = std::min(hi, floorDiv(c, -k));
        } else if (c < 0) {
            hi = lo - 1;
        }
    }

    std::int64_t ox_, oy_, ex1_, ey1_, ex3_, ey3_, sign_, d_;
};

Triangle firstTriangle(const QuadRaster& r) {
    return {r.x0, r.y0, r.x10, r.y10, r.x30, r.y30, r.a1};
}

Triangle secondTriangle(const QuadRaster& r) {
    return {r.x2, r.y2, r.x12, r.y12, r.x32, r.y32, r.a2};
}

// The columns of row y that either triangle may cover.
Span rowSpan(const Triangle& t1, const Triangle& t2, int y, int left, int right, int least) {
    const Span s1 = t1.span(y, left, right, least);
    const Span s2 = t2.span(y, left, right, least);
    if (s1.lo > s1.hi) {
        return s2;
    }
    if (s2.lo > s2.hi) {
        return s1;
    }
    return {std::min(s1.lo, s2.lo), std::max(s1.hi, s2.hi)};
}

}  // namespace

void Quad::fillFlat(std::uint8_t* frame) const {
    if (!isDrawable(posed)) {
        return;
    }
    const QuadRaster raster(posed);
    const Triangle t1 = firstTriangle(raster);
    const Triangle t2 = secondTriangle(raster);
    std::uint8_t hazed[3];
    hazedFlatColour(flatColour, raster.h, hazed);
    const int left = std::max(xMin, 0);
    const int right = std::min(xMax, frameWidth - 1);
    for (int y = std::max(yMin, 0); y <= std::min(yMax, frameHeight - 1); ++y) {
        const Span span = rowSpan(t1, t2, y, left, right, 0);
        if (span.lo > span.hi) {
            continue;
        }
        SteppedCoordinate alpha = t1.first(span.lo, y);
        SteppedCoordinate beta = t1.second(span.lo, y);
        SteppedCoordinate gamma = t2.first(span.lo, y);
        SteppedCoordinate delta = t2.second(span.lo, y);
        std::uint8_t* out = frame + framePixelOffset(span.lo, y);
        for (int x = span.lo; x <= span.hi;
             ++x, out += 3, alpha.next(), beta.next(), gamma.next(), delta.next()) {
            if (coversFlat(alpha.truncated(), beta.truncated()) ||
                coversFlat(gamma.truncated(), delta.truncated())) {
                std::copy(hazed, hazed + 3, out);
            }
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
    const Triangle t1 = firstTriangle(raster);
    const Triangle t2 = secondTriangle(raster);
    std::uint8_t haze[256];
    for (int q = 0; q < 256; ++q) {
        haze[q] = hazedFiltered(q, raster.h);
    }
    const int left = std::max(xMin, 0);
    const int right = std::min(xMax, frameWidth - 1);
    for (int y = std::max(yMin, 0); y <= std::min(yMax, frameHeight - 1); ++y) {
        const Span span = rowSpan(t1, t2, y, left, right, 1);
        if (span.lo > span.hi) {
            continue;
        }
        SteppedCoordinate alpha = t1.first(span.lo, y);
        SteppedCoordinate beta = t1.second(span.lo, y);
        SteppedCoordinate gamma = t2.first(span.lo, y);
        SteppedCoordinate delta = t2.second(span.lo, y);
        std::uint8_t* out = frame + framePixelOffset(span.lo, y);
        for (int x = span.lo; x <= span.hi;
             ++x, out += 3, alpha.next(), beta.next(), gamma.next(), delta.next()) {
            std::int64_t s8, t8;
            if (coversTextured(alpha.q, beta.q)) {
                s8 = (W * alpha.q) >> 4;
                t8 = (H * beta.q) >> 4;
            } else if (coversTextured(gamma.q, delta.q)) {
                s8 = 8 * W - ((W * delta.q) >> 4) - 8;
                t8 = 8 * H - ((H * gamma.q) >> 4) - 8;
            } else {
                continue;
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
