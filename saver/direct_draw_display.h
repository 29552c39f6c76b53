#pragma once
// The full-screen window's DirectDraw output: the device, the flipping chain, the off-screen
// surface and the display mode chosen for them. Set up and released on the main thread; while
// the RenderThread runs it only presents.
#include "saver/direct_draw.h"

class Scene;

// Display-mode enumeration callback: keeps the first 640x480 mode of 24 or 32 RGB bits in the
// DDSURFACEDESC that `context` points to, and clears it for every mode it refuses.
HRESULT WINAPI acceptDisplayMode(DDSURFACEDESC* mode, void* context);

class DirectDrawDisplay {
public:
    explicit DirectDrawDisplay(DrawDeviceFactory factory = createDirectDraw) : factory_(factory) {}
    ~DirectDrawDisplay();
    DirectDrawDisplay(const DirectDrawDisplay&) = delete;
    DirectDrawDisplay& operator=(const DirectDrawDisplay&) = delete;

    // Exclusive 640x480 mode for `window` with a two-buffer chain; true when every step worked.
    // A failed set-up has released what it made and given the display its mode back.
    bool setUp(HWND window);
    // Releases everything and restores the display mode; nothing when nothing is held.
    void release();
    // One present of the current frame; true when the chain was flipped. A lost surface is
    // restored and that frame dropped.
    bool present(const Scene& scene);

    bool active() const { return active_; }
    // True when no device or surface is held.
    bool empty() const { return !device_ && !primary_ && !back_ && !offscreen_; }
    const DDSURFACEDESC& chosenMode() const { return chosenMode_; }

private:
    DrawDeviceFactory factory_;
    bool active_ = false;
    DDSURFACEDESC chosenMode_{};
    DrawDevice* device_ = nullptr;
    DrawSurface* primary_ = nullptr;
    DrawSurface* back_ = nullptr;  // belongs to the primary surface's chain
    DrawSurface* offscreen_ = nullptr;
};
