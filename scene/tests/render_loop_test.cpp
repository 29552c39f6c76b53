#include "scene/render_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "render/image.h"
#include "scene/saver_run.h"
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
        std::string error;
        ASSERT_TRUE(saverRun.start({3, 20, {}}, error)) << error;
    }
    SyntheticPictures pictures;
    SaverRun saverRun{pictures};
    Scene& scene = saverRun.scene();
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

// Stops at known points of the cycle: before the loop runs, and from inside the k-th present,
// after which the loop must not begin another frame.
TEST_F(RenderLoopTest, AStopEndsTheLoopBeforeTheNextFrame) {
    class StoppingPresenter : public CountingPresenter {
    public:
        void present(const Scene& shown) override {
            CountingPresenter::present(shown);
            if (frames.load() == stopAt) loop->requestStop();
        }
        RenderLoop* loop = nullptr;
        int stopAt = 0;
    };
    for (int stopAt : {0, 1, 3}) {
        StoppingPresenter presenter;
        RenderLoop loop(scene, presenter);
        presenter.loop = &loop;
        presenter.stopAt = stopAt;
        if (stopAt == 0) loop.requestStop();
        loop.run();
        EXPECT_EQ(presenter.frames.load(), stopAt);
        if (stopAt > 0) {
            EXPECT_EQ(0, std::memcmp(presenter.last.data(), scene.framePixels(), frameBytes));
        }
    }
}

}  // namespace
