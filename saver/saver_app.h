#pragma once
// The screen saver's application object: start-up, run modes and the state the windows and the
// RenderThread share. Everything the RenderThread reads is written before it starts and left
// alone until it has been joined.
#include <string>
#include <vector>

#include "saver/direct_draw_display.h"
#include "saver/display_output.h"
#include "saver/resource_pictures.h"
#include "saver/saver_window.h"
#include "scene/saver_run.h"
#include "winfw/app.h"
#include "winfw/thread.h"

// True when `argument`, less one leading '-' or '/', equals `option` ignoring case.
bool matchOption(const char* argument, const char* option);

// The preview's parent: a decimal window handle naming an existing window of another program
// that can hold a child (not the desktop or the shell's desktop windows), else null.
HWND previewParent(const std::vector<std::string>& arguments);

class SaverApp final : public winfw::App, public RenderThreadControl {
public:
    SaverApp();
    ~SaverApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    bool rendering() const override { return renderThread != nullptr; }
    void stopRenderThread() override;

private:
    bool runPreview();
    bool runFullScreen();
    void configure();
    void startRenderThread();
    static void renderThreadMain(void* app);

    SaverWindow* saverWindow = nullptr;
    int noDirect = 0;
    std::string windowClassName;
    ResourcePictures pictures;
    SaverRun run{pictures};
    winfw::Thread* renderThread = nullptr;
    DirectDrawDisplay directDraw;
    SaverPresenter presenter;
};

constexpr char settingsKey[] = "Quelt Screen Savers";
constexpr char settingsSection[] = "ZEPHYRINE";
constexpr char noDirectEntry[] = "NoDirect";
