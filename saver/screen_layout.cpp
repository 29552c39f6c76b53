#include "saver/screen_layout.h"

namespace {
BOOL CALLBACK addMonitor(HMONITOR, HDC, RECT* rect, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
    return TRUE;
}
}  // namespace

ScreenLayout currentScreenLayout() {
    ScreenLayout layout{};
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width > 0 && height > 0) {
        int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        layout.virtualScreen = RECT{left, top, left + width, top + height};
    } else {
        layout.virtualScreen = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
    for (RECT monitor : monitors) {
        RECT inside{};
        if (!IntersectRect(&inside, &monitor, &layout.virtualScreen)) continue;
        OffsetRect(&inside, -layout.virtualScreen.left, -layout.virtualScreen.top);
        layout.monitors.push_back(inside);
    }
    if (layout.monitors.empty()) {
        RECT whole = layout.virtualScreen;
        OffsetRect(&whole, -whole.left, -whole.top);
        layout.monitors.push_back(whole);
    }
    return layout;
}
