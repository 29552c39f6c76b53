#include "scene/render_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "insects/random.h"
#include "render/image.h"
#include "scene/scene.h"
#include "scene/tests/synthetic_pictures.h"

namespace {

// Counts frames and keeps a copy of the last one it was shown, read only after the join.
class CountingPresenter : public FramePresenter {
public:
    void present(const Scene& scene) override {
        last.assign(scene.framePixels(), scene.framePixels() + frameBytes);
        frames.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int> frames{0};
    std::vector<std::uint8_t> last;
};

class RenderLoopTest : public testing::Test {
protected:
    void SetUp() override {
        seedRandom(3);
        maxInsects = 20;
        ASSERT_TRUE(scene.load());
    }
    SyntheticPictures pictures;
    Scene scene{pictures};
};

TEST_F(RenderLoopTest, StopsBetweenFramesAndComposesNothingAfterTheJoin) {
    using namespace std::chrono_literals;
    int total = 0;
    for (int run = 0; run < 20; ++run) {
        CountingPresenter presenter;
        RenderLoop loop(scene, presenter);
        std::thread worker([&] { loop.run(); });
        // Stops land anywhere in the cycle: in the pause, in a compose, in a present.
        const auto target = run % 4;
        while (presenter.frames.load(std::memory_order_relaxed) < target) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(std::chrono::microseconds(700 * (run % 7)));
        loop.requestStop();
        worker.join();

        const int shown = presenter.frames.load();
        EXPECT_GE(shown, target);
        if (shown > 0) {
            // The last composed frame is the last one presented: no compose slipped in after it.
            EXPECT_EQ(0, std::memcmp(presenter.last.data(), scene.framePixels(), frameBytes))
                << "run " << run;
        }
        std::this_thread::sleep_for(15ms);
        EXPECT_EQ(shown, presenter.frames.load());
        total += shown;
    }
    EXPECT_GT(total, 0);
}

TEST_F(RenderLoopTest, StopBeforeTheFirstFrame) {
    for (int run = 0; run < 10; ++run) {
        CountingPresenter presenter;
        RenderLoop loop(scene, presenter);
        const bool beforeStart = run % 2 == 0;
        if (beforeStart) loop.requestStop();
        std::thread worker([&] { loop.run(); });
        // Otherwise the stop most likely lands in the first pause; a stalled machine may let one
        // frame through, which is still a stop between frames.
        if (!beforeStart) loop.requestStop();
        worker.join();
        if (beforeStart) {
            EXPECT_EQ(0, presenter.frames.load()) << "run " << run;
        }
    }
}

}  // namespace
