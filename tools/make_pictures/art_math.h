#pragma once
// Arithmetic for painting that gives the same bits on every machine: only +, -, *, / and sqrt,
// which IEEE 754 rounds exactly, so the pictures do not depend on the C library's sin or exp.
#include <cmath>
#include <cstdint>

namespace art {

constexpr double pi = 3.14159265358979323846;

inline double clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
inline double mix(double a, double b, double t) {
    return a + (b - a) * t;
}
inline double smoothstep(double edge0, double edge1, double v) {
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// sin on [-pi/2, pi/2] by its Taylor series; the arguments are reduced exactly enough for art.
inline double sinReduced(double x) {
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 9; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

inline double sin(double x) {
    x -= 2 * pi * std::floor(x / (2 * pi) + 0.5);  // now in [-pi, pi]
    if (x > pi / 2) x = pi - x;
    if (x < -pi / 2) x = -pi - x;
    return sinReduced(x);
}

inline double cos(double x) {
    return sin(x + pi / 2);
}

// atan on [-1, 1]: two half-angle steps bring the argument below 0.42, then the series converges.
inline double atanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const double t2 = t * t;
    double term = t;
    double sum = t;
    for (int n = 1; n <= 14; ++n) {
        term *= -t2;
        sum += term / (2 * n + 1);
    }
    return 4 * sum;
}

inline double atan2(double y, double x) {
    if (x == 0 && y == 0) return 0;
    if (std::fabs(x) >= std::fabs(y)) {
        const double a = atanUnit(y / x);
        if (x > 0) return a;
        return y >= 0 ? a + pi : a - pi;
    }
    const double a = atanUnit(x / y);
    return y > 0 ? pi / 2 - a : -pi / 2 - a;
}

inline double exp(double x) {
    if (x < -700) return 0;
    const double ln2 = 0.69314718055994530942;
    const double k = std::floor(x / ln2 + 0.5);
    const double r = x - k * ln2;
    double term = 1;
    double sum = 1;
    for (int n = 1; n <= 14; ++n) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// A small deterministic generator for placing things; independent of the saver's generator.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    double uniform() { return next() / 2147483648.0; }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_;
};

// Smooth value noise in [0, 1] on an integer lattice hashed with `seed`.
inline double latticeValue(std::int64_t ix, std::int64_t iy, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint64_t>(ix) * 0x8DA6B343ull +
                      static_cast<std::uint64_t>(iy) * 0xD8163841ull + seed * 0xCB1AB31Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h & 0xFFFFFF) / 16777215.0;
}

inline double noise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    double tx = x - fx;
    double ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = latticeValue(ix, iy, seed);
    const double b = latticeValue(ix + 1, iy, seed);
    const double c = latticeValue(ix, iy + 1, seed);
    const double d = latticeValue(ix + 1, iy + 1, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

// Fractal sum of `octaves` noise layers, normalised to [0, 1].
inline double fbm(double x, double y, std::uint32_t seed, int octaves = 4) {
    double sum = 0;
    double amplitude = 1;
    double total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x, y, seed + 101u * static_cast<std::uint32_t>(i));
        total += amplitude;
        amplitude *= 0.5;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.7;
    }
    return sum / total;
}

}  // namespace art
