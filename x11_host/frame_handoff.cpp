/*
 * Passes frames between two threads by swapping slot indices under a mutex, while the conversion
 * itself runs unlocked. publish brings the writing slot up to date and swaps it with the ready
 * one; takeNewest swaps ready with showing. Two damage records are kept: stale_ for each slot's
 * contents, untaken_ for what the X thread has yet to see.
 */
#include "x11_host/frame_handoff.h"

#include <utility>

FrameHandoff::FrameHandoff(std::array<std::uint32_t*, 3> slots, int stride, const PixelLayout& layout,
                           std::function<void()> wake)
    : slots_(slots), stride_(stride), converter_(layout), wake_(std::move(wake)) {
    // No slot holds a frame yet, so the first conversion into each must cover everything.
    for (FrameDamage& stale : stale_) stale.addAll();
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
    publish(scene.frameHeader, scene.framePixels(), changed);
}

void FrameHandoff::publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels) {
    FrameDamage all;
    all.addAll();
    publish(header, pixels, all);
}

void FrameHandoff::publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                           const FrameDamage& changed) {
    const int composed = composed_.load(std::memory_order_relaxed) + 1;
    {
        std::unique_lock lock(mutex_);
        resumed_.wait(lock, [this] { return !paused_; });
        // A ready frame already taken leaves two slots free: the one with the newer frame needs
        // the fewer changes, so while the X thread keeps up two slots take turns.
        if (!fresh_ && held_[static_cast<std::size_t>(ready_)] > held_[static_cast<std::size_t>(writing_)])
            std::swap(writing_, ready_);
    }
    // If each frame is taken before the next is published, frames 1, 2 and 3 go to slots 0, 1 and
    // 0.
    const auto slot = static_cast<std::size_t>(writing_);
    // Every slot falls behind by this change, so one that missed frames 4 and 5 gets both areas
    // converted when it is next written.
    for (FrameDamage& stale : stale_) stale |= changed;
    stale_[slot].rects(rects_);
    converter_.convert(header, pixels, slots_[slot], stride_, rects_);
    stale_[slot].clear();
    held_[slot] = composed;
    {
        const std::lock_guard lock(mutex_);
        std::swap(writing_, ready_);
        fresh_ = true;
        // Added up, not replaced: a ready frame overwritten before it was taken still leaves its
        // changes to report.
        untaken_ |= changed;
    }
    composed_.store(composed, std::memory_order_relaxed);
    if (loop_ && composed == frameLimit_) loop_->requestStop();
    if (wake_) wake_();
}

int FrameHandoff::takeNewest(FrameDamage& changed) {
    const std::lock_guard lock(mutex_);
    if (!fresh_) return -1;
    // The slot shown until now becomes free for the render thread.
    std::swap(showing_, ready_);
    fresh_ = false;
    changed = untaken_;
    untaken_.clear();
    return showing_;
}

int FrameHandoff::takeNewest() {
    FrameDamage ignored;
    return takeNewest(ignored);
}

void FrameHandoff::setPaused(bool paused) {
    {
        const std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    resumed_.notify_all();
}
