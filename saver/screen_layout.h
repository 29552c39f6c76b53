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

ScreenLayout currentScreenLayout();
