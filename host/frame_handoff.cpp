/*
 * Turns each composed scene into the rectangles that changed, converts them into the slot the
 * render thread holds, and swaps slot indices under the mutex so that the X thread can take the
 * newest. Conversion runs unlocked, since no other thread touches the writing slot. untaken_
 * gathers changes across frames that were replaced before a take, so the frame taken next covers
 * all that changed since the last take.
 */
#include "host/frame_handoff.h"

#include <utility>

FrameHandoff::FrameHandoff(std::array<std::uint32_t*, 3> slots, const PixelLayout& layout,
                           std::function<void()> wake)
    : slots_(slots), converter_(layout), wake_(std::move(wake)) {
    untaken_.addAll();
}

void FrameHandoff::limitFrames(RenderLoop& loop, int frameLimit) {
    loop_ = &loop;
    frameLimit_ = frameLimit;
}

void FrameHandoff::present(const Scene& scene) {
    FrameDamage changed;
    if (scene.changedBoxes(boxes_)) {
        for (const Scene::Box& box : boxes_) changed.addBox(box.xMin, box.xMax, box.yMin, box.yMax);
    } else {
        changed.addAll();
    }
    publish(scene.frameHeader(), scene.framePixels(), changed);
}

void FrameHandoff::publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels) {
    FrameDamage all;
    all.addAll();
    publish(header, pixels, all);
}

void FrameHandoff::publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                           const FrameDamage& changed) {
    FrameDamage wanted;
    {
        std::unique_lock lock(mutex_);
        resumed_.wait(lock, [this] { return !paused_; });
        untaken_ |= changed;
        // A copy, so that the rectangles are built and the pixels converted without holding the
        // lock.
        wanted = untaken_;
    }
    const auto slot = static_cast<std::size_t>(writing_);
    std::vector<PixelRect>& rects = rects_[slot];
    wanted.rects(rects);
    const PixelRect frame{0, 0, header.biWidth, header.biHeight};
    // convertPacked does not clip, so tiles past a smaller frame's edge are cut here and empty
    // ones dropped.
    std::erase_if(rects, [&](PixelRect& r) { return (r = intersect(r, frame)).empty(); });
    converter_.convertPacked(header, pixels, rects, slots_[slot]);
    {
        const std::lock_guard lock(mutex_);
        std::swap(writing_, ready_);
        fresh_ = true;
        // A take meanwhile cleared what this frame holds; what it changed is still to be shown.
        untaken_ |= changed;
    }
    const int composed = composed_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (loop_ && composed == frameLimit_) loop_->requestStop();
    if (wake_) wake_();
}

int FrameHandoff::takeNewest() {
    const std::lock_guard lock(mutex_);
    if (!fresh_) return -1;
    // The slot shown until now becomes the ready one, and the next publish swaps it in for
    // writing.
    std::swap(showing_, ready_);
    fresh_ = false;
    untaken_.clear();
    return showing_;
}

void FrameHandoff::setPaused(bool paused) {
    {
        const std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    resumed_.notify_all();
}
