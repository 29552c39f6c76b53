/*
 * Checks a Scene against predictions made outside it: synthetic pictures have computable texels,
 * and a second generator started from the same seed repeats the draws the Scene made. Loading uses
 * the first 80 draws for the attractors, so a frame composed straight after it begins at the 81st.
 * Tests that need one particular branch first add insects or set the target, then reseed the
 * shared generator, and only then compose the frame. The last test instead hashes a frame after a
 * long run and compares it with a stored constant.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "insects/insect.h"
#include "insects/random.h"
#include "insects/tests/insect_probe.h"
#include "pictures/picture_table.h"
#include "render/image.h"
#include "scene/saver_run.h"
#include "scene/tests/synthetic_pictures.h"

namespace {

constexpr std::uint32_t sceneSeed = 11;

// An insect dressed as the Scene dresses one, left where its first step will fly.
Insect* addInsect(Scene& scene) {
    return &scene.addInsect(0, 0);
}
// One that reports the end of its flight at its next step.
Insect* addFinishingInsect(Scene& scene) {
    Insect* insect = addInsect(scene);
    InsectProbe::flight(*insect).path.clear();
    return insect;
}
Insect* addInsectAtDepth(Scene& scene, int depth) {
    Insect* insect = addInsect(scene);
    InsectProbe::body(*insect).setTranslation(0, 0, depth);
    insect->pose();
    return insect;
}

// Started as every host starts it: seed, ceiling, load. The test keeps the generator, to reseed
// it before a frame that must take one branch.
class SceneTest : public testing::Test {
protected:
    // Seeding comes before loading, so the attractors take the first 80 draws of the seed and
    // replay(seed, 80) stands exactly where the first frame will draw. A failed ASSERT_TRUE here
    // leaves only this function, not the test that called it.
    void load(int ceiling = 20, std::uint32_t seed = sceneSeed) {
        random.seedRandom(seed);
        std::string error;
        ASSERT_TRUE(scene.load(ceiling, error)) << error;
    }
    Insect* addInsect() { return ::addInsect(scene); }
    Insect* addFinishingInsect() { return ::addFinishingInsect(scene); }

    // The order of these three matters: scene is built from pictures and random, so both must be
    // declared before it, to be constructed earlier and destroyed later.
    SyntheticPictures pictures;
    Random random;
    Scene scene{pictures, random};
};

// The generator from `seed`, `skip` draws in, to predict what the Scene drew.
Random replay(std::uint32_t seed, int skip) {
    // The generator is returned by value, so drawing from it leaves the Scene's own generator
    // where it was.
    Random random(seed);
    for (int i = 0; i < skip; ++i) random.nextRandom();
    return random;
}

// The smallest seed whose first draw satisfies `wanted`, for frames that must take one branch.
template <typename Wanted>
std::uint32_t seedWhoseFirstDraw(Wanted wanted) {
    // The loop has no upper bound: a condition that no first draw can meet would keep it running
    // for good. The conditions used here accept one draw in 16.
    for (std::uint32_t seed = 1;; ++seed) {
        if (wanted(Random(seed).nextRandom())) return seed;
    }
}

// EXPECT_EQ cannot deduce a type from a bare braced list, so this gives the list the type of
// scene.insects().
std::vector<Insect*> listOf(std::initializer_list<Insect*> insects) {
    return insects;
}

TEST_F(SceneTest, BanksHoldThePicturesInTableOrder) {
    load();
    ASSERT_EQ(37u, scene.wings().sizes.size());
    ASSERT_EQ(37u, scene.wings().pixels.size());
    ASSERT_EQ(10u, scene.bodies().sizes.size());
    ASSERT_EQ(10u, scene.bodies().pixels.size());

    // A texel inside the key frame identifies the picture: its colour depends on the number.
    auto checkBank = [](const auto& table, const auto& sizes, const auto& pixels) {
        // Texel (3, 2) lies outside the two-texel frame, and 3 + 2 is not a multiple of 11, so it
        // never has the key colour. For picture 233 with 241 palette entries its index is 1 + (21
        // + 26 + 233) % 240 = 41, whose blue, green and red are 86, 126 and 190.
        for (std::size_t i = 0; i < table.size(); ++i) {
            const PictureEntry& e = table[i];
            EXPECT_EQ(e.width, sizes[i].width) << "bank index " << i;
            EXPECT_EQ(e.height, sizes[i].height) << "bank index " << i;
            std::uint8_t bgr[3];
            SyntheticPictures::paletteColour(e.number, SyntheticPictures::indexAt(e.number, 3, 2), bgr);
            EXPECT_EQ(0, std::memcmp(bgr, pixels[i] + texelOffset(3, 2, e.width), 3))
                << "bank index " << i << " should hold picture " << e.number;
        }
    };
    checkBank(wingPictures, scene.wings().sizes, scene.wings().pixels);
    checkBank(bodyPictures, scene.bodies().sizes, scene.bodies().pixels);

    struct Size {
        const ImageSize& size;
        int bytes;
    };
    // Rows of three bytes a texel are padded to a multiple of four. A width of 82 needs 246 bytes,
    // padded to 248, and 248 * 64 = 15872; a width of 64 needs 192 and no padding, and 192 * 36 =
    // 6912.
    for (const Size& s : {Size{scene.wings().sizes[0], 6912},     // 163, 64 x 36
                          Size{scene.wings().sizes[13], 15872},   // 233, 82 x 64
                          Size{scene.wings().sizes[6], 23316},    // 216, 89 x 87
                          Size{scene.bodies().sizes[3], 864}}) {  // 279, 35 x 8
        EXPECT_EQ(s.bytes, rowStride(s.size.width) * s.size.height);
    }
}

TEST_F(SceneTest, TexturesCarryTheExactPaletteColoursAndZeroPadding) {
    load();
    struct Case {
        const char* what;
        const std::uint8_t* pixels;
        PictureEntry entry;
    };
    // 233's rows begin right after its 241 palette entries; 279's rows have 3 padding bytes.
    const Case cases[] = {
        {"wing 233", scene.wings().pixels[13], wingPictures[13]},
        {"body 279", scene.bodies().pixels[3], bodyPictures[3]},
        {"background 129", scene.backgroundPixels(), backgroundPicture},
    };
    // Every texel is compared, unlike the bank test's single one, so a shifted row or a wrong
    // stride shows up at the first texel it moves.
    for (const Case& c : cases) {
        const int stride = rowStride(c.entry.width);
        for (int y = 0; y < c.entry.height; ++y) {
            const std::uint8_t* row = c.pixels + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < c.entry.width; ++x) {
                std::uint8_t bgr[3];
                SyntheticPictures::paletteColour(c.entry.number,
                                                 SyntheticPictures::indexAt(c.entry.number, x, y), bgr);
                ASSERT_EQ(0, std::memcmp(bgr, row + 3 * x, 3)) << c.what << " texel " << x << ", " << y;
            }
            // The padding runs from the end of the last texel to the stride: bytes 105 to 107 for
            // a width of 35, bytes 246 and 247 for a width of 82.
            for (int k = 3 * c.entry.width; k < stride; ++k) ASSERT_EQ(0, row[k]) << c.what << " row " << y;
        }
    }
    EXPECT_EQ(108, rowStride(35));
}

TEST_F(SceneTest, AttractorsAreTheFirstEightyDrawsXBeforeZ) {
    load();
    ASSERT_EQ(40u, scene.attractors().size());
    Random replayed = replay(sceneSeed, 0);
    for (const Point3& a : scene.attractors()) {
        // x and z are drawn in separate statements because the order in which function arguments
        // are evaluated is not fixed. A draw of 1279 gives x = 639, and 1280 wraps round to -640.
        const int x = replayed.nextRandom() % 1280 - 640;
        const int z = replayed.nextRandom() % 1500 + 50;
        EXPECT_EQ(Point3(x, 0, z), a);
        EXPECT_TRUE(a.x >= -640 && a.x <= 639 && a.z >= 50 && a.z <= 1549);
    }
}

// The decoder's sentence reaches the caller; the sanitizer build shows that nothing leaks.
TEST(SceneLoad, FailsOnAMissingOrMalformedPictureWithTheDecodersSentence) {
    struct Spoil {
        const char* what;
        int number;
        void (*apply)(std::vector<std::uint8_t>&);
        const char* message;
    };
    // Clearing the bytes keeps the map entry but leaves it with size 0, which must be reported
    // like an absent picture. Dropping one byte cuts the last pixel row short. Byte 14 is the low
    // byte of biBitCount in the bitmap header.
    const Spoil spoils[] = {
        {"background missing", 129, [](std::vector<std::uint8_t>& b) { b.clear(); },
         "picture 129: not found"},
        {"wing 233 truncated", 233, [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 1); },
         "picture 233: ends inside the pixel rows"},
        {"last body 4 bits a pixel", bodyPictures.back().number,
         [](std::vector<std::uint8_t>& b) { b[14] = 4; }, "picture 276: has 4 bits per pixel, expected 8"},
    };
    for (const Spoil& spoil : spoils) {
        // Each case gets fresh pictures, so the damage of one cannot cause the failure expected of
        // the next.
        SyntheticPictures pictures;
        spoil.apply(pictures.bytes[spoil.number]);
        Random random(1);
        Scene scene(pictures, random);
        std::string error;
        EXPECT_FALSE(scene.load(20, error)) << spoil.what;
        EXPECT_EQ(error, spoil.message) << spoil.what;
    }
}

TEST_F(SceneTest, FirstFrameShowsTheBackgroundAndOnlyDrawsATarget) {
    load();
    scene.composeFrame();
    EXPECT_EQ(0, std::memcmp(scene.framePixels(), scene.backgroundPixels(), frameBytes));
    EXPECT_TRUE(scene.insects().empty());
    // This takes one more draw after the frame. It must equal the 82nd draw of the seed: 80 went
    // to loading and one to the target.
    const int afterFrame = random.nextRandom();

    Random replayed = replay(sceneSeed, 80);
    EXPECT_EQ(replayed.nextRandom() % 20, scene.targetPopulation());
    EXPECT_EQ(replayed.nextRandom(), afterFrame) << "the first frame makes exactly one draw";
}

TEST_F(SceneTest, ATargetOfZeroIsDrawnAgainNextFrame) {
    // A seed whose 81st draw, the first target, is a multiple of 20.
    std::uint32_t seed = 1;
    while (replay(seed, 80).nextRandom() % 20 != 0) ++seed;
    load(20, seed);
    scene.composeFrame();
    ASSERT_EQ(0, scene.targetPopulation());
    scene.composeFrame();
    EXPECT_TRUE(scene.insects().empty());

    // The zero target was the 81st draw and created nothing, so the second frame's target must be
    // the 82nd.
    EXPECT_EQ(replay(seed, 81).nextRandom() % 20, scene.targetPopulation());
}

// Targets are drawn modulo the ceiling, so a ceiling of 20 allows at most 19 insects. The run must
// also reach that number, or the upper bound would hold without having been tested.
TEST(ScenePopulation, StaysBelowTheCeiling) {
    for (int ceiling : {20, 10}) {
        SyntheticPictures pictures;
        SaverRun run(pictures);
        std::string error;
        ASSERT_TRUE(run.start({5, ceiling, {}}, error)) << error;
        Scene& longRun = run.scene();
        std::size_t most = 0;
        for (int frame = 0; frame < 6000; ++frame) {
            longRun.composeFrame();
            const std::vector<Insect*>& insects = longRun.insects();
            ASSERT_LE(insects.size(), static_cast<std::size_t>(ceiling - 1)) << "frame " << frame;
            ASSERT_EQ(insects.end(), std::find(insects.begin(), insects.end(), nullptr));
            most = std::max(most, insects.size());
        }
        EXPECT_EQ(static_cast<std::size_t>(ceiling - 1), most) << "ceiling " << ceiling;
    }
}

TEST_F(SceneTest, AboveTheTargetNothingHappensUntilTheCountComesDown) {
    load();
    for (int i = 0; i < 5; ++i) addInsect();
    scene.setTargetPopulation(2);

    // Reseeding after the insects are added discards the draws their construction made, so the
    // next draw from seed 99 tells whether the frame drew anything.
    random.seedRandom(99);
    scene.composeFrame();
    EXPECT_EQ(5u, scene.insects().size());
    EXPECT_EQ(2, scene.targetPopulation());
    EXPECT_EQ(Random(99).nextRandom(), random.nextRandom()) << "no draw while above the target";
}

// Three insects less the finished one make two, which is the target. The new target has to come
// from the frame's first draw, so the population is judged after the finished insect has left.
TEST_F(SceneTest, ComingDownExactlyToTheTargetDrawsANewOne) {
    load();
    addInsect();
    addInsect();
    addFinishingInsect();
    scene.setTargetPopulation(2);

    random.seedRandom(99);
    scene.composeFrame();
    EXPECT_EQ(2u, scene.insects().size());
    EXPECT_EQ(Random(99).nextRandom() % 20, scene.targetPopulation());
}

// Three insects less two leave one, below the target of 2. The count passed from above to below
// the target within one frame, and the old target must stay in force instead of being drawn again.
TEST_F(SceneTest, FallingBelowTheTargetGoesOnCreatingTowardIt) {
    load();
    addFinishingInsect();
    addInsect();
    addFinishingInsect();
    scene.setTargetPopulation(2);

    // Below the target an insect is created only when a draw is a multiple of 16, so the seed is
    // chosen to make this frame's draw one.
    random.seedRandom(seedWhoseFirstDraw([](int r) { return r % 16 == 0; }));
    scene.composeFrame();
    EXPECT_EQ(2u, scene.insects().size()) << "one survivor and one new insect";
    EXPECT_EQ(2, scene.targetPopulation());
}

// In the third case the two insects at depth 300 come first as 0 and 4, then 2 at depth 200, then
// 1 and 3 at depth 100: equal depths keep the order in which they were added.
TEST_F(SceneTest, DepthOrderIsFarthestFirstAndStable) {
    struct Case {
        std::vector<int> depths;
        std::vector<int> order;  // indexes into depths, as the list must be after the frame
    };
    const Case cases[] = {
        {{100, 500, 300}, {1, 2, 0}},
        {{200, 200}, {0, 1}},
        {{300, 100, 200, 100, 300}, {0, 4, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        Scene caseScene(pictures, random);
        std::string error;
        ASSERT_TRUE(caseScene.load(20, error)) << error;
        std::vector<Insect*> made;
        for (int depth : c.depths) made.push_back(addInsectAtDepth(caseScene, depth));
        caseScene.setTargetPopulation(100);  // keeps updatePopulation from drawing a new target
        caseScene.composeFrame();
        // The target of 100 leaves room for growth, so a lucky draw may add an insect in this
        // frame and the list can be longer than the insects made here.
        ASSERT_GE(caseScene.insects().size(), made.size());
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(made[c.order[i]], caseScene.insects()[i]) << "position " << i;
        }
    }
}

TEST_F(SceneTest, FinishedInsectsLeaveAndTheOthersKeepTheirPlaces) {
    load();
    Insect* k = addFinishingInsect();
    Insect* l = addInsect();
    Insect* m = addFinishingInsect();
    Insect* n = addInsect();
    (void)k;
    (void)m;
    scene.setTargetPopulation(2);  // the two survivors meet it: no insect is created
    scene.composeFrame();
    // Insects are compared by address, so this checks both which ones survived and their order.
    EXPECT_EQ(listOf({l, n}), scene.insects());
}

TEST_F(SceneTest, ANewInsectIsDressedByTheDrawsAfterItsConstruction) {
    load();
    const std::uint32_t seed = seedWhoseFirstDraw([](int r) { return r % 16 == 0; });

    // What the draws give: the one-in-16 test, the constructor's own, then wing and body.
    Random replayed = replay(seed, 1);
    // Constructing a probe from the same attractors and the same point in the sequence uses up
    // exactly the draws the Scene's insect will use, so the test need not know how many there are.
    Insect probe(scene.attractors(), replayed);
    const int w = replayed.nextRandom() % 37;
    const int b = replayed.nextRandom() % 10;
    const int following = replayed.nextRandom();

    scene.setTargetPopulation(3);
    // Reseeding happens after loading: the attractors stay those the probe was given, while the
    // frame starts at the first draw of the chosen seed.
    random.seedRandom(seed);
    scene.composeFrame();
    ASSERT_EQ(1u, scene.insects().size());
    // If the next draw matches, the frame made no others: one insect was created and no second
    // attempt followed, although the target of 3 was not reached.
    EXPECT_EQ(following, random.nextRandom());
    const Insect& made = *scene.insects()[0];
    EXPECT_EQ(probe.flight().wingAngle, made.flight().wingAngle);
    EXPECT_EQ(probe.flight().path.totalSamples(), made.flight().path.totalSamples());
    const TextureBank& wings = scene.wings();
    // Both wings must use the one drawn picture; there is no separate draw for the second wing.
    for (const Quad* wing : {&made.wing1(), &made.wing2()}) {
        EXPECT_EQ(wings.pixels[w], wing->frontTexture().pixels);
        EXPECT_EQ(wings.pixels[w], wing->backTexture().pixels) << "one buffer is front and back";
        EXPECT_EQ(wings.sizes[w].width, wing->frontTexture().width);
    }
    EXPECT_EQ(scene.bodies().pixels[b], made.body().frontTexture().pixels);
    EXPECT_EQ(scene.bodies().pixels[b], made.body().backTexture().pixels);
}

// The frame after a fixed number of frames from a fixed seed. A changed value means a changed
// picture: look at the frames, and only then update the constant, by running with
// ZEPHYRINE_PRINT_GOLDEN=1 to print the new one.
TEST_F(SceneTest, GoldenFrame) {
    constexpr std::uint64_t golden = 0x1be39cd505ce0d2bull;
    load(20, 7);
    for (int frame = 0; frame < 900; ++frame) scene.composeFrame();
    std::uint64_t hash = 14695981039346656037ull;
    // Each byte is mixed in by xor and then multiplied through the whole 64-bit value, with
    // overflow wrapping, so the result depends on the order of the bytes as well as their values.
    for (int i = 0; i < frameBytes; ++i) {
        hash ^= scene.framePixels()[i];
        hash *= 1099511628211ull;
    }
    if (std::getenv("ZEPHYRINE_PRINT_GOLDEN") != nullptr) {
        std::printf("golden frame: 0x%016llxull, %zu insects\n", static_cast<unsigned long long>(hash),
                    scene.insects().size());
    }
    // A frame without insects would be little more than the background, and a matching hash would
    // then say nothing about drawing.
    EXPECT_FALSE(scene.insects().empty());
    EXPECT_EQ(golden, hash);
}

}  // namespace
