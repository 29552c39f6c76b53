/*
 * Handles the messages of the preview and full-screen windows. SaverWindow's message map chains to
 * PreviewWindow's, and that one to the framework's. In the full-screen window input, a large
 * enough mouse move or deactivation leads to close(), which posts WM_CLOSE; the destruction that
 * follows stops the RenderThread, releases DirectDraw and ends the message loop. The preview
 * ignores input and stops the RenderThread when its own window goes.
 */
#include "saver/saver_window.h"

#include <cstdlib>

#include "saver/direct_draw_display.h"
#include "saver/resource_ids.h"
#include "saver/trace.h"

// With the anchor at (100, 100), a move to (106, 94) closes, as both distances are 6. (105, 110)
// does not, since 5 is not more than the slack, nor does (300, 102), however far it is in x.
bool MouseRule::moveCloses(int x, int y) {
    if (anchor_.x == unsetMousePosition.x && anchor_.y == unsetMousePosition.y) {
        anchor_ = {x, y};
        return false;
    }
    return std::abs(anchor_.x - x) > mouseSlack && std::abs(anchor_.y - y) > mouseSlack;
}

const winfw::MessageMap* PreviewWindow::GetMessageMap() const {
    static const winfw::MessageEntry entries[] = {
        winfw::onMessage<&PreviewWindow::onPaint>(WM_PAINT),
        winfw::onMessage<&PreviewWindow::onCreate>(WM_CREATE),
        // The preview ends when its window goes: with WM_DESTROY when the parent destroys it,
        // with WM_NCDESTROY alone when the parent's process simply exits.
        winfw::onMessage<&PreviewWindow::onDestroy>(WM_DESTROY),
        winfw::onMessage<&PreviewWindow::onDestroy>(WM_NCDESTROY),
    };
    static const winfw::MessageMap map{&Window::messageMap, entries};
    return &map;
}

// The last call for a window, so the object must come from new and must not be touched afterwards.
void PreviewWindow::PostNcDestroy() {
    delete this;
}

std::string PreviewWindow::registerWindowClass() {
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_ARROWS));
    return registerClass(CS_HREDRAW | CS_VREDRAW, cursor, nullptr, nullptr);
}

bool PreviewWindow::create(const std::string& className, DWORD exStyle, DWORD style, const RECT& rect,
                           HWND parent) {
    return CreateEx(exStyle, className, "", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, nullptr);
}

LRESULT PreviewWindow::onPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The class has no background brush, so this is what fills the window, white until the next
    // GDI present covers it.
    PatBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, WHITENESS);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT PreviewWindow::onCreate(WPARAM, LPARAM) {
    return Default() == -1 ? -1 : 0;
}

LRESULT PreviewWindow::onDestroy(WPARAM, LPARAM) {
    // Runs for both WM_DESTROY and WM_NCDESTROY; on the second the thread is already gone, so
    // nothing is traced or stopped twice.
    if (renderThread_.rendering()) {
        trace("preview window destroyed");
        renderThread_.stopRenderThread();
    }
    return Default();
}

const winfw::MessageMap* SaverWindow::GetMessageMap() const {
    static const winfw::MessageEntry entries[] = {
        winfw::onMessage<&SaverWindow::onSysCommand>(WM_SYSCOMMAND),
        winfw::onMessage<&SaverWindow::onDestroy>(WM_DESTROY),
        winfw::onMessage<&SaverWindow::onSetCursor>(WM_SETCURSOR),
        winfw::onMessage<&SaverWindow::onNcActivate>(WM_NCACTIVATE),
        winfw::onMessage<&SaverWindow::onActivate>(WM_ACTIVATE),
        winfw::onMessage<&SaverWindow::onActivateApp>(WM_ACTIVATEAPP),
        winfw::onMessage<&SaverWindow::onMouseMove>(WM_MOUSEMOVE),
        winfw::onMessage<&SaverWindow::onInput>(WM_LBUTTONDOWN),
        winfw::onMessage<&SaverWindow::onInput>(WM_MBUTTONDOWN),
        winfw::onMessage<&SaverWindow::onInput>(WM_RBUTTONDOWN),
        winfw::onMessage<&SaverWindow::onInput>(WM_KEYDOWN),
        winfw::onMessage<&SaverWindow::onInput>(WM_SYSKEYDOWN),
        winfw::onMessage<&SaverWindow::onCreate>(WM_CREATE),
    };
    // The qualified call names the base's map; an unqualified one would call this method again.
    // Through it WM_PAINT and WM_NCDESTROY still reach PreviewWindow.
    static const winfw::MessageMap map{PreviewWindow::GetMessageMap(), entries};
    return &map;
}

bool SaverWindow::create(const std::string& className, const RECT& screen) {
    return PreviewWindow::create(className, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, screen, nullptr);
}

void SaverWindow::close() {
    // Posted, not sent, so the handler that asked for the close returns before the window is
    // destroyed and this object deleted.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

LRESULT SaverWindow::onSysCommand(WPARAM wParam, LPARAM) {
    // Swallowed so that no second screen saver starts over this one. close() is not affected, as
    // it posts WM_CLOSE directly.
    if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
    return Default();
}

LRESULT SaverWindow::onDestroy(WPARAM, LPARAM) {
    trace("saver window destroyed");
    // The thread may be presenting through DirectDraw, so it must have ended before the display is
    // released.
    renderThread_.stopRenderThread();
    if (directDraw_) directDraw_->release();
    PostQuitMessage(0);
    return Default();
}

LRESULT SaverWindow::onSetCursor(WPARAM, LPARAM) {
    SetCursor(nullptr);
    // TRUE ends the handling here; the default would put the class cursor back.
    return TRUE;
}

// Refusing deactivation keeps the saver in front; WM_ACTIVATE still closes it.
LRESULT SaverWindow::onNcActivate(WPARAM wParam, LPARAM) {
    return wParam ? Default() : FALSE;
}

LRESULT SaverWindow::onActivate(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        trace("close: deactivated");
        close();
    }
    return Default();
}

LRESULT SaverWindow::onActivateApp(WPARAM wParam, LPARAM) {
    if (!wParam) {
        trace("close: application deactivated");
        close();
    }
    return Default();
}

LRESULT SaverWindow::onMouseMove(WPARAM, LPARAM lParam) {
    // The casts keep the sign: a low word of 0xFFFB is -5, not 65531.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    if (mouse_.moveCloses(x, y)) {
        trace("close: mouse moved to %d,%d", x, y);
        close();
    } else {
        trace("mouse at %d,%d anchor %d,%d", x, y, mouse_.anchor().x, mouse_.anchor().y);
    }
    return Default();
}

LRESULT SaverWindow::onInput(WPARAM wParam, LPARAM) {
    trace("close: input 0x%04x", static_cast<unsigned>(wParam));
    close();
    return Default();
}

LRESULT SaverWindow::onCreate(WPARAM wParam, LPARAM lParam) {
    // The base goes first, and -1 makes the creation fail before DirectDraw is touched. What
    // setUp() achieves is not checked here, because the presenter tests active() for each frame.
    if (PreviewWindow::onCreate(wParam, lParam) == -1) return -1;
    if (directDraw_) directDraw_->setUp(hwnd);
    return 0;
}
