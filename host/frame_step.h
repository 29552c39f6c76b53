#pragma once
// One frame at a time on the host's own thread: compose the Scene, keep which parts changed since
// the pixels were last taken, and convert just those. Every Linux host draws through it, so that
// each sends only what changed, in the same rectangles, whatever its window system.
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "host/frame_damage.h"
#include "host/frame_pixels.h"
#include "scene/scene.h"

class FrameStep {
public:
    using Clock = std::chrono::steady_clock;
    // Between the end of one frame and the start of the next, as the render loop pauses.
    static constexpr std::chrono::milliseconds pause{10};

    // `frameLimit`: the frame numbered so is the last composed (0: no limit).
    FrameStep(Scene& scene, const PixelLayout& layout, int frameLimit = 0);

    // When the next frame is due: a pause after the last one was composed, or after start.
    Clock::time_point due() const { return due_; }
    void restartPause(Clock::time_point now) { due_ = now + pause; }
    // False once the frame limit is reached.
    bool more() const { return frameLimit_ <= 0 || composed_ < frameLimit_; }

    // Composes the next frame; what it changed joins what was not yet taken. The next frame is due a
    // pause after this one ends.
    void compose();
    int composedFrames() const { return composed_; }

    // True while some composed pixels have not been taken.
    bool pending() const { return !untaken_.empty(); }
    // Where the frame differs from the one at the last take (the first take: all of it), disjoint
    // and inside the frame, top to bottom; they count as taken. Valid until the next take.
    std::span<const PixelRect> take();

    // The pixels of `rects` (inside the frame), one rectangle after another from `out`, each
    // rectangle's rows its width apart.
    void convertPacked(std::span<const PixelRect> rects, std::uint32_t* out) const;
    // The pixels of `rects` into a whole top-down frame of `stride` pixels a row.
    void convert(std::span<const PixelRect> rects, std::uint32_t* out, int stride) const;
    const char* converterName() const { return converter_.name(); }

private:
    Scene& scene_;
    FrameConverter converter_;
    int frameLimit_;
    int composed_ = 0;
    Clock::time_point due_;
    FrameDamage untaken_;
    FrameDamage fresh_;  // what the frame just composed changed
    // The frame composed before, against which the Scene's boxes are narrowed to the tiles that
    // changed; empty until the first frame.
    std::vector<std::uint8_t> previous_;
    std::vector<Scene::Box> boxes_;
    std::vector<PixelRect> rects_;
};
