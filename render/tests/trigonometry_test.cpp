/*
 * Checks the sine and cosine of degrees against the platform's library, and the arc tangent
 * against MPFR, which supplies correctly rounded results. The sine tests also pin down which whole
 * degree stands for a fractional, huge or non-finite angle. The ArcTangent2 fixture counts cases
 * and misrounded results as check runs, and each of its tests ends by requiring that no result was
 * misrounded. The whole-degree arc tangent is then compared with the double one, so it relies on
 * those tests holding.
 */
#include "render/trigonometry.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Compares bit patterns, since == would call 0.0 and -0.0 equal and a NaN different from itself.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A wrong index or sign would be off by far more than the last place the platform may differ in.
TEST(SineCosine, EveryTableDegreeIsWithinAnUlpOfThePlatformsValue) {
    for (std::int32_t d = -sineTableLimit; d <= sineTableLimit; ++d) {
        const double theta = degreesToRadians(d);
        const SineCosine sc = sineCosineOfDegrees(d);
        // The allowance is the gap from the result to the next double above it in magnitude, so it
        // shrinks with the result.
        EXPECT_LE(std::fabs(sc.sine - std::sin(theta)),
                  std::nextafter(std::fabs(sc.sine), inf) - std::fabs(sc.sine))
            << d;
        EXPECT_LE(std::fabs(sc.cosine - std::cos(theta)),
                  std::nextafter(std::fabs(sc.cosine), inf) - std::fabs(sc.cosine))
            << d;
    }
}

// Fractions are cut toward zero, so -30.9 counts as -30. Past 2000 whole turns are dropped and the
// sign is kept: 2001 - 5 * 360 = 201, and 2361 - 6 * 360 is 201 as well. The infinities, NaN and
// -1e300 are expected to answer as 0 does.
TEST(SineCosine, AnglesOutsideTheTableHaveOneDefinedAnswer) {
    const struct {
        double degrees;
        std::int32_t counts;
    } cases[] = {
        {30.9, 30},     {-30.9, -30}, {0.5, 0},      {-0.0, 0},   {2000, 2000},
        {-2000, -2000}, {2001, 201},  {-2001, -201}, {2361, 201}, {-2361, -201},
        {1e15, 280},    {-1e300, 0},  {inf, 0},      {-inf, 0},   {nan, 0},
    };
    for (const auto& c : cases) {
        const SineCosine got = sineCosineOfDegrees(c.degrees);
        const SineCosine want = sineCosineOfDegrees(c.counts);
        EXPECT_TRUE(sameBits(want.sine, got.sine) && sameBits(want.cosine, got.cosine)) << c.degrees;
    }
}

// The whole-degree form is the double form without the conversions, beyond the table too.
TEST(SineCosine, WholeDegreesGiveTheDoubleFormsBits) {
    std::vector<std::int32_t> degrees = {INT32_MIN, INT32_MIN + 1, -1000000007, 1000000007, INT32_MAX};
    for (std::int32_t d = -3 * sineTableLimit; d <= 3 * sineTableLimit; ++d) degrees.push_back(d);
    for (const std::int32_t d : degrees) {
        const SineCosine whole = sineCosineOfDegrees(d);
        const SineCosine converted = sineCosineOfDegrees(static_cast<double>(d));
        ASSERT_TRUE(sameBits(converted.sine, whole.sine) && sameBits(converted.cosine, whole.cosine)) << d;
    }
}

// The literal's shortfall from pi shows: sin 30 degrees lands below 0.5 and sin 90 below 1.
TEST(SineCosine, ShowsTheShortPi) {
    EXPECT_LT(sineCosineOfDegrees(30).sine, 0.5);
    EXPECT_LT(sineCosineOfDegrees(90).sine, 1.0);
    // An angle slightly short of 90 degrees has a small positive cosine. Near there the sine is
    // about 1 - d * d / 2 for a shortfall d, so it rounds below 1.0 once d exceeds about 1e-8.
    EXPECT_GT(sineCosineOfDegrees(90).cosine, 0.0);
    EXPECT_LT(sineCosineOfDegrees(180).cosine, 0.0);
    EXPECT_GT(sineCosineOfDegrees(180).sine, 0.0);
}

// atan2 checked against MPFR on a dense table of arguments: every result correctly rounded (and
// never 1 ulp or more away), the special values (zeros, infinities, the axes) those of the C library.
class ArcTangent2 : public testing::Test {
protected:
    ArcTangent2() {
        mpfr_inits2(53, rounded_, static_cast<mpfr_ptr>(nullptr));
        mpfr_inits2(256, exact_, y_, x_, error_, static_cast<mpfr_ptr>(nullptr));
        // The exponent range belongs to MPFR and not to the fixture, so the old limits are kept
        // for the destructor to put back.
        savedMin_ = mpfr_get_emin();
        savedMax_ = mpfr_get_emax();
        // Double's exponent range, so that subnormal results round as doubles do.
        mpfr_set_emin(-1073);
        // MPFR significands lie in [1/2, 1), so exponent -1073 reaches down to 2^-1074, the
        // smallest subnormal, and 1024 covers values just below 2^1024.
        mpfr_set_emax(1024);
    }
    ~ArcTangent2() override {
        mpfr_set_emin(savedMin_);
        mpfr_set_emax(savedMax_);
        mpfr_clears(rounded_, exact_, y_, x_, error_, static_cast<mpfr_ptr>(nullptr));
    }

    void check(double y, double x) {
        const double got = arcTangent2(y, x);
        mpfr_set_d(y_, y, MPFR_RNDN);
        mpfr_set_d(x_, x, MPFR_RNDN);
        const int ternary = mpfr_atan2(rounded_, y_, x_, MPFR_RNDN);
        // ternary tells which way the 53-bit rounding went; mpfr_subnormalize needs it to shorten
        // a subnormal result without rounding twice.
        mpfr_subnormalize(rounded_, ternary, MPFR_RNDN);
        const double want = mpfr_get_d(rounded_, MPFR_RNDN);
        ++cases_;
        // Zeros must agree in sign, while one NaN is as good as another.
        if (std::isnan(want) || want == 0.0 || std::isnan(got)) {
            EXPECT_TRUE(sameBits(want, got) || (std::isnan(want) && std::isnan(got)))
                << std::hexfloat << "atan2(" << y << ", " << x << ") = " << got << ", not " << want;
            return;
        }
        if (sameBits(want, got)) return;
        ++misrounded_;
        mpfr_atan2(exact_, y_, x_, MPFR_RNDN);
        mpfr_set_d(error_, got, MPFR_RNDN);
        mpfr_sub(error_, error_, exact_, MPFR_RNDN);
        int exponent;
        std::frexp(want, &exponent);
        // frexp puts want in [0.5, 1) times 2^exponent, so its last place is 2^(exponent - 53):
        // for 1.0 the exponent is 1 and the ulp 2^-52. Subnormals keep a spacing of 2^-1074.
        const double ulp = std::ldexp(1.0, std::max(exponent - 53, -1074));
        const double ulps = std::fabs(mpfr_get_d(error_, MPFR_RNDN)) / ulp;
        maxUlps_ = std::max(maxUlps_, ulps);
        EXPECT_LT(ulps, 1.0) << std::hexfloat << "atan2(" << y << ", " << x << ") = " << got << ", not "
                             << want;
    }

    void checkAllSigns(double y, double x) {
        for (const double sy : {1.0, -1.0}) {
            for (const double sx : {1.0, -1.0}) check(sy * y, sx * x);
        }
    }

    void report(const char* what) const {
        std::printf("%s: %ld cases, %ld not correctly rounded (worst %.4f ulp)\n", what, cases_, misrounded_,
                    maxUlps_);
    }

    mpfr_t rounded_, exact_, y_, x_, error_;
    mpfr_exp_t savedMin_, savedMax_;
    long cases_ = 0;
    long misrounded_ = 0;
    double maxUlps_ = 0.0;
};

TEST_F(ArcTangent2, SpecialValuesAxesAndDiagonals) {
    const double values[] = {
        0.0, 0x1p-1074, 0x1p-1022, 1e-300, 0x1p-61, 0x1p-60, 1e-9,  0.5,
        1.0, 2.0,       3.0,       1e9,    0x1p500, 0x1p501, 1e300, 0x1.fffffffffffffp1023,
        inf};
    for (const double y : values) {
        for (const double x : values) checkAllSigns(y, x);
    }
    for (const double y : {0.0, -0.0, 1.0, -1.0, inf, -inf, nan}) {
        for (const double x : {0.0, -0.0, 1.0, -1.0, inf, -inf, nan}) check(y, x);
    }
    EXPECT_EQ(0, misrounded_);
}

// Every integer step an insect's path can take, and far beyond.
TEST_F(ArcTangent2, IntegerGrid) {
    for (int y = -300; y <= 300; ++y) {
        for (int x = -300; x <= 300; ++x) check(y, x);
    }
    report("integer grid");
    EXPECT_EQ(0, misrounded_);
}

TEST_F(ArcTangent2, RandomArgumentsAcrossTheExponentRange) {
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    };
    // Random significands; exponents close together, far apart and anywhere.
    const int spreads[] = {4, 60, 2100};
    for (const int spread : spreads) {
        for (int i = 0; i < 60000; ++i) {
            // A spread of 4 gives exponents -2 to 1. With 2100 they run from -1050 to 1049, so
            // subnormals and infinities turn up as well.
            const int ey = static_cast<int>(next() % static_cast<std::uint64_t>(spread)) - spread / 2;
            const int ex = static_cast<int>(next() % static_cast<std::uint64_t>(spread)) - spread / 2;
            // next() returns 53 bits and the shift leaves 52, so 1.0 plus that many steps of 2^-52
            // is exact and stays below 2.
            const double y = std::ldexp(1.0 + static_cast<double>(next() >> 1) * 0x1p-52, ey);
            const double x = std::ldexp(1.0 + static_cast<double>(next() >> 1) * 0x1p-52, ex);
            check(y, x);
            check(-y, -x);
        }
    }
    // Next to the diagonals and the boundaries of the argument reduction, where cancellation is worst.
    for (int i = 0; i < 20000; ++i) {
        const double x = std::ldexp(1.0 + static_cast<double>(next() >> 1) * 0x1p-52,
                                    static_cast<int>(next() % 200) - 100);
        // Gives the odd multiples of 1/128, from 1/128 to 127/128; the loop below then tries each
        // y and the two doubles above it.
        const double ratio = static_cast<double>(2 * (next() % 64) + 1) / 128;
        for (double y : {x, x * ratio}) {
            for (int step = 0; step < 3; ++step) {
                checkAllSigns(y, x);
                y = std::nextafter(y, inf);
            }
        }
    }
    report("random arguments");
    EXPECT_EQ(0, misrounded_);
}

// The whole degrees of every integer step a path takes and far beyond, as the truncated product
// of the exact arc tangent gives them.
TEST(ArcTangent2Degrees, TruncatesTheExactDegrees) {
    // The multiplication comes before the division, and each rounds, so another order could cross
    // a whole degree and change the result. The cast cuts toward zero: (-1, 2) is about -26.57
    // degrees and gives -26.
    const auto exactly = [](std::int32_t y, std::int32_t x) {
        return static_cast<std::int32_t>(arcTangent2(static_cast<double>(y), static_cast<double>(x)) * 180 /
                                         literalPi);
    };
    for (std::int32_t y = -1000; y <= 1000; ++y) {
        for (std::int32_t x = -1000; x <= 1000; ++x) {
            ASSERT_EQ(exactly(y, x), arcTangent2Degrees(y, x)) << y << ", " << x;
        }
    }
    std::vector<std::int32_t> edges = {INT32_MIN,  INT32_MIN + 1, -1000000007,
                                       1000000007, INT32_MAX - 1, INT32_MAX};
    for (const std::int32_t y : edges) {
        for (const std::int32_t x : edges) {
            ASSERT_EQ(exactly(y, x), arcTangent2Degrees(y, x)) << y << ", " << x;
            // A huge argument against 1 or -1 puts the angle very close to 0, 90 or 180 degrees in
            // size, where a tiny error changes the truncated degree.
            ASSERT_EQ(exactly(y, 1), arcTangent2Degrees(y, 1)) << y;
            ASSERT_EQ(exactly(-1, x), arcTangent2Degrees(-1, x)) << x;
        }
    }
    std::uint64_t state = 20261225;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 32);
    };
    for (int i = 0; i < 2000000; ++i) {
        // Shifting by 0 to 31 bits varies the magnitudes from the full 32-bit range down to 0 and
        // -1, with y and x shifted independently.
        const int shift = static_cast<int>(next() % 32);
        const auto y = static_cast<std::int32_t>(next()) >> shift;
        const auto x = static_cast<std::int32_t>(next()) >> static_cast<int>(next() % 32);
        ASSERT_EQ(exactly(y, x), arcTangent2Degrees(y, x)) << y << ", " << x;
    }
}

}  // namespace
