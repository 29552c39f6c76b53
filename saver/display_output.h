#pragma once
// How the RenderThread shows each composed frame: through the DirectDraw display when it is
// active, else with GDI into the run's window, stretched to each of its screen areas.
#include <windows.h>

#include <vector>

#include "scene/render_loop.h"

class DirectDrawDisplay;

class SaverPresenter final : public FramePresenter {
public:
    // Everything here is set on the main thread before the RenderThread starts.
    // `directDraw` may be null (preview, several monitors, NoDirect set).
    void prepare(DirectDrawDisplay* directDraw, std::vector<RECT> areas);
    // On the RenderThread, before the first frame: the window GDI draws into.
    void setWindow(HWND window) { window_ = window; }

    void present(const Scene& scene) override;
    long long presents() const { return presents_; }

private:
    DirectDrawDisplay* directDraw_ = nullptr;
    std::vector<RECT> areas_;  // in the window's client coordinates; empty: the whole client area
    HWND window_ = nullptr;
    long long presents_ = 0;
    long long flips_ = 0;
};

// One GDI present into `window`: the frame stretched to each area, or to the whole client area
// when there are none.
void presentGdi(HWND window, const std::vector<RECT>& areas, const Scene& scene);
