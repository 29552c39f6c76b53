#pragma once
// The preview child window and the full-screen window of a run. Both delete themselves once
// their window is gone, and stop the run's RenderThread as it goes.
#include <windows.h>

#include <string>

#include "winfw/window.h"

class DirectDrawDisplay;

// What the windows need of the run they show: whether its RenderThread runs, and stopping it.
class RenderThreadControl {
public:
    virtual bool rendering() const = 0;
    // Stops the RenderThread between two frames and waits for its end; nothing when none runs.
    virtual void stopRenderThread() = 0;

protected:
    ~RenderThreadControl() = default;
};

struct MousePosition {
    int x;
    int y;
};
constexpr MousePosition unsetMousePosition{-100, -100};
// A move closes only when it exceeds this many pixels from the anchor in both axes.
constexpr int mouseSlack = 5;

// The first move only sets the anchor, which never follows the mouse afterwards.
class MouseRule {
public:
    // True when a move to (x, y) ends the run.
    bool moveCloses(int x, int y);
    MousePosition anchor() const { return anchor_; }

private:
    MousePosition anchor_ = unsetMousePosition;
};

class PreviewWindow : public winfw::Window {
public:
    explicit PreviewWindow(RenderThreadControl& renderThread) : renderThread_(renderThread) {}

    // The class both windows use: the saver's cursor, no background brush.
    static std::string registerWindowClass();

    const winfw::MessageMap* GetMessageMap() const override;
    void PostNcDestroy() override;
    // False when the window could not be made; the object has then deleted itself.
    bool create(const std::string& className, DWORD exStyle, DWORD style, const RECT& rect, HWND parent);

protected:
    LRESULT onCreate(WPARAM, LPARAM);

    RenderThreadControl& renderThread_;

private:
    LRESULT onPaint(WPARAM, LPARAM);
    LRESULT onDestroy(WPARAM, LPARAM);
};

class SaverWindow final : public PreviewWindow {
public:
    // With `directDraw` the window's creation sets it up, and its destruction releases it.
    SaverWindow(RenderThreadControl& renderThread, DirectDrawDisplay* directDraw)
        : PreviewWindow(renderThread), directDraw_(directDraw) {}

    const winfw::MessageMap* GetMessageMap() const override;
    // A top-most popup over `screen`, in screen coordinates. False when the window could not be
    // made; the object has then deleted itself.
    bool create(const std::string& className, const RECT& screen);

private:
    LRESULT onSysCommand(WPARAM, LPARAM);
    LRESULT onDestroy(WPARAM, LPARAM);
    LRESULT onSetCursor(WPARAM, LPARAM);
    LRESULT onNcActivate(WPARAM, LPARAM);
    LRESULT onActivate(WPARAM, LPARAM);
    LRESULT onActivateApp(WPARAM, LPARAM);
    LRESULT onMouseMove(WPARAM, LPARAM);
    LRESULT onInput(WPARAM, LPARAM);
    LRESULT onCreate(WPARAM, LPARAM);
    void close();

    DirectDrawDisplay* directDraw_;
    MouseRule mouse_;
};
