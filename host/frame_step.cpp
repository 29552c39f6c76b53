/*
 * Composes one frame per call and gathers in untaken_ the tiles that differ from what was last
 * taken. take turns them into rectangles and clears them; convert and convertPacked then read the
 * scene's current pixels, so they belong after take and before the next compose.
 */
#include "host/frame_step.h"

FrameStep::FrameStep(Scene& scene, const PixelLayout& layout, int frameLimit)
    : scene_(scene), converter_(layout), frameLimit_(frameLimit), due_(Clock::now() + pause) {
    untaken_.addAll();  // nothing was shown yet
}

void FrameStep::compose() {
    scene_.composeFrame();
    ++composed_;
    const std::uint8_t* frame = scene_.framePixels();
    // previous_ is empty until the first frame is copied whole, and keepChanged needs a full frame
    // to compare with.
    if (scene_.changedBoxes(boxes_) && !previous_.empty()) {
        fresh_.clear();
        for (const Scene::Box& box : boxes_) fresh_.addBox(box.xMin, box.xMax, box.yMin, box.yMax);
        fresh_.keepChanged(frame, previous_.data());
        untaken_ |= fresh_;
    } else {
        previous_.assign(frame, frame + frameBytes);
        untaken_.addAll();
    }
    restartPause(Clock::now());
}

std::span<const PixelRect> FrameStep::take() {
    untaken_.rects(rects_);
    untaken_.clear();
    // The span points into rects_, so the next take overwrites it.
    return rects_;
}

void FrameStep::convertPacked(std::span<const PixelRect> rects, std::uint32_t* out) const {
    converter_.convertPacked(frameHeader(), scene_.framePixels(), rects, out);
}

void FrameStep::convert(std::span<const PixelRect> rects, std::uint32_t* out, int stride) const {
    converter_.convert(frameHeader(), scene_.framePixels(), out, stride, rects);
}
