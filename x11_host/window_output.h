#pragma once
// How frames reach the window: scaled by the X server through XRender, or scaled here. Either
// way the 640x480 frame fills each of the window's picture spots with its top row at the top.
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/frame_pixels.h"
#include "host/picture_placement.h"

class WindowOutput {
public:
    virtual ~WindowOutput() = default;

    // Where the host converts a frame's changed pixels before show, in layout(): packed, one
    // rectangle after another, each rectangle's rows its width apart; or, where the output keeps the
    // whole frame in client memory, straight into that top-down frame.
    struct FramePixels {
        std::uint32_t* pixels;
        bool packed;
    };
    virtual FramePixels framePixels() = 0;
    virtual PixelLayout layout() const = 0;

    // The window's size, the part of it on its screen (what can be seen, so all that is drawn) and
    // where the picture goes in it; the rest of the window is painted black.
    virtual void reshape(int width, int height, const PixelRect& visible,
                         std::span<const PictureSpot> spots) = 0;
    // Shows the frame whose pixels in `changed` were written to framePixels(), the rest being the frame
    // shown before's: only that is sent and scaled, unless `whole` asks for the whole window to be
    // drawn again.
    virtual void show(std::span<const PixelRect> changed, bool whole) = 0;
    // True while the server may still read pixels that show sent from shared memory. Until it has,
    // nothing more is shown, and what was sent from stays as it is.
    virtual bool reading() const = 0;
    // A part of the window that the picture leaves alone from now on (empty: none).
    virtual void reserve(const PixelRect& box) = 0;
    virtual const char* name() const = 0;
};

struct OutputTarget {
    Display* display;
    int screen;  // the window's
    Window window;
    Visual* visual;
    int depth;
    int width;
    int height;
    bool shm;
    PixelRect visible;  // the part of the window on its screen
    std::vector<PictureSpot> spots;
};

// Both take a TrueColor window of any depth.
// Null when the server lacks what it needs (XRender 0.10, a 32-bit pixmap format); `why` says what.
std::unique_ptr<WindowOutput> makeXRenderOutput(const OutputTarget& target, std::string& why);

// Null when the server stores the window's depth in other than 16 or 32 bits a pixel; `why` says so.
std::unique_ptr<WindowOutput> makeSoftwareOutput(const OutputTarget& target, std::string& why);
