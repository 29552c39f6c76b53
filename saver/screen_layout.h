#pragma once
// Where the full-screen window goes: the virtual screen, which spans every monitor, and each
// monitor's rectangle within it.
#include <windows.h>

#include <vector>

struct ScreenLayout {
    RECT virtualScreen;
    // Relative to the virtual screen's top-left corner, which is the full-screen window's client
    // origin; never empty.
    std::vector<RECT> monitors;
};

// The layout from the virtual screen and the monitors, both in screen coordinates (a monitor
// left of or above the primary has negative ones). Monitors are clipped to the virtual screen;
// with none left, the whole virtual screen is the one monitor.
ScreenLayout screenLayout(const RECT& virtualScreen, const std::vector<RECT>& monitors);

// The system's present layout.
ScreenLayout currentScreenLayout();
