// The RenderThread's presents and the DirectDraw set-up and release of the full-screen window.
#include <cstring>

#include "saver/saver_app.h"
#include "saver/saver_window.h"
#include "saver/trace.h"

DDSURFACEDESC chosenMode{};

namespace {

constexpr DWORD frameWidth = 640;
constexpr DWORD frameHeight = 480;
constexpr long long presentsPerTraceLine = 100;

const BITMAPINFO* frameInfo(const Scene& scene) {
    return reinterpret_cast<const BITMAPINFO*>(&scene.frameHeader);
}

struct SetUpFailed {
    const char* step;
    HRESULT result;
};

void check(HRESULT result, const char* step) {
    if (result != DD_OK) throw SetUpFailed{step, result};
}

}  // namespace

HRESULT WINAPI acceptDisplayMode(DDSURFACEDESC* mode, void*) {
    std::memset(&chosenMode, 0, sizeof chosenMode);
    DWORD bits = mode->ddpfPixelFormat.dwFlags == DDPF_RGB ? mode->ddpfPixelFormat.dwRGBBitCount : 0;
    if (mode->dwHeight == frameHeight && mode->dwWidth == frameWidth && (bits == 24 || bits == 32)) {
        std::memcpy(&chosenMode, mode, sizeof chosenMode);
        return DDENUMRET_CANCEL;
    }
    return DDENUMRET_OK;
}

void SaverWindow::setUpDirectDraw() {
    SaverApp& app = saverApp();
    try {
        check(app.directDrawCreate(&app.directDraw), "DirectDrawCreate");
        check(app.directDraw->setCooperativeLevel(hwnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              "SetCooperativeLevel");
        app.directDraw->enumDisplayModes(0, acceptDisplayMode, nullptr);
        if (chosenMode.dwSize == 0) throw SetUpFailed{"EnumDisplayModes", 0};
        check(app.directDraw->setDisplayMode(chosenMode.dwWidth, chosenMode.dwHeight,
                                             chosenMode.ddpfPixelFormat.dwRGBBitCount),
              "SetDisplayMode");

        DDSURFACEDESC primary{};
        primary.dwSize = sizeof primary;
        primary.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        primary.dwBackBufferCount = 1;
        check(app.directDraw->createSurface(&primary, &app.primarySurface), "CreateSurface primary");

        DDSCAPS backCaps{};
        backCaps.dwCaps = DDSCAPS_BACKBUFFER;
        check(app.primarySurface->getAttachedSurface(&backCaps, &app.backBuffer), "GetAttachedSurface");

        DDSURFACEDESC offscreen{};
        offscreen.dwSize = sizeof offscreen;
        offscreen.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        offscreen.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        offscreen.dwWidth = frameWidth;
        offscreen.dwHeight = frameHeight;
        check(app.directDraw->createSurface(&offscreen, &app.offscreenSurface), "CreateSurface offscreen");

        app.directDrawActive = 1;
        trace("directdraw ready %lux%lux%lu", chosenMode.dwWidth, chosenMode.dwHeight,
              chosenMode.ddpfPixelFormat.dwRGBBitCount);
    } catch (const SetUpFailed& failure) {
        trace("directdraw failed at %s (0x%08lx)", failure.step, static_cast<unsigned long>(failure.result));
        app.directDrawActive = 0;
        releaseDirectDraw();
    }
}

void SaverWindow::releaseDirectDraw() {
    SaverApp& app = saverApp();
    if (app.primarySurface) {
        app.primarySurface->release();
        app.primarySurface = nullptr;
    }
    app.backBuffer = nullptr;  // it went with its chain
    if (app.offscreenSurface) {
        app.offscreenSurface->release();
        app.offscreenSurface = nullptr;
    }
    if (app.directDraw) {
        app.directDraw->restoreDisplayMode();
        app.directDraw->release();
        app.directDraw = nullptr;
        trace("directdraw released, display mode restored");
    }
}

bool presentDirectDraw(SaverApp& app, const Scene& scene) {
    if (!app.backBuffer || !app.primarySurface) return false;
    app.backBuffer->restore();
    HDC dc = nullptr;
    if (app.backBuffer->getDC(&dc) == DD_OK) {
        const BITMAPINFOHEADER& header = scene.frameHeader;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(header.biWidth), static_cast<DWORD>(header.biHeight),
                          0, 0, 0, static_cast<UINT>(header.biHeight), scene.framePixels(), frameInfo(scene),
                          DIB_RGB_COLORS);
        app.backBuffer->releaseDC(dc);
    }
    HRESULT result;
    do {
        result = app.primarySurface->flip();
    } while (result == DDERR_WASSTILLDRAWING);
    if (result == DDERR_SURFACELOST && app.primarySurface->restore() == DD_OK) app.backBuffer->restore();
    return result == DD_OK;
}

void presentGdi(HWND window, const Scene& scene) {
    RECT client{};
    if (!GetClientRect(window, &client)) return;
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    const BITMAPINFOHEADER& header = scene.frameHeader;
    StretchDIBits(dc, 0, 0, width, height, 0, 0, header.biWidth, header.biHeight, scene.framePixels(),
                  frameInfo(scene), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
}

void SaverPresenter::present(const Scene& scene) {
    ++presents;
    if (app_.directDrawActive) {
        if (presentDirectDraw(app_, scene)) ++flips;
    } else {
        presentGdi(window, scene);
    }
    if (presents == 1 || presents % presentsPerTraceLine == 0) {
        if (app_.directDrawActive)
            trace("present directdraw %lld flipped %lld", presents, flips);
        else
            trace("present gdi %lld", presents);
    }
}

void renderThread(void* argument) {
    SaverApp& app = *static_cast<SaverApp*>(argument);
    app.presenter.window = winfw::Thread::mainWindow();
    app.run.loop()->run();
}
