#pragma once
// The preview child window and the full-screen window of a run. Both delete themselves once
// their window is gone.
#include <windows.h>

#include "winfw/window.h"

struct MousePosition {
    int x;
    int y;
};
constexpr MousePosition unsetMousePosition{-100, -100};
extern MousePosition mouseAnchor;
// A move closes only when it exceeds this many pixels from the anchor in both axes.
constexpr int mouseSlack = 5;

class PreviewWindow : public winfw::Window {
public:
    explicit PreviewWindow(int deleteWhenGone) : autoDelete(deleteWhenGone) {}
    ~PreviewWindow() override;

    const winfw::MessageMap* GetMessageMap() const override;
    void PostNcDestroy() override;
    virtual bool create(DWORD exStyle, DWORD style, const RECT& rect, HWND parent, UINT id, void* context);

    int autoDelete;

protected:
    LRESULT onPaint(WPARAM, LPARAM);
    LRESULT onCreate(WPARAM, LPARAM);
    LRESULT onDestroy(WPARAM, LPARAM);
};

class SaverWindow : public PreviewWindow {
public:
    SaverWindow() : PreviewWindow(1) {}
    ~SaverWindow() override;

    const winfw::MessageMap* GetMessageMap() const override;
    // False when the window could not be made; the object has then deleted itself.
    bool create();  // NOLINT(clang-diagnostic-overloaded-virtual): its one shape hides the general one

    void setUpDirectDraw();
    void releaseDirectDraw();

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
};

// True when a move to (x, y) ends the run; the first move only sets the anchor.
bool mouseMoveCloses(int x, int y);
