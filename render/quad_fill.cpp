// The fills the saver uses. They write exactly the bytes of the reference fills
// (reference_fill.cpp) for every quad, but skip the work that cannot change them: each row is
// scanned only across a span outside which neither triangle can cover a pixel, and the four
// triangle coordinates are stepped along the row as exact quotient and remainder instead of
// divided at every pixel. Quads whose numbers fit in 32 bits and whose texture was prepared go
// to the row kernels of the chosen variant; the rest take the 64-bit path here.
//
// Magnitudes: isDrawable keeps posed coordinates within 2^26, so an edge is below 2^27, a
// determinant below 2^55, a numerator (128 times the difference of two products of a pixel
// offset and an edge) below 2^62, and 130 determinants plus a numerator below 2^63.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render/fill_rows.h"
#include "render/fill_variants.h"
#include "render/image.h"
#include "render/prepared_texture.h"
#include "render/quad.h"
#include "render/raster_math.h"

namespace {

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
    explicit Divisor(std::int64_t d) : d_(d), inverse_(1.0 / static_cast<double>(d)) {}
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
        if (r < 0) {
            --q;
            r += d_;
        } else if (r >= d_) {
            ++q;
            r -= d_;
        }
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

// Four 32-bit lanes; on x86-64 one SSE2 register.
using Lanes = std::int32_t __attribute__((vector_size(16)));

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
struct BoundLanes;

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
    // Lane i of `lanes`, when the quotient stays within 2^30 over this row and `rows` more.
    bool toLane(int rows, BoundLanes& lanes, int i) const;

private:
    RowBound(std::int64_t k, const Divisor& divisor, std::int64_t w, std::int64_t down)
        : k_(k), value_(divisor.of(w)), down_(down, divisor) {}

    std::int64_t k_;
    Quotient value_;
    Step down_;
};

// A triangle's three bounds in lanes 0..2, stepped down the rows at once in 32 bits. The spans
// are the ones Triangle::span gives: a lane with k < 0 bounds hi, one with k > 0 bounds lo, and
// one with k = 0 leaves the row whole, or empties it (hi at INT32_MIN) where its quotient is
// below 0. Lane 3 bounds nothing: INT32_MAX, k > 0, never stepped.
struct BoundLanes {
    BoundLanes()
        : q{0, 0, 0, INT32_MAX},
          r{},
          d{1, 1, 1, 1},
          downQ{},
          downR{},
          positive{0, 0, 0, -1},
          negative{},
          zero{} {}

    Lanes q, r, d, downQ, downR;
    Lanes positive, negative, zero;  // all ones where k has that sign

    // What each lane allows as hi, and as minus lo.
    Lanes hiBounds() const {
        return (q & negative) | (((q >> 31) ^ INT32_MAX) & zero) | (positive & INT32_MAX);
    }
    Lanes loBounds() const { return (q & positive) | (~positive & INT32_MAX); }
    void nextRow() {
        r += downR;
        const Lanes carry = r >= d;  // -1 where set
        q += downQ - carry;
        r -= carry & d;
    }
};

bool RowBound::toLane(int rows, BoundLanes& lanes, int i) const {
    constexpr std::int64_t limit = std::int64_t{1} << 30;
    const std::int64_t q = std::abs(value_.q);
    const std::int64_t down = std::abs(down_.quotient());
    if (down_.divisor() >= limit || q >= limit || down >= limit || q + rows * (down + 1) >= limit) {
        return false;
    }
    lanes.q[i] = static_cast<std::int32_t>(value_.q);
    lanes.r[i] = static_cast<std::int32_t>(value_.r);
    lanes.d[i] = static_cast<std::int32_t>(down_.divisor());
    lanes.downQ[i] = static_cast<std::int32_t>(down_.quotient());
    lanes.downR[i] = static_cast<std::int32_t>(down_.remainder());
    lanes.positive[i] = k_ > 0 ? -1 : 0;
    lanes.negative[i] = k_ < 0 ? -1 : 0;
    lanes.zero[i] = k_ == 0 ? -1 : 0;
    return true;
}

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
          firstDown(-sign_ * ex3 * fullSide, divisor_),
          secondDown(sign_ * ex1 * fullSide, divisor_),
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
    bool toLanes(int rows, BoundLanes& lanes) const {
        return firstBound_.toLane(rows, lanes, 0) && secondBound_.toLane(rows, lanes, 1) &&
               sumBound_.toLane(rows, lanes, 2);
    }

    // Fills `c` with the 32-bit steps (one column right, one row down) of the first or second
    // coordinate when every
    // quotient over columns left..right and rows top..bottom stays below 2^29 in magnitude,
    // which no sum of three quotients can take past 2^31; remainders stay below 2 d <= 2^31.
    bool laneSteps(bool second, int left, int right, int top, int bottom, LaneCoordinate& c) const {
        constexpr std::int64_t quotientLimit = (std::int64_t{1} << 29) - 2;
        if (d_ >= (std::int64_t{1} << 30)) {
            return false;
        }
        for (const int x : {left, right}) {
            for (const int y : {top, bottom}) {
                const std::int64_t n = second ? secondNumerator(x, y) : firstNumerator(x, y);
                if (std::abs(n) > quotientLimit * d_) {
                    return false;
                }
            }
        }
        const Step& step = second ? secondStep : firstStep;
        c.d = static_cast<std::int32_t>(d_);
        c.laneQ[1] = static_cast<std::int32_t>(step.quotient());
        c.laneR[1] = static_cast<std::int32_t>(step.remainder());
        const Step& down = second ? secondDown : firstDown;
        c.downQ = static_cast<std::int32_t>(down.quotient());
        c.downR = static_cast<std::int32_t>(down.remainder());
        return true;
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
    Step firstDown;  // one row down
    Step secondDown;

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

    // The lane steps of all four coordinates over the box, extended by the widest group.
    bool laneSteps(int left, int right, int top, int bottom, RowQuad& quad) const {
        return t1.laneSteps(false, left, right + 8, top, bottom, quad.coordinate[0]) &&
               t1.laneSteps(true, left, right + 8, top, bottom, quad.coordinate[1]) &&
               t2.laneSteps(false, left, right + 8, top, bottom, quad.coordinate[2]) &&
               t2.laneSteps(true, left, right + 8, top, bottom, quad.coordinate[3]);
    }

    Triangle t1;
    Triangle t2;
};

// The four coordinates, all at once in 32-bit lanes, at the box's left column, carried from row
// to row; a row's first column is reached from there in groups of 8 and one step of up to 7.
// Every value it passes through lies in the box that laneSteps checked.
class RowWalk {
public:
    // Also completes the kernels' tables of 0 to 8 columns from the single column steps.
    RowWalk(const QuadTriangles& triangles, RowQuad& quad, int left, int top) : left_(left) {
        const Quotient c[4] = {triangles.t1.first(left, top), triangles.t1.second(left, top),
                               triangles.t2.first(left, top), triangles.t2.second(left, top)};
        Lanes columnQ, columnR;
        for (int k = 0; k < 4; ++k) {
            const LaneCoordinate& lane = quad.coordinate[k];
            q_[k] = static_cast<std::int32_t>(c[k].q);
            r_[k] = static_cast<std::int32_t>(c[k].r);
            d_[k] = lane.d;
            downQ_[k] = lane.downQ;
            downR_[k] = lane.downR;
            columnQ[k] = lane.laneQ[1];
            columnR[k] = lane.laneR[1];
        }
        Lanes q{}, r{};
        for (int i = 0; i <= 8; ++i, add(q, r, columnQ, columnR)) {
            stepQ_[i] = q;
            stepR_[i] = r;
            for (int k = 0; k < 4; ++k) {
                quad.coordinate[k].laneQ[i] = q[k];
                quad.coordinate[k].laneR[i] = r[k];
            }
        }
    }

    // The coordinates at column lo of the current row.
    void start(int lo, RowStart& start) const {
        Lanes q = q_, r = r_;
        int columns = lo - left_;
        for (; columns >= 8; columns -= 8) {
            add(q, r, stepQ_[8], stepR_[8]);
        }
        add(q, r, stepQ_[columns], stepR_[columns]);
        std::memcpy(start.q, &q, sizeof q);
        std::memcpy(start.r, &r, sizeof r);
    }
    void nextRow() { add(q_, r_, downQ_, downR_); }

private:
    void add(Lanes& q, Lanes& r, Lanes stepQ, Lanes stepR) const {
        r += stepR;
        const Lanes carry = r >= d_;  // -1 where set
        q += stepQ - carry;
        r -= carry & d_;
    }
    int left_;
    Lanes q_, r_, d_, downQ_, downR_;
    Lanes stepQ_[9], stepR_[9];  // i columns right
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

// Both triangles' bounds in lanes.
struct QuadBoundLanes {
    // The least lanes of the four bound vectors, two lanes at a time across them.
    Span span(int left, int right) const {
        const Lanes h1 = t1.hiBounds(), h2 = t2.hiBounds(), l1 = t1.loBounds(), l2 = t2.loBounds();
        const Lanes h =
            least(__builtin_shufflevector(h1, h2, 0, 1, 4, 5), __builtin_shufflevector(h1, h2, 2, 3, 6, 7));
        const Lanes l =
            least(__builtin_shufflevector(l1, l2, 0, 1, 4, 5), __builtin_shufflevector(l1, l2, 2, 3, 6, 7));
        const Lanes b =
            least(__builtin_shufflevector(h, l, 0, 2, 4, 6), __builtin_shufflevector(h, l, 1, 3, 5, 7));
        return QuadTriangles::either(within(left, right, -b[2], b[0]), within(left, right, -b[3], b[1]));
    }
    void nextRow() {
        t1.nextRow();
        t2.nextRow();
    }
    BoundLanes t1, t2;

private:
    static Lanes least(Lanes a, Lanes b) {
        const Lanes less = a < b;
        return (a & less) | (b & ~less);
    }
    static Span within(int left, int right, int lo, int hi) {
        lo = std::max(left, lo);
        hi = std::min(right, hi);
        return lo > hi ? Span{1, 0} : Span{lo, hi};
    }
};

// The rows of the box that `bounds` leaves a span in, from the top row on.
template <typename Bounds>
int spannedRows(Bounds bounds, RowWalk walk, const ClippedBox& box, std::uint8_t* frame, RowJob* rows) {
    int rowCount = 0;
    for (int y = box.top; y <= box.bottom; ++y, bounds.nextRow(), walk.nextRow()) {
        const Span span = bounds.span(box.left, box.right);
        if (span.empty()) {
            continue;
        }
        RowJob& row = rows[rowCount++];
        walk.start(span.lo, row.start);
        row.count = span.hi - span.lo + 1;
        row.room = frameWidth - span.lo;
        row.out = frame + framePixelOffset(span.lo, y);
    }
    return rowCount;
}

// Every row of the quad through the 32-bit kernel; false, having drawn nothing, when the
// quad's numbers do not fit.
bool fillRows(const QuadTriangles& start, const ClippedBox& box, RowQuad& rowQuad, RowKernel kernel,
              std::uint8_t* frame) {
    if (!start.laneSteps(box.left, box.right, box.top, box.bottom, rowQuad)) {
        return false;
    }
    const RowWalk walk(start, rowQuad, box.left, box.top);  // before the kernel reads rowQuad
    RowJob rows[frameHeight];
    QuadBoundLanes lanes;
    const int rowCount =
        start.t1.toLanes(box.bottom - box.top, lanes.t1) && start.t2.toLanes(box.bottom - box.top, lanes.t2)
            ? spannedRows(lanes, walk, box, frame, rows)
            : spannedRows(start, walk, box, frame, rows);
    kernel(rowQuad, rows, rowCount);
    return true;
}

void fillFlat(const Quad& quad, std::uint8_t* frame, RowKernel kernel) {
    const ClippedBox box(quad);
    if (!isDrawable(quad.posed) || box.empty()) {
        return;
    }
    const QuadRaster raster(quad.posed);
    QuadTriangles triangles(raster, 0, box.top);
    RowQuad rowQuad{};
    hazedFlatColour(quad.flatColour, raster.h, rowQuad.flat);
    if (kernel != nullptr && fillRows(triangles, box, rowQuad, kernel, frame)) {
        return;
    }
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
                std::copy(rowQuad.flat, rowQuad.flat + 3, out);
            }
            t1.firstStep.apply(alpha), t1.secondStep.apply(beta);
            t2.firstStep.apply(gamma), t2.secondStep.apply(delta);
        }
    }
}

void fillTextured(const Quad& quad, std::uint8_t* frame, const TextureFace& face, RowKernel kernel) {
    const std::int64_t W = quad.textureHeader.biWidth;
    const std::int64_t H = quad.textureHeader.biHeight;
    const int stride = rowStride(quad.textureHeader.biWidth);
    const ClippedBox box(quad);
    // Below 2x2 texels the filter block never fits.
    if (face.pixels == nullptr || W < 2 || H < 2 || stride == 0 || !isDrawable(quad.posed) || box.empty()) {
        return;
    }
    const QuadRaster raster(quad.posed);
    QuadTriangles triangles(raster, 1, box.top);
    const PreparedTexture* prepared = face.prepared;
    if (kernel != nullptr && raster.h <= maxKernelHaze && prepared != nullptr && prepared->width() == W &&
        prepared->height() == H) {
        RowQuad rowQuad{};
        rowQuad.W = static_cast<std::int32_t>(W);
        rowQuad.H = static_cast<std::int32_t>(H);
        rowQuad.texels = prepared->at(-1, -1);
        rowQuad.pitch = prepared->pitch();
        rowQuad.h = raster.h;
        if (fillRows(triangles, box, rowQuad, kernel, frame)) {
            return;
        }
    }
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
RowKernels kernelsOf() {
    switch (variant) {
        case FillVariant::scalar:
            return scalarRowKernels();
        case FillVariant::ssse3:
            return ssse3RowKernels();
        case FillVariant::avx2:
            return avx2RowKernels();
    }
    return {};
}

template <FillVariant variant>
void variantFlat(const Quad& quad, std::uint8_t* frame) {
    static const RowKernels kernels = kernelsOf<variant>();
    fillFlat(quad, frame, kernels.flat);
}

template <FillVariant variant>
void variantTextured(const Quad& quad, std::uint8_t* frame, const TextureFace& face) {
    static const RowKernels kernels = kernelsOf<variant>();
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

bool processorRuns(FillVariant variant) {
    switch (variant) {
        case FillVariant::scalar:
            return true;
        case FillVariant::ssse3:
            return __builtin_cpu_supports("ssse3");
        case FillVariant::avx2:
            return __builtin_cpu_supports("avx2");
    }
    return false;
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
