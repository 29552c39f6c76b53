#pragma once
// Windows with message maps. A class lists its handlers in a static table and returns it from
// GetMessageMap; the table may chain to the base class's map. Unlisted messages get default
// processing, which a handler can also ask for with Default():
//   class MyWindow : public winfw::Window {
//       LRESULT onPaint(WPARAM, LPARAM);
//       const winfw::MessageMap* GetMessageMap() const override;
//   };
//   const winfw::MessageMap* MyWindow::GetMessageMap() const {
//       static const winfw::MessageEntry entries[] = {winfw::onMessage<&MyWindow::onPaint>(WM_PAINT)};
//       static const winfw::MessageMap map{&Window::messageMap, entries};
//       return &map;
//   }
// WM_COMMAND entries made with onCommand(id, code) match the control id and notification code.
// When the window is gone (WM_NCDESTROY) the object forgets its handle, the application's main
// window ends the message loop, and PostNcDestroy runs last: override it to delete the object.
#include <windows.h>

#include <cstddef>
#include <span>
#include <string>

namespace winfw {

// The help command id of application frameworks on this platform.
constexpr WORD ID_HELP = 0xE146;

class Window;

using MessageHandler = LRESULT (*)(Window& window, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT message;
    bool isCommand;  // WM_COMMAND entry: also match id and code
    WORD id;
    WORD code;
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* base;
    std::span<const MessageEntry> entries;
};

namespace detail {
template <class C>
struct MethodClass;
template <class C>
struct MethodClass<LRESULT (C::*)(WPARAM, LPARAM)> {
    using type = C;
};
template <auto method>
LRESULT invoke(Window& window, WPARAM wParam, LPARAM lParam) {
    using C = typename MethodClass<decltype(method)>::type;
    return (static_cast<C&>(window).*method)(wParam, lParam);
}
}  // namespace detail

// A handler is a member `LRESULT handler(WPARAM, LPARAM)` of the window's class.
template <auto method>
constexpr MessageEntry onMessage(UINT message) {
    return {message, false, 0, 0, &detail::invoke<method>};
}
template <auto method>
constexpr MessageEntry onCommand(WORD id, WORD code = BN_CLICKED) {
    return {WM_COMMAND, true, id, code, &detail::invoke<method>};
}

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Registers (or finds) a class with these attributes that routes to this library and gives
    // its name; the same attributes always give the same name.
    static std::string registerClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon);

    // Creates the window; the creation messages already reach this object. False on failure,
    // in which case PostNcDestroy has run if the platform got as far as WM_NCCREATE.
    bool CreateEx(DWORD exStyle, const std::string& className, const char* title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU id);

    // Default processing of the message being handled.
    LRESULT Default();

    virtual const MessageMap* GetMessageMap() const;
    virtual void PostNcDestroy();

    HWND hwnd = nullptr;

    static const MessageMap messageMap;

protected:
    // A mapped entry, or null.
    static const MessageEntry* findEntry(const MessageMap* map, UINT message, WPARAM wParam);
    virtual LRESULT unmapped(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void attach(HWND handle);

    static LRESULT CALLBACK windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    static Window* fromHandle(HWND handle);

    WNDPROC superProc_ = DefWindowProcA;

private:
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    CurrentMessage current_;
};

}  // namespace winfw
