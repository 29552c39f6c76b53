/*
 * Works out the full-screen window's rectangle and the monitor areas inside it.
 * currentScreenLayout() gathers the system's numbers, and screenLayout() does the arithmetic on
 * plain rectangles without asking the system anything.
 */
#include "saver/screen_layout.h"

namespace {
BOOL CALLBACK addMonitor(HMONITOR, HDC, RECT* rect, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
    return TRUE;
}
}  // namespace

ScreenLayout screenLayout(const RECT& virtualScreen, const std::vector<RECT>& monitors) {
    ScreenLayout layout{virtualScreen, {}};
    for (const RECT& monitor : monitors) {
        RECT inside{};
        if (!IntersectRect(&inside, &monitor, &virtualScreen)) continue;
        // With a virtual screen starting at x = -1280, a monitor spanning -1280 to 0 becomes 0 to
        // 1280, and the primary's 0 to 1920 becomes 1280 to 3200.
        OffsetRect(&inside, -virtualScreen.left, -virtualScreen.top);
        layout.monitors.push_back(inside);
    }
    if (layout.monitors.empty()) {
        RECT whole = virtualScreen;
        OffsetRect(&whole, -whole.left, -whole.top);
        layout.monitors.push_back(whole);
    }
    return layout;
}

ScreenLayout currentScreenLayout() {
    RECT virtualScreen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Without usable virtual screen metrics the primary screen's size from above stands.
    if (width > 0 && height > 0) {
        int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        virtualScreen = RECT{left, top, left + width, top + height};
    }
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
    return screenLayout(virtualScreen, monitors);
}
