#pragma once
// How frames reach the window: scaled by the X server through XRender, or scaled here. Either
// way the 640x480 frame fills the whole window with its top row at the top.
#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "x11_host/frame_pixels.h"

class WindowOutput {
public:
    virtual ~WindowOutput() = default;

    // The three frame slots the render thread converts into, all in layout() with slotStride().
    virtual std::array<std::uint32_t*, 3> slots() = 0;
    virtual int slotStride() const = 0;
    virtual PixelLayout layout() const = 0;

    virtual void reshape(int width, int height) = 0;
    // Shows slot `slot`; `fresh` is false when it is the frame already shown, drawn again.
    virtual void show(int slot, bool fresh) = 0;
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
};

// Null when the server lacks what it needs (XRender 0.10, a 24-bit pixmap format); `why` says what.
std::unique_ptr<WindowOutput> makeXRenderOutput(const OutputTarget& target, std::string& why);

// Null when the window's visual is not a 24- or 32-bit TrueColor one; `why` says so.
std::unique_ptr<WindowOutput> makeSoftwareOutput(const OutputTarget& target, std::string& why);
