// The fills the saver uses against the reference fills: every seeded quad drawn by the reference
// and by every fill variant the processor runs, each with prepared and with plain textures, into
// guard-banded frames must leave byte-identical frames. A failure names its seed and variant;
// rerun one seed, or bisect a range, with ZEPHYRINE_FILL_SEED=<first> ZEPHYRINE_FILL_CASES=<count>.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "render/fill_variants.h"
#include "render/image.h"
#include "render/prepared_texture.h"
#include "render/quad.h"
#include "render/reference_fill.h"
#include "render/tests/quad_probe.h"

// Test names and messages show a variant by its name.
void PrintTo(FillVariant variant, std::ostream* out) {
    *out << fillsOf(variant).name;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t defaultCases = 200'000;
#else
constexpr std::uint64_t defaultCases = 2'000'000;
#endif

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

// splitmix64: cheap to seed per case, so any case can be replayed alone.
class CaseRandom {
public:
    explicit CaseRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::int32_t between(std::int64_t lo, std::int64_t hi) {
        return static_cast<std::int32_t>(
            lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1)));
    }
    bool oneIn(int n) { return next() % static_cast<std::uint64_t>(n) == 0; }

private:
    std::uint64_t state_;
};

// A texture with distinct front and back pixels, a quarter of them key blue, in clumps and
// alone, so that every branch of the key test and the filter is taken; and both faces prepared.
struct TwoFacedTexture {
    TwoFacedTexture(int w, int h, std::uint64_t seed)
        : width(w),
          height(h),
          front(static_cast<std::size_t>(h) * rowStride(w), 0),
          back(paint(seed, front, w, h)),
          preparedFront(w, h, front.data()),
          preparedBack(w, h, back.data()) {}

    // Paints both faces and returns the back.
    static std::vector<std::uint8_t> paint(std::uint64_t seed, std::vector<std::uint8_t>& front, int width,
                                           int height) {
        CaseRandom random(seed);
        std::vector<std::uint8_t> back(front.size(), 0);
        for (std::vector<std::uint8_t>* face : {&front, &back}) {
            for (int ty = 0; ty < height; ++ty) {
                for (int tx = 0; tx < width; ++tx) {
                    std::uint8_t* t = face->data() + texelOffset(tx, ty, width);
                    const bool key = ((tx / 3 + ty / 2) % 5 == 0) || random.oneIn(12);
                    t[0] = static_cast<std::uint8_t>(key ? random.between(200, 255) : random.between(0, 255));
                    t[1] = static_cast<std::uint8_t>(key ? random.between(0, 40) : random.between(0, 255));
                    t[2] = static_cast<std::uint8_t>(key ? random.between(0, 40) : random.between(0, 255));
                }
            }
        }
        return back;
    }

    int width;
    int height;
    std::vector<std::uint8_t> front;
    std::vector<std::uint8_t> back;
    PreparedTexture preparedFront;
    PreparedTexture preparedBack;
};

// Every wing and body picture size, and the edges where the 2x2 block barely fits or never does.
std::vector<TwoFacedTexture> makeTextures() {
    const std::pair<int, int> sizes[] = {
        {64, 36}, {48, 30},  {92, 32}, {64, 62}, {84, 47}, {48, 37},  {89, 87}, {64, 40}, {48, 46},  {78, 54},
        {67, 42}, {104, 57}, {54, 34}, {82, 64}, {65, 40}, {101, 48}, {55, 36}, {70, 46}, {46, 32},  {69, 53},
        {53, 37}, {64, 58},  {77, 34}, {59, 38}, {80, 71}, {48, 45},  {67, 49}, {47, 50}, {32, 44},  {48, 43},
        {48, 31}, {67, 41},  {68, 42}, {68, 36}, {64, 41}, {52, 35},  {70, 45}, {42, 9},  {104, 16}, {71, 12},
        {35, 8},  {67, 16},  {47, 8},  {41, 8},  {52, 8},  {60, 8},   {1, 1},   {1, 9},   {9, 1},    {2, 2},
        {2, 9},   {9, 2},    {3, 3},   {3, 2},   {2, 3},
    };
    std::vector<TwoFacedTexture> textures;
    std::uint64_t seed = 1;
    for (const auto& [w, h] : sizes) {
        textures.emplace_back(w, h, seed++);
    }
    return textures;
}

std::int32_t depth(CaseRandom& random) {
    if (random.oneIn(50)) {
        // Past the limits: the projection's eye plane and the haze's pole, and far away.
        return random.oneIn(2) ? random.between(-2100, -53) : random.between(3000, 2'000'000);
    }
    return random.between(-52, 3000);
}

// One seeded quad, posed directly on the screen: any of four kinds of vertex sets, each with
// its own depths, face, mirror flag and fill.
Quad makeQuad(std::uint64_t seed, const std::vector<TwoFacedTexture>& textures) {
    CaseRandom random(seed);
    Quad q;
    // Mostly small quads, since the reference pays two divisions per pixel, yet every size up to
    // a few hundred pixels occurs, and one quad in 2000 is huge.
    const int kind = random.between(0, 1999);
    const auto size = [&]() { return std::int64_t{1} << random.between(0, random.between(0, 7)); };
    const std::int32_t cx = random.between(-150, 790);
    const std::int32_t cy = random.between(-150, 630);
    if (kind < 1200) {
        // A parallelogram with jittered corners, as posed quads are, in either winding.
        const std::int64_t s = size();
        const std::int32_t e1x = random.between(-s, s), e1y = random.between(-s, s);
        const std::int32_t e3x = random.between(-s, s), e3y = random.between(-s, s);
        const auto jitter = [&]() { return random.between(-2, 2); };
        posedOf(q)[0] = Point3(cx, cy, 0);
        posedOf(q)[1] = Point3(cx + e1x + jitter(), cy + e1y + jitter(), 0);
        posedOf(q)[2] = Point3(cx + e1x + e3x + jitter(), cy + e1y + e3y + jitter(), 0);
        posedOf(q)[3] = Point3(cx + e3x + jitter(), cy + e3y + jitter(), 0);
    } else if (kind < 1700) {
        // Four free corners: concave, crossed and inverted quads.
        const std::int64_t s = size();
        for (Point3& p : posedOf(q)) {
            p = Point3(cx + random.between(-s, s), cy + random.between(-s, s), 0);
        }
    } else if (kind < 1999) {
        // Degenerate: corners on one line, or coinciding, so that a determinant is 0.
        const std::int64_t s = size();
        const std::int32_t dx = random.between(-s, s), dy = random.between(-s, s);
        for (Point3& p : posedOf(q)) {
            const std::int32_t t = random.between(-4, 4);
            p = Point3(cx + t * dx, cy + t * dy, 0);
        }
        if (random.oneIn(3)) {
            posedOf(q)[random.between(0, 3)].x += random.between(-1, 1);
        }
    } else {
        // Huge: corners far off the screen, up to and past the drawable limit.
        const std::int64_t spread =
            random.oneIn(3) ? drawableCoordinateLimit + 2 : std::int64_t{1} << random.between(10, 26);
        for (Point3& p : posedOf(q)) {
            p = Point3(random.between(-spread, spread), random.between(-spread, spread), 0);
        }
    }
    for (Point3& p : posedOf(q)) {
        p.z = depth(random);
    }
    if (random.oneIn(6)) {
        q.setFlatColour(static_cast<std::uint32_t>(random.next() & 0xFFFFFF));
    } else {
        const TwoFacedTexture& t = textures[static_cast<std::size_t>(
            random.between(0, static_cast<std::int64_t>(textures.size()) - 1))];
        const int mirrors[] = {0, 1, -7};
        q.setTexture(t.width, t.height, t.front.data(), t.back.data(), mirrors[random.between(0, 2)]);
        q.setPreparedTexture(&t.preparedFront, &t.preparedBack);
    }
    return q;
}

std::string describe(std::uint64_t seed, const Quad& q) {
    std::ostringstream s;
    s << "seed " << seed << ":";
    for (const Point3& p : q.posed()) {
        s << " (" << p.x << "," << p.y << "," << p.z << ")";
    }
    if (q.frontTexture().pixels == nullptr) {
        s << " flat";
    } else {
        s << " texture " << q.frontTexture().width << "x" << q.frontTexture().height << " mirror "
          << q.mirror();
    }
    return s.str();
}

// The reference's frame and one for each texture form, with guard bands, from the same noise.
class Frames {
public:
    static constexpr std::size_t guard = 2 * frameStride;
    enum Form { plain, prepared };

    Frames() : pristine_(frameBytes + 2 * guard) {
        CaseRandom random(99);
        for (std::uint8_t& b : pristine_) {
            b = static_cast<std::uint8_t>(random.next());
        }
        reference_ = fast_[plain] = fast_[prepared] = pristine_;
    }
    std::uint8_t* reference() { return reference_.data() + guard; }
    std::uint8_t* fast(Form form) { return fast_[form].data() + guard; }

    // Compares rows yLo..yHi of the form's frame with the reference's, then puts them back as
    // they were.
    bool rowsEqual(Form form, int yLo, int yHi) {
        if (yLo > yHi) {
            return true;
        }
        const std::size_t from = guard + framePixelOffset(0, yHi);
        const std::size_t to = guard + framePixelOffset(0, yLo) + frameStride;
        const bool equal = std::memcmp(reference_.data() + from, fast_[form].data() + from, to - from) == 0;
        std::memcpy(fast_[form].data() + from, pristine_.data() + from, to - from);
        return equal;
    }
    void restoreReference(int yLo, int yHi) {
        if (yLo <= yHi) {
            const std::size_t from = guard + framePixelOffset(0, yHi);
            const std::size_t to = guard + framePixelOffset(0, yLo) + frameStride;
            std::memcpy(reference_.data() + from, pristine_.data() + from, to - from);
        }
    }
    // After a batch: nothing was written outside the rows compared, guard bands included.
    bool untouchedElsewhere() const {
        return reference_ == pristine_ && fast_[plain] == pristine_ && fast_[prepared] == pristine_;
    }

private:
    std::vector<std::uint8_t> pristine_;
    std::vector<std::uint8_t> reference_;
    std::vector<std::uint8_t> fast_[2];
};

const char* formName(Frames::Form form) {
    return form == Frames::plain ? "plain texture" : "prepared texture";
}

// Draws `quad` with the reference and with `fills` on both texture forms; true when all three
// frames agree on the quad's rows, which are then put back.
::testing::AssertionResult drawsTheReferenceBytes(const Quad& quad, const QuadFills& fills, Frames& frames) {
    Quad reference = quad;
    referenceDraw(reference, frames.reference());
    const int yLo = std::max(reference.box().yMin, 0);
    const int yHi = std::min(reference.box().yMax, frameHeight - 1);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const Frames::Form form : {Frames::plain, Frames::prepared}) {
        Quad fast = quad;
        if (form == Frames::plain) {
            fast.setPreparedTexture(nullptr, nullptr);
        }
        fast.draw(frames.fast(form), fills);
        if (fast.box().yMin != reference.box().yMin || fast.box().yMax != reference.box().yMax) {
            result = ::testing::AssertionFailure() << "bounding box differs";
        }
        if (!frames.rowsEqual(form, yLo, yHi) && result) {
            result = ::testing::AssertionFailure() << fills.name << ", " << formName(form) << " differs";
        }
    }
    frames.restoreReference(yLo, yHi);
    return result;
}

class QuadFillEquality : public testing::TestWithParam<FillVariant> {
protected:
    void SetUp() override {
        if (!variantBuilt(GetParam())) {
            GTEST_SKIP() << "this build has no " << fillsOf(GetParam()).name << " kernels";
        }
        if (!processorRuns(GetParam())) {
            GTEST_SKIP() << "this processor does not run " << fillsOf(GetParam()).name;
        }
    }
    const QuadFills& fills() const { return fillsOf(GetParam()); }
};

TEST_P(QuadFillEquality, SeededQuadsDrawTheReferenceBytes) {
    const std::vector<TwoFacedTexture> textures = makeTextures();
    const std::uint64_t first = fromEnvironment("ZEPHYRINE_FILL_SEED", 1);
    const std::uint64_t cases = fromEnvironment("ZEPHYRINE_FILL_CASES", defaultCases);
    constexpr std::uint64_t batch = 4096;
    Frames frames;
    for (std::uint64_t start = first; start < first + cases; start += batch) {
        const std::uint64_t end = std::min(start + batch, first + cases);
        for (std::uint64_t seed = start; seed < end; ++seed) {
            const Quad quad = makeQuad(seed, textures);
            ASSERT_TRUE(drawsTheReferenceBytes(quad, fills(), frames)) << describe(seed, quad);
        }
        ASSERT_TRUE(frames.untouchedElsewhere())
            << "a write outside the bounding box rows, seeds " << start << ".." << end - 1;
    }
}

// The cases where stepping and spans are most likely to be off by one, each drawn by both.
TEST_P(QuadFillEquality, ChosenEdgeQuads) {
    const std::vector<TwoFacedTexture> textures = makeTextures();
    const TwoFacedTexture& wing = textures[0];
    const struct {
        const char* what;
        Point3 v[4];
    } cases[] = {
        {"axis-aligned square", {{100, 200, 0}, {164, 200, 0}, {164, 264, 0}, {100, 264, 0}}},
        {"the square turned the other way", {{100, 200, 0}, {100, 264, 0}, {164, 264, 0}, {164, 200, 0}}},
        {"one pixel", {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}}},
        {"horizontal line", {{-10, 7, 0}, {700, 7, 0}, {300, 7, 0}, {20, 7, 0}}},
        {"vertical sliver", {{50, -20, 0}, {51, 500, 0}, {52, -20, 0}, {51, 490, 0}}},
        {"over every screen edge",
         {{-3000, -2000, 500}, {4000, -2500, 500}, {3500, 3000, 500}, {-2500, 2600, 500}}},
        {"V0 nearer than depth 0", {{300, 200, -52}, {360, 210, 10}, {370, 260, 10}, {310, 250, -52}}},
        {"far away", {{300, 200, 3000}, {340, 200, 3000}, {340, 230, 3000}, {300, 230, 3000}}},
        // Rows that end at the frame's right edge, the top one holding the frame's last bytes.
        {"the top right corner", {{590, -6, 0}, {652, -4, 0}, {650, 40, 0}, {592, 38, 0}}},
        {"ending in the last column", {{630, 100, 0}, {639, 100, 0}, {639, 140, 0}, {630, 140, 0}}},
        // Neither triangle reaches a row here, and their row bounds lie far outside it.
        {"huge, its rows empty",
         {{-64508057, -25104728, 1305},
          {66296601, 49262816, -163},
          {60887572, 65081930, 2067},
          {-55457096, 51396080, 2127}}},
        // Determinants just within and just past the 32 bits of the lane kernels, each quad over
        // the whole screen, so that the kernels flush many batches of lane groups.
        {"the kernels' largest determinant",
         {{-16000, -16000, 0}, {16000, -16000, 0}, {16000, 16000, 0}, {-16000, 16000, 0}}},
        {"a determinant past the kernels' 32 bits",
         {{-16500, -16500, 0}, {16500, -16500, 0}, {16500, 16500, 0}, {-16500, 16500, 0}}},
        // A row of one or two pixels on every line, from the first column to the last.
        {"diagonal sliver over the frame", {{0, 0, 0}, {639, 479, 0}, {640, 479, 0}, {1, 0, 0}}},
        {"sliver down the first column", {{-1, -5, 0}, {0, -5, 0}, {0, 500, 0}, {-1, 500, 0}}},
        {"at the drawable limit",
         {{-drawableCoordinateLimit, -drawableCoordinateLimit, 0},
          {drawableCoordinateLimit, -drawableCoordinateLimit + 3, 0},
          {drawableCoordinateLimit, drawableCoordinateLimit, 0},
          {-drawableCoordinateLimit + 1, drawableCoordinateLimit, 0}}},
    };
    Frames frames;
    for (const auto& c : cases) {
        for (int fill = 0; fill < 3; ++fill) {
            SCOPED_TRACE(testing::Message() << c.what << ", fill " << fill);
            Quad quad;
            std::copy(std::begin(c.v), std::end(c.v), posedOf(quad));
            if (fill == 0) {
                quad.setFlatColour(0x00336699);
            } else {
                quad.setTexture(wing.width, wing.height, wing.front.data(), wing.back.data(), fill - 1);
                quad.setPreparedTexture(&wing.preparedFront, &wing.preparedBack);
            }
            EXPECT_TRUE(drawsTheReferenceBytes(quad, fills(), frames));
        }
    }
    EXPECT_TRUE(frames.untouchedElsewhere());
}

INSTANTIATE_TEST_SUITE_P(Variants, QuadFillEquality, testing::ValuesIn(fillVariants),
                         [](const testing::TestParamInfo<FillVariant>& variant) {
                             return std::string(fillsOf(variant.param).name);
                         });

}  // namespace
