#include "x11_host/frame_handoff.h"

#include <utility>

#include "scene/scene.h"

FrameHandoff::FrameHandoff(std::array<std::uint32_t*, 3> slots, int stride, const PixelLayout& layout,
                           std::function<void()> wake)
    : slots_(slots), stride_(stride), layout_(layout), wake_(std::move(wake)) {}

void FrameHandoff::limitFrames(RenderLoop& loop, int frameLimit) {
    loop_ = &loop;
    frameLimit_ = frameLimit;
}

void FrameHandoff::present(const Scene& scene) {
    publish(scene.frameHeader, scene.framePixels());
}

void FrameHandoff::publish(const BITMAPINFOHEADER& header, const std::uint8_t* pixels) {
    convertFrame(header, pixels, layout_, slots_[static_cast<std::size_t>(writing_)], stride_);
    {
        const std::lock_guard lock(mutex_);
        std::swap(writing_, ready_);
        fresh_ = true;
    }
    const int composed = composed_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (loop_ && composed == frameLimit_) loop_->requestStop();
    if (wake_) wake_();
}

int FrameHandoff::takeNewest() {
    const std::lock_guard lock(mutex_);
    if (!fresh_) return -1;
    std::swap(showing_, ready_);
    fresh_ = false;
    return showing_;
}
