#pragma once
// The DirectDraw operations the saver uses, behind a small interface: the real one wraps the
// platform's objects, and tests substitute one that can fail any step.
#include <ddraw.h>
#include <windows.h>

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    // The surface attached with these capabilities; it belongs to this surface's chain and is
    // never released on its own.
    virtual HRESULT getAttachedSurface(DDSCAPS* caps, DrawSurface** attached) = 0;
    virtual HRESULT getDC(HDC* dc) = 0;
    virtual HRESULT releaseDC(HDC dc) = 0;
    virtual HRESULT flip() = 0;
    virtual HRESULT restore() = 0;
    virtual void release() = 0;  // frees the surface, its chain and this object
};

class DrawDevice {
public:
    virtual ~DrawDevice() = default;
    virtual HRESULT setCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT enumDisplayModes(DWORD flags, LPDDENUMMODESCALLBACK callback, void* context) = 0;
    virtual HRESULT setDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
    virtual HRESULT createSurface(DDSURFACEDESC* description, DrawSurface** surface) = 0;
    virtual HRESULT restoreDisplayMode() = 0;
    virtual void release() = 0;  // frees the device and this object
};

using DrawDeviceFactory = HRESULT (*)(DrawDevice** device);

// DirectDrawCreate for the default display.
HRESULT createDirectDraw(DrawDevice** device);
