#pragma once
// The screen saver's application object: start-up, run modes and the state the windows and the
// RenderThread share. Everything the RenderThread reads is written before it starts and left
// alone until it has been joined.
#include <string>

#include "saver/direct_draw.h"
#include "saver/resource_pictures.h"
#include "scene/saver_run.h"
#include "winfw/app.h"
#include "winfw/thread.h"

class SaverWindow;
class SaverApp;

// Shows each composed frame: DirectDraw when directDrawActive, else GDI into `window`.
class SaverPresenter final : public FramePresenter {
public:
    explicit SaverPresenter(SaverApp& app) : app_(app) {}
    void present(const Scene& scene) override;

    HWND window = nullptr;  // set on the RenderThread from its main window
    long long presents = 0;
    long long flips = 0;

private:
    SaverApp& app_;
};

// True when `argument`, less one leading '-' or '/', equals `option` ignoring case.
bool matchOption(const char* argument, const char* option);

class SaverApp : public winfw::App {
public:
    SaverApp();
    ~SaverApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    void WinHelp(DWORD_PTR data, UINT command) override;

    void configure();
    void startRenderThread();
    // Stops the RenderThread between two frames and waits for its end; nothing when none runs.
    void stopRenderThread();

    SaverWindow* saverWindow = nullptr;
    int directDrawActive = 0;
    int noDirect = 0;
    std::string windowClassName;
    ResourcePictures pictures;
    SaverRun run{pictures};
    winfw::Thread* renderThread = nullptr;
    DrawDevice* directDraw = nullptr;
    DrawSurface* primarySurface = nullptr;
    DrawSurface* backBuffer = nullptr;
    DrawSurface* offscreenSurface = nullptr;

    DrawDeviceFactory directDrawCreate = createDirectDraw;
    SaverPresenter presenter{*this};

private:
    bool runPreview();
    bool runFullScreen();
};

SaverApp& saverApp();

// The RenderThread procedure; its argument is the SaverApp.
void renderThread(void* app);

// One DirectDraw present of the current frame; true when the chain was flipped.
bool presentDirectDraw(SaverApp& app, const Scene& scene);
// One GDI present into `window`'s whole client area.
void presentGdi(HWND window, const Scene& scene);

// Display-mode enumeration callback: keeps the first 640x480 mode of 24 or 32 RGB bits.
HRESULT WINAPI acceptDisplayMode(DDSURFACEDESC* mode, void* context);
extern DDSURFACEDESC chosenMode;

constexpr char settingsKey[] = "Quelt Screen Savers";
constexpr char settingsSection[] = "ZEPHYRINE";
constexpr char noDirectEntry[] = "NoDirect";
