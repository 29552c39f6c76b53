/*
 * Set-up runs as a chain of checked steps, and the first failure throws to a single handler that
 * traces it and releases whatever exists by then. Presenting copies the scene's frame into the
 * back buffer through GDI and then flips the chain. The member pointers are the shared state: null
 * means not held, which lets release() work after a partial set-up and lets present() refuse to
 * run without a chain.
 */
#include "saver/direct_draw_display.h"

#include <cstring>

#include "bmp/dib.h"
#include "render/image.h"
#include "saver/trace.h"
#include "scene/scene.h"

namespace {

// Carries the failing step to the handler in setUp(); step is not copied, so it must point to text
// that outlives the throw, as string literals do.
struct SetUpFailed {
    const char* step;
    HRESULT result;
};

void check(HRESULT result, const char* step) {
    if (result != DD_OK) throw SetUpFailed{step, result};
}

}  // namespace

// Clearing first leaves dwSize at 0 unless this mode is accepted, and cancelling keeps later modes
// from clearing an accepted one. For example, 640x480 at 16 bits leaves the record zeroed, then
// 640x480 at 32 bits is copied and ends the enumeration.
HRESULT WINAPI acceptDisplayMode(DDSURFACEDESC* mode, void* context) {
    auto& chosen = *static_cast<DDSURFACEDESC*>(context);
    std::memset(&chosen, 0, sizeof chosen);
    // The flags must equal DDPF_RGB exactly: a palettized mode carries a further flag, so it
    // counts as 0 bits and is refused.
    DWORD bits = mode->ddpfPixelFormat.dwFlags == DDPF_RGB ? mode->ddpfPixelFormat.dwRGBBitCount : 0;
    if (mode->dwHeight == DWORD{frameHeight} && mode->dwWidth == DWORD{frameWidth} &&
        (bits == 24 || bits == 32)) {
        std::memcpy(&chosen, mode, sizeof chosen);
        return DDENUMRET_CANCEL;
    }
    return DDENUMRET_OK;
}

DirectDrawDisplay::~DirectDrawDisplay() {
    release();
}

// Expects nothing to be held on entry, since each step overwrites its pointer.
bool DirectDrawDisplay::setUp(HWND window) {
    try {
        check(factory_(&device_), "DirectDrawCreate");
        check(device_->setCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              "SetCooperativeLevel");
        std::memset(&chosenMode_, 0, sizeof chosenMode_);
        device_->enumDisplayModes(0, acceptDisplayMode, &chosenMode_);
        // The record, not the enumeration's return value, tells whether a mode was found; no
        // failing HRESULT belongs to this case, hence the 0.
        if (chosenMode_.dwSize == 0) throw SetUpFailed{"EnumDisplayModes", 0};
        check(device_->setDisplayMode(chosenMode_.dwWidth, chosenMode_.dwHeight,
                                      chosenMode_.ddpfPixelFormat.dwRGBBitCount),
              "SetDisplayMode");

        DDSURFACEDESC primary{};
        primary.dwSize = sizeof primary;
        primary.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        // One back buffer besides the primary makes the two-buffer chain.
        primary.dwBackBufferCount = 1;
        check(device_->createSurface(&primary, &primary_), "CreateSurface primary");

        DDSCAPS backCaps{};
        backCaps.dwCaps = DDSCAPS_BACKBUFFER;
        check(primary_->getAttachedSurface(&backCaps, &back_), "GetAttachedSurface");

        DDSURFACEDESC offscreen{};
        offscreen.dwSize = sizeof offscreen;
        offscreen.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        offscreen.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        offscreen.dwWidth = DWORD{frameWidth};
        offscreen.dwHeight = DWORD{frameHeight};
        check(device_->createSurface(&offscreen, &offscreen_), "CreateSurface offscreen");

        // Reached only when no step has thrown; on the failure path release() leaves it false.
        active_ = true;
        trace("directdraw ready %lux%lux%lu", chosenMode_.dwWidth, chosenMode_.dwHeight,
              chosenMode_.ddpfPixelFormat.dwRGBBitCount);
    } catch (const SetUpFailed& failure) {
        trace("directdraw failed at %s (0x%08lx)", failure.step, static_cast<unsigned long>(failure.result));
        release();
    }
    return active_;
}

// Surfaces go before the device that made them, and the mode is restored while the device still
// exists. Each pointer is nulled once released, so a repeated call, such as the destructor's after
// a failed set-up, does nothing.
void DirectDrawDisplay::release() {
    active_ = false;
    if (primary_) {
        primary_->release();
        primary_ = nullptr;
    }
    back_ = nullptr;  // it went with its chain
    if (offscreen_) {
        offscreen_->release();
        offscreen_ = nullptr;
    }
    if (device_) {
        device_->restoreDisplayMode();
        device_->release();
        device_ = nullptr;
        trace("directdraw released, display mode restored");
    }
}

bool DirectDrawDisplay::present(const Scene& scene) {
    if (!back_ || !primary_) return false;
    back_->restore();
    HDC dc = nullptr;
    if (back_->getDC(&dc) == DD_OK) {
        const BITMAPINFOHEADER& header = frameHeader();
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(header.biWidth), static_cast<DWORD>(header.biHeight),
                          0, 0, 0, static_cast<UINT>(header.biHeight), scene.framePixels(),
                          reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
        // The DC has to be given back before the flip, which cannot proceed while the surface is
        // held by GDI.
        back_->releaseDC(dc);
    }
    // Repeats only while an earlier flip or blit is pending; success or another error ends the
    // loop.
    HRESULT result;
    do {
        result = primary_->flip();
    } while (result == DDERR_WASSTILLDRAWING);
    // The back buffer is restored only once the primary is back. The result stays
    // DDERR_SURFACELOST, so the caller gets false even when both restores work.
    if (result == DDERR_SURFACELOST && primary_->restore() == DD_OK) back_->restore();
    return result == DD_OK;
}
