#pragma once
// The web page's run: the saver started from the page's options, composed at the saver's pace
// when the page wakes it for a display frame, and only what changed converted to the RGBA pixels
// a canvas takes. It holds no browser state: the page's script calls it, and a test can too.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/frame_pixels.h"
#include "host/frame_step.h"
#include "scene/saver_run.h"
#include "web/frame_pacer.h"
#include "web/page_options.h"

// ImageData's bytes: red, green, blue, alpha in memory, a little-endian 32-bit value.
inline constexpr PixelLayout rgbaLayout{0, 8, 16, 0xFF000000u};

class WebSaver {
public:
    WebSaver();
    WebSaver(const WebSaver&) = delete;
    WebSaver& operator=(const WebSaver&) = delete;

    // Reads the query string and starts the run; on failure `error` says what is wrong. Call once.
    bool start(const std::string& search, std::string& error);
    const PageOptions& options() const { return options_; }
    std::uint32_t seed() const { return run_.seed(); }

    // Composes the frames due at `nowMs` (milliseconds on a clock that only goes forward), none
    // past the frame limit; how many it composed.
    int tick(double nowMs);
    // The page is hidden: nothing is owed for the time until the next tick.
    void pause() { pacer_.pause(); }
    int composedFrames() const { return step_ ? step_->composedFrames() : 0; }

    // The next present converts the whole frame (start, a resized or restored canvas).
    void redrawAll() { whole_ = true; }
    // Converts what changed since the last present into pixels(); the rectangles it converted,
    // disjoint and inside the frame, are rects(), none when nothing changed.
    void present();
    std::span<const PixelRect> rects() const { return rects_; }
    // The frame top-down, frameWidth pixels a row.
    const std::uint32_t* pixels() const { return pixels_.data(); }

private:
    SaverRun run_;
    PageOptions options_;
    FramePacer pacer_;
    std::optional<FrameStep> step_;  // once started
    std::span<const PixelRect> rects_;
    std::vector<std::uint32_t> pixels_;
    bool whole_ = false;
};
