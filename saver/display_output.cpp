/*
 * Puts a composed frame on the screen and counts the presents. SaverPresenter::present() asks the
 * DirectDraw display anew for each frame whether it is active; if not, presentGdi() borrows the
 * window's DC, stretches the frame into each area and gives the DC back. prepare() and setWindow()
 * come before the first present().
 */
#include "saver/display_output.h"

#include <utility>

#include "bmp/dib.h"
#include "saver/direct_draw_display.h"
#include "saver/trace.h"
#include "scene/scene.h"

namespace {
constexpr long long presentsPerTraceLine = 100;

void stretchInto(HDC dc, const RECT& area, const Scene& scene) {
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // A minimised window has an empty client area, and a negative extent would mirror the image.
    if (width <= 0 || height <= 0) return;
    const BITMAPINFOHEADER& header = frameHeader();
    StretchDIBits(dc, area.left, area.top, width, height, 0, 0, header.biWidth, header.biHeight,
                  scene.framePixels(), reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
}
}  // namespace

void presentGdi(HWND window, const std::vector<RECT>& areas, const Scene& scene) {
    RECT client{};
    if (!GetClientRect(window, &client)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    if (areas.empty()) {
        stretchInto(dc, client, scene);
    } else {
        for (const RECT& area : areas) stretchInto(dc, area, scene);
    }
    ReleaseDC(window, dc);
}

void SaverPresenter::prepare(DirectDrawDisplay* directDraw, std::vector<RECT> areas) {
    directDraw_ = directDraw;
    areas_ = std::move(areas);
}

void SaverPresenter::present(const Scene& scene) {
    ++presents_;
    // Kept for the trace below, which must name the path this frame took.
    bool direct = directDraw_ && directDraw_->active();
    if (direct) {
        if (directDraw_->present(scene)) ++flips_;
    } else {
        presentGdi(window_, areas_, scene);
    }
    // Traces presents 1, 100, 200 and so on, not each frame.
    if (presents_ == 1 || presents_ % presentsPerTraceLine == 0) {
        if (direct) {
            trace("present directdraw %lld flipped %lld", presents_, flips_);
        } else {
            trace("present gdi %lld", presents_);
        }
    }
}
