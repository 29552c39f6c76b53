/*
 * Each wrapper forwards to one DirectDraw object and hands the platform's result code back
 * unchanged. Control starts at the factory function, whose device creates the surfaces; a surface
 * in turn hands out a wrapper for the one attached to it. Wrappers returned by creation calls are
 * heap objects that the caller ends through release(), while an attached wrapper stays owned by
 * its parent.
 */
#include "saver/direct_draw.h"

#include <memory>

namespace {

class PlatformSurface final : public DrawSurface {
public:
    explicit PlatformSurface(IDirectDrawSurface* surface) : surface_(surface) {}

    HRESULT getAttachedSurface(DDSCAPS* caps, DrawSurface** attached) override {
        IDirectDrawSurface* raw = nullptr;
        HRESULT result = surface_->GetAttachedSurface(caps, &raw);
        if (result != DD_OK) return result;
        // Owned here, so the caller must not release it: that would delete it a second time.
        // Another call replaces it and invalidates the pointer given out before.
        attached_ = std::make_unique<PlatformSurface>(raw);
        *attached = attached_.get();
        return DD_OK;
    }
    HRESULT getDC(HDC* dc) override { return surface_->GetDC(dc); }
    HRESULT releaseDC(HDC dc) override { return surface_->ReleaseDC(dc); }
    // Without a wait flag the call can return DDERR_WASSTILLDRAWING, so the caller has to retry.
    HRESULT flip() override { return surface_->Flip(nullptr, 0); }
    HRESULT restore() override { return surface_->Restore(); }
    // The wrapper deletes itself, so it must come from new and must not be used afterwards.
    void release() override {
        surface_->Release();
        delete this;
    }

private:
    IDirectDrawSurface* surface_;
    // The attached surface goes with its chain: its wrapper is freed here, its reference is not
    // released on its own.
    std::unique_ptr<PlatformSurface> attached_;
};

class PlatformDevice final : public DrawDevice {
public:
    explicit PlatformDevice(IDirectDraw* device) : device_(device) {}

    HRESULT setCooperativeLevel(HWND window, DWORD flags) override {
        return device_->SetCooperativeLevel(window, flags);
    }
    HRESULT enumDisplayModes(DWORD flags, LPDDENUMMODESCALLBACK callback, void* context) override {
        // The platform takes the context before the callback, the reverse of this interface; the
        // null description means no filter on the modes.
        return device_->EnumDisplayModes(flags, nullptr, context, callback);
    }
    HRESULT setDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override {
        return device_->SetDisplayMode(width, height, bitsPerPixel);
    }
    HRESULT createSurface(DDSURFACEDESC* description, DrawSurface** surface) override {
        IDirectDrawSurface* raw = nullptr;
        HRESULT result = device_->CreateSurface(description, &raw, nullptr);
        if (result != DD_OK) return result;
        *surface = new PlatformSurface(raw);
        return DD_OK;
    }
    HRESULT restoreDisplayMode() override { return device_->RestoreDisplayMode(); }
    void release() override {
        device_->Release();
        delete this;
    }

private:
    IDirectDraw* device_;
};

}  // namespace

HRESULT createDirectDraw(DrawDevice** device) {
    IDirectDraw* raw = nullptr;
    HRESULT result = DirectDrawCreate(nullptr, &raw, nullptr);
    // On failure the caller's pointer is left as it was, so one initialised to null still reads as
    // no device.
    if (result != DD_OK) return result;
    *device = new PlatformDevice(raw);
    return DD_OK;
}
