#pragma once
// Hands converted frames from the render thread to the thread that talks to the X server.
// Three slots: the render thread fills one, one waits with the newest frame, the X thread shows
// the third. Neither side waits for the other beyond a brief lock; a frame not taken in time is
// replaced by the next.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "scene/render_loop.h"
#include "x11_host/frame_pixels.h"

class FrameHandoff : public FramePresenter {
public:
    // `slots` are three 640x480 images of `stride` pixels a row, written in `layout`. `wake` is
    // called on the render thread after each frame.
    FrameHandoff(std::array<std::uint32_t*, 3> slots, int stride, const PixelLayout& layout,
                 std::function<void()> wake);

    // The frame numbered `frameLimit` is the last: presenting it asks `loop` to stop.
    void limitFrames(RenderLoop& loop, int frameLimit);

    void present(const Scene& scene) override;                                 // render thread
    void publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels);  // render thread

    // X thread: the slot with the newest frame, which stays untouched until the next call, or -1
    // when no frame has arrived since the last call.
    int takeNewest();

    int composedFrames() const { return composed_.load(std::memory_order_relaxed); }

private:
    std::array<std::uint32_t*, 3> slots_;
    int stride_;
    PixelLayout layout_;
    std::function<void()> wake_;
    RenderLoop* loop_ = nullptr;
    int frameLimit_ = 0;
    std::atomic<int> composed_{0};

    std::mutex mutex_;
    int writing_ = 0;  // the render thread's alone
    int ready_ = 1;
    int showing_ = 2;  // the X thread's alone
    bool fresh_ = false;
};
