// Long seeded runs of the real pictures: the frames the Scene composes, restoring only what
// the frame before drew and drawing with the fast fills, against frames made the plain way,
// copying the whole Background and drawing with the reference fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "insects/insect.h"
#include "pictures/builtin_pictures.h"
#include "render/fill_variants.h"
#include "render/image.h"
#include "render/reference_fill.h"
#include "scene/saver_run.h"
#include "scene/tests/frame_hash.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int restoreFrames = 1500;
constexpr int referenceFrames = 300;
#else
constexpr int restoreFrames = 6000;
constexpr int referenceFrames = 2500;
#endif

class SceneFrames : public testing::TestWithParam<int> {
protected:
    // Seeds, sets the ceiling and loads as every host does, then hashes `frames` frames made by
    // `compose`, which may also touch the Scene between frames.
    template <typename Compose>
    std::vector<std::uint64_t> run(std::uint32_t seed, int frames, Compose compose) {
        SaverRun saverRun(builtinPictures());
        std::string error;
        EXPECT_TRUE(saverRun.start({seed, GetParam(), {}}, error)) << error;
        Scene& scene = saverRun.scene();
        std::vector<std::uint64_t> hashes;
        for (int frame = 1; frame <= frames; ++frame) {
            compose(scene, frame);
            hashes.push_back(frameHash(scene.framePixels()));
        }
        EXPECT_FALSE(scene.insects().empty()) << "a run that ends with no insect tests little";
        return hashes;
    }
};

void expectSameFrames(const std::vector<std::uint64_t>& expected, const std::vector<std::uint64_t>& actual,
                      std::uint32_t seed) {
    ASSERT_EQ(expected.size(), actual.size());
    const auto differ = std::mismatch(expected.begin(), expected.end(), actual.begin());
    EXPECT_TRUE(differ.first == expected.end())
        << "seed " << seed << ": frame " << (differ.first - expected.begin()) + 1 << " differs";
}

const std::uint32_t seeds[] = {7, 2026, 31337};

TEST_P(SceneFrames, RestoringTheDrawnBoxesGivesTheWholeCopyFrames) {
    for (const std::uint32_t seed : seeds) {
        const auto whole = run(seed, restoreFrames, [](Scene& s, int) {
            s.setCopyWholeBackground(true);
            s.composeFrame();
        });
        const auto restored = run(seed, restoreFrames, [](Scene& s, int) { s.composeFrame(); });
        expectSameFrames(whole, restored, seed);
    }
}

// A host that draws into the FrameBuffer says so, and the next frame is whole again.
TEST_P(SceneFrames, AFrameWrittenOutsideTheSceneIsCopiedWhole) {
    const std::uint32_t seed = seeds[0];
    const auto whole = run(seed, 800, [](Scene& s, int) {
        s.setCopyWholeBackground(true);
        s.composeFrame();
    });
    const auto scribbled = run(seed, 800, [](Scene& s, int frame) {
        if (frame % 97 == 0) {
            std::memset(s.framePixels() + frame * 600, 0xC3, 300'000);
            s.invalidateFrame();
        }
        s.composeFrame();
    });
    expectSameFrames(whole, scribbled, seed);
}

// The Scene's own frames drawn by the reference fills over a whole copy, against every fill
// variant the processor runs over restored boxes.
TEST_P(SceneFrames, FramesMatchTheReferenceFillsOverAWholeCopy) {
    for (const std::uint32_t seed : {seeds[1], seeds[2]}) {
        const auto reference = run(seed, referenceFrames, [](Scene& s, int) {
            s.useFills(referenceFills());
            s.setCopyWholeBackground(true);
            s.composeFrame();
        });
        for (const FillVariant variant : fillVariants) {
            if (!processorRuns(variant)) continue;
            SCOPED_TRACE(fillsOf(variant).name);
            const auto fast = run(seed, referenceFrames, [variant](Scene& s, int) {
                s.useFills(fillsOf(variant));
                s.composeFrame();
            });
            expectSameFrames(reference, fast, seed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ceilings, SceneFrames, testing::Values(20, 10),
                         [](const testing::TestParamInfo<int>& ceiling) {
                             return "maxInsects" + std::to_string(ceiling.param);
                         });

}  // namespace
