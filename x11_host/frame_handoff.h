#pragma once
// Hands converted frames from the render thread to the thread that talks to the X server.
// Three slots: the render thread fills one, one waits with the newest frame, the X thread shows
// the third. Neither side waits for the other beyond a brief lock; a frame not taken in time is
// replaced by the next. Only what changed is converted: each slot remembers where it differs from
// the newest frame, and the X thread is told where the frame it takes differs from the one it took
// before. While paused, the render thread waits with the frame it has just composed, so that the
// simulation goes on from there when resumed.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "scene/render_loop.h"
#include "scene/scene.h"
#include "x11_host/frame_damage.h"
#include "x11_host/frame_pixels.h"

class FrameHandoff : public FramePresenter {
public:
    // `slots` are three 640x480 images of `stride` pixels a row, written in `layout`. `wake` is
    // called on the render thread after each frame.
    FrameHandoff(std::array<std::uint32_t*, 3> slots, int stride, const PixelLayout& layout,
                 std::function<void()> wake);

    // The frame numbered `frameLimit` is the last: presenting it asks `loop` to stop.
    void limitFrames(RenderLoop& loop, int frameLimit);

    void present(const Scene& scene) override;  // render thread
    // `changed`: where this frame differs from the one published before.
    void publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                 const FrameDamage& changed);                                  // render thread
    void publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels);  // all of it changed

    // X thread: the slot with the newest frame, which stays untouched until the next call, or -1
    // when no frame has arrived since the last call. `changed` becomes where it differs from the
    // frame of the last call (all of it the first time).
    int takeNewest(FrameDamage& changed);
    int takeNewest();

    // Any thread: a paused handoff holds the render thread before its next frame until resumed.
    void setPaused(bool paused);

    int composedFrames() const { return composed_.load(std::memory_order_relaxed); }
    const FrameConverter& converter() const { return converter_; }

private:
    std::array<std::uint32_t*, 3> slots_;
    int stride_;
    FrameConverter converter_;
    std::function<void()> wake_;
    RenderLoop* loop_ = nullptr;
    int frameLimit_ = 0;
    std::atomic<int> composed_{0};

    // The render thread's alone.
    std::array<FrameDamage, 3> stale_;  // where each slot differs from the newest frame
    std::array<int, 3> held_{};         // the number of the frame in each slot; 0: none yet
    std::vector<Scene::Box> boxes_;
    std::vector<PixelRect> rects_;

    std::mutex mutex_;
    std::condition_variable resumed_;
    bool paused_ = false;
    int writing_ = 0;  // the render thread's alone
    int ready_ = 1;
    int showing_ = 2;  // the X thread's alone
    bool fresh_ = false;
    FrameDamage untaken_;  // changes since the X thread's last take
};
