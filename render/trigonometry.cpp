#include "render/trigonometry.h"

#include <cmath>

namespace {

// pi and pi/2 as hi + lo.
constexpr DoubleDouble pi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DoubleDouble halfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DoubleDouble quarterPi = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};

// hi + lo == a + b exactly.
DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    return {s, (a - aPart) + (b - bPart)};
}

// hi + lo == a + b exactly, provided |a| >= |b| or a == 0.
DoubleDouble quickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// hi + lo == a * b exactly (the classic split into 26-bit halves), provided nothing overflows or underflows;
// no fused multiply-add, which not every target has in hardware.
DoubleDouble twoProduct(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ac = splitter * a;
    const double aHi = ac - (ac - a);
    const double aLo = a - aHi;
    const double bc = splitter * b;
    const double bHi = bc - (bc - b);
    const double bLo = b - bHi;
    const double p = a * b;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

DoubleDouble minus(const DoubleDouble& a, const DoubleDouble& b) {
    const DoubleDouble s = twoSum(a.hi, -b.hi);
    return quickTwoSum(s.hi, s.lo + (a.lo - b.lo));
}

// atan(a / b) for 0 <= a <= b, 0 < b < infinity.
DoubleDouble arcTangentOfRatio(double a, double b) {
    const double q = a / b;
    // Below this the cubic term is under 2^-120 of q, and a quotient of doubles is never that close
    // to a rounding boundary, so q is already the correctly rounded result.
    if (q < 0x1p-60) return {q, 0.0};

    // A common power of two keeps the exact products below clear of overflow and underflow.
    if (b > 0x1p500) {
        a *= 0x1p-600;
        b *= 0x1p-600;
    } else if (b < 0x1p-500) {
        a *= 0x1p600;
        b *= 0x1p600;
    }
    // The quotient t = q + qLo to about 2^-106; a - p.hi is exact, p.hi being within a factor 2 of a.
    const DoubleDouble p = twoProduct(q, b);
    const double qLo = ((a - p.hi) - p.lo) / b;

    // atan(t) = atan(c) + atan(r), r = (t - c) / (1 + t c), with c the nearest 64th, so |r| <= 1/128.
    // Any k within a step keeps r small; this one is fixed by the plain cast, whatever lround does.
    const int k = static_cast<int>(q * arcTangentSteps + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    const double c = k * (1.0 / arcTangentSteps);
    const double numerator = q - c;  // exact: c is a multiple of q's ulp and |q - c| <= q
    const DoubleDouble cq = twoProduct(c, q);
    DoubleDouble denominator = quickTwoSum(1.0, cq.hi);
    denominator = quickTwoSum(denominator.hi, denominator.lo + (cq.lo + c * qLo));
    const double rHi = numerator / denominator.hi;
    const DoubleDouble rd = twoProduct(rHi, denominator.hi);
    const double rLo = (((numerator - rd.hi) - rd.lo) + qLo - rHi * denominator.lo) / denominator.hi;
    const DoubleDouble r = quickTwoSum(rHi, rLo);

    // atan(r) - r by its series in z = r^2 <= 2^-14; the first omitted term is below 2^-84 of r.
    const double z = r.hi * r.hi;
    const double series =
        z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13))))));
    const DoubleDouble base = arcTangentTable[k];
    const DoubleDouble s = twoSum(base.hi, r.hi);
    return quickTwoSum(s.hi, s.lo + (base.lo + (r.lo + r.hi * series)));
}

}  // namespace

SineCosine sineCosineOfDegrees(double degrees) {
    if (!std::isfinite(degrees)) degrees = 0.0;
    double whole = std::trunc(degrees);
    if (whole > sineTableLimit || whole < -sineTableLimit) whole = std::fmod(whole, 360.0);
    return sineCosineOfDegrees(static_cast<std::int32_t>(whole));
}

double arcTangent2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double a = std::fabs(y);
    const double b = std::fabs(x);
    DoubleDouble angle;
    if (a == 0.0 || (std::isinf(b) && !std::isinf(a))) {
        angle = {0.0, 0.0};
    } else if (std::isinf(a)) {
        angle = std::isinf(b) ? quarterPi : halfPi;
    } else if (a <= b) {
        angle = arcTangentOfRatio(a, b);
    } else {
        angle = minus(halfPi, arcTangentOfRatio(b, a));
    }
    // A negative x, -0 included, mirrors the angle about the y axis.
    if (std::signbit(x)) angle = minus(pi, angle);
    const double result = angle.hi + angle.lo;
    return std::signbit(y) ? -result : result;
}

std::int32_t arcTangent2Degrees(std::int32_t y, std::int32_t x) {
    const auto exactly = [y, x] {
        return static_cast<std::int32_t>(arcTangent2(static_cast<double>(y), static_cast<double>(x)) * 180 /
                                         literalPi);
    };
    // On the axes the angle is 0, pi/2 or pi, whose degrees by the short pi lie right beside a
    // whole degree: those the exact way decides.
    if (y == 0 || x == 0) {
        return exactly();
    }
    // The arc tangent of t = a / b in (0, 1] as the exact path takes it, atan(c) + atan(r), with
    // every step in plain doubles: t, r and the sums each within an ulp or so, the series' tail below
    // 2^-59 of r, so the angle is within 1e-15 of the exact one and its degrees within 1e-12.
    const double a = std::fabs(static_cast<double>(y));
    const double b = std::fabs(static_cast<double>(x));
    const bool steep = a > b;
    const double t = steep ? b / a : a / b;
    const int k = static_cast<int>(t * arcTangentSteps + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    const double c = k * (1.0 / arcTangentSteps);
    const double r = (t - c) / (1.0 + t * c);
    const double z = r * r;
    double angle = arcTangentTable[k].hi + (r + r * (z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7)))));
    if (steep) {
        angle = halfPi.hi - angle;
    }
    if (x < 0) {
        angle = pi.hi - angle;
    }
    // Where no whole degree lies within a margin far wider than that error, both truncate alike;
    // a negative y mirrors the angle exactly.
    constexpr double margin = 1e-9;
    const double degrees = angle * 180 / literalPi;
    const auto below = static_cast<std::int32_t>(degrees - margin);
    if (degrees > margin && below == static_cast<std::int32_t>(degrees + margin)) {
        return y < 0 ? -below : below;
    }
    return exactly();
}
