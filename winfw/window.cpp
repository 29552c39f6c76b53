/*
 * Ties platform windows to Window objects and routes their messages. CreateEx leaves the object in
 * a thread-local, and windowProc attaches it to the handle on the first message. From then on the
 * handle's user data leads to the object, whose dispatch looks for a map entry and falls back to
 * unmapped, then Default. WM_NCDESTROY undoes the tie.
 */
#include "winfw/window.h"

#include <cstdio>

#include "winfw/app.h"

namespace winfw {
namespace {
// The object whose CreateEx is running on this thread: its first messages arrive before
// CreateWindowEx returns the handle.
thread_local Window* creating = nullptr;
}  // namespace

const MessageMap Window::messageMap{nullptr, {}};

Window::~Window() = default;

const MessageMap* Window::GetMessageMap() const {
    return &messageMap;
}

void Window::PostNcDestroy() {}

std::string Window::registerClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
    char name[96];
    // The name spells out all four attributes, so an equal set finds the class already registered.
    std::snprintf(name, sizeof name, "winfw:%x:%p:%p:%p", style, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    if (!GetClassInfoA(instance, name, &wc)) {
        wc.style = style;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    return name;
}

bool Window::CreateEx(DWORD exStyle, const std::string& className, const char* title, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU id) {
    Window* outer = creating;
    creating = this;
    HWND handle = CreateWindowExA(exStyle, className.c_str(), title, style, x, y, width, height, parent, id,
                                  GetModuleHandleA(nullptr), nullptr);
    // Also withdraws this object when creation failed before any message came; otherwise the next
    // unattached window would be bound to it.
    creating = outer;
    return handle != nullptr;
}

void Window::attach(HWND handle) {
    hwnd = handle;
    SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Window* Window::fromHandle(HWND handle) {
    return reinterpret_cast<Window*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
}

LRESULT Window::Default() {
    return CallWindowProcA(superProc_, hwnd, current_.message, current_.wParam, current_.lParam);
}

const MessageEntry* Window::findEntry(const MessageMap* map, UINT message, WPARAM wParam) {
    for (; map; map = map->base) {
        for (const MessageEntry& entry : map->entries) {
            if (entry.message != message) continue;
            // The low word of wParam is the id and the high word the code: an entry for id 5, code
            // 0 takes 0x00000005 but not 0x01000005. The derived map is searched first, so its
            // entries win over the base's.
            if (entry.isCommand && (entry.id != LOWORD(wParam) || entry.code != HIWORD(wParam))) continue;
            return &entry;
        }
    }
    return nullptr;
}

LRESULT Window::unmapped(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == ID_HELP && App::current()) {
        App::current()->OnHelp();
        return 0;
    }
    return Default();
}

LRESULT Window::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler can cause another message to this window before it returns. Restoring the outer
    // message lets a later Default() in that handler pass on its own message, not the nested one.
    CurrentMessage outer = current_;
    current_ = {message, wParam, lParam};
    const MessageEntry* entry = findEntry(GetMessageMap(), message, wParam);
    LRESULT result = entry ? entry->handler(*this, wParam, lParam) : unmapped(message, wParam, lParam);
    current_ = outer;
    return result;
}

LRESULT CALLBACK Window::windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = fromHandle(handle);
    if (!window && creating) {
        window = creating;
        // Cleared before dispatch, so that a window made by a creation handler is not taken for
        // this object.
        creating = nullptr;
        window->attach(handle);
    }
    if (!window) return DefWindowProcA(handle, message, wParam, lParam);

    LRESULT result = window->dispatch(message, wParam, lParam);
    // The handlers have run by now and still saw a valid hwnd. PostNcDestroy may delete the
    // object, so nothing after it touches window.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        window->hwnd = nullptr;
        App* app = App::current();
        if (app && app->mainWindow == window) {
            app->mainWindow = nullptr;
            PostQuitMessage(0);
        }
        window->PostNcDestroy();
    }
    return result;
}

}  // namespace winfw
