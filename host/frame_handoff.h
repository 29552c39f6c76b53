#pragma once
// Hands converted frames from the render thread to the thread that talks to the X server.
// Three slots: the render thread fills one, one waits with the newest frame, the X thread shows
// the third. Neither side waits for the other beyond a brief lock; a frame not taken in time is
// replaced by the next. A slot holds only what changed since the frame the X thread took before,
// rectangle after rectangle with no gaps: the X thread keeps the whole picture (in the server's
// pixmap, or a copy of its own), so a few kilobytes of memory change a frame rather than rows
// scattered over a whole frame's pages. While paused, the render thread waits with the frame it
// has just composed, so that the simulation goes on from there when resumed.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "scene/render_loop.h"
#include "scene/scene.h"
#include "host/frame_damage.h"
#include "host/frame_pixels.h"

class FrameHandoff : public FramePresenter {
public:
    // `slots` each hold a whole frame's pixels, written in `layout`. `wake` is called on the render
    // thread after each frame.
    FrameHandoff(std::array<std::uint32_t*, 3> slots, const PixelLayout& layout, std::function<void()> wake);

    // The frame numbered `frameLimit` is the last: presenting it asks `loop` to stop.
    void limitFrames(RenderLoop& loop, int frameLimit);

    void present(const Scene& scene) override;  // render thread
    // `changed`: where this frame differs from the one published before.
    void publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                 const FrameDamage& changed);                                  // render thread
    void publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels);  // all of it changed

    // X thread: the slot with the newest frame, which stays untouched until the next call, or -1
    // when no frame has arrived since the last call. The first frame comes whole.
    int takeNewest();
    // X thread: where the frame taken last differs from the one taken before, disjoint and inside
    // the frame, in the order their pixels follow each other in its slot, each rectangle's rows
    // its width apart.
    std::span<const PixelRect> takenRects() const { return rects_[static_cast<std::size_t>(showing_)]; }

    // Any thread: a paused handoff holds the render thread before its next frame until resumed.
    void setPaused(bool paused);

    int composedFrames() const { return composed_.load(std::memory_order_relaxed); }

private:
    std::array<std::uint32_t*, 3> slots_;
    // Each slot's rectangles, written and read by whichever thread holds the slot.
    std::array<std::vector<PixelRect>, 3> rects_;
    FrameConverter converter_;
    std::function<void()> wake_;
    RenderLoop* loop_ = nullptr;
    int frameLimit_ = 0;
    std::atomic<int> composed_{0};

    std::vector<Scene::Box> boxes_;  // the render thread's alone

    std::mutex mutex_;
    std::condition_variable resumed_;
    bool paused_ = false;
    int writing_ = 0;  // the render thread's alone
    int ready_ = 1;
    int showing_ = 2;  // the X thread's alone
    bool fresh_ = false;
    FrameDamage untaken_;  // changes since the frame of the X thread's last take
};
