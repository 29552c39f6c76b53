// The other side of the saver's Wine tests, run as a separate Windows process:
//   host <saver> <trace> <option> destroy|exit   a window of the display settings running
//                                        the preview with "<saver> <option> <window>"
//   dialog <toggle 0|1> ok|cancel|close  drives the configuration dialog
//   probe                                describes the full-screen window
//   send <message> <wParam>              sends a message to the full-screen window
//   metrics                              prints the screen size, the virtual screen, the
//                                        monitor count and the DPI
//   desktop                              prints the desktop's and the shell's window handles
//   short <file>                         prints the file's short 8.3 path
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Handles whatever is queued and returns without waiting. The host's window belongs to this
// thread, so it answers other processes only while messages are pumped.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Waits, pumping messages, for `done` to hold; false after `seconds`.
template <class Done>
bool waitFor(Done done, double seconds) {
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps round to 0.
        if (GetTickCount() - start > seconds * 1000) return false;
        // Wakes for a message or after 20 ms, so conditions that bring no message, such as a
        // growing trace file, are still polled.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        pump();
    }
    return true;
}

// Reads the whole file afresh on each call, since the saver is still writing it. A file that does
// not exist yet reads as empty and gives false.
bool traceHas(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str().find(text) != std::string::npos;
}

// Plays the display settings: makes a parent window, starts the saver with its handle, and waits
// for a child window and then for steady drawing. After describing the child it ends either by
// exiting at once or by destroying the parent and waiting for the saver to finish. Returns 0 only
// when the saver ended in time with code 0, or straight away for "exit".
int host(const char* saver, const std::string& tracePath, const char* option, const std::string& ending) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PreviewHost";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "PreviewHost", "Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                  330, 260, nullptr, nullptr, wc.hInstance, nullptr);
    RECT client;
    GetClientRect(parent, &client);
    std::printf("parent %llu client %ldx%ld\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)), client.right,
                client.bottom);

    // CreateProcess takes the program from this line, as its first argument is null; the quotes
    // keep a path with spaces in one piece. The handle is printed in decimal, the only form
    // previewParent() accepts.
    char command[MAX_PATH + 64];
    std::snprintf(command, sizeof command, "\"%s\" %s %llu", saver, option,
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start %s\n", command);
        return 1;
    }
    HWND child = nullptr;
    // The lambda also stores the handle, so child is set once the wait succeeds.
    if (!waitFor([&] { return (child = GetWindow(parent, GW_CHILD)) != nullptr; }, 20)) {
        std::printf("no child window\n");
        return 1;
    }
    // The presenter traces its hundredth GDI present with this text, so finding it shows that
    // frames keep coming and not just that the first one was drawn.
    if (!waitFor([&] { return traceHas(tracePath, "present gdi 100"); }, 30)) {
        std::printf("no presents\n");
        return 1;
    }
    RECT childRect;
    GetClientRect(child, &childRect);
    DWORD childProcess = 0;
    GetWindowThreadProcessId(child, &childProcess);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    // The child should fill the parent, so its client size can be compared with the one printed
    // for the parent. The last value tells whether the window belongs to the process started here.
    std::printf("child style child=%d visible=%d client %ldx%ld same-process=%d\n", (style & WS_CHILD) != 0,
                (style & WS_VISIBLE) != 0, childRect.right, childRect.bottom,
                childProcess == process.dwProcessId);
    std::printf("presenting\n");
    // Nothing after ExitProcess runs, so the text has to be out before it.
    std::fflush(stdout);
    if (ending == "exit") ExitProcess(0);  // the parent's process ends without destroying its window

    // Destroys the child along with the parent, which brings the saver its WM_DESTROY.
    DestroyWindow(parent);
    // Polls the process with a zero timeout inside waitFor() rather than blocking on it, so this
    // thread keeps answering messages while the saver shuts down.
    bool ended = waitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 10);
    // Starts as a nonzero value, so a failed query is not taken for a clean exit.
    DWORD code = 259;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("saver ended=%d code=%lu\n", ended, code);
    return ended && code == 0 ? 0 : 1;
}

// Finds the configuration dialog by its title, reports the check box and the position, optionally
// toggles the box, then presses one button. It does not wait for the dialog to close, so 0 means
// only that the dialog was found and shown.
int dialog(bool toggle, const std::string& ending) {
    HWND box = nullptr;
    if (!waitFor([&] { return (box = FindWindowA(nullptr, "Zephyrine configuration")) != nullptr; }, 20)) {
        std::printf("no dialog\n");
        return 1;
    }
    // FindWindow sees the dialog while it is still being made; the dialog manager shows it only
    // after WM_INITDIALOG has filled the controls, so nothing is read or pressed before that.
    if (!waitFor([&] { return IsWindowVisible(box) != FALSE; }, 20)) {
        std::printf("dialog never shown\n");
        return 1;
    }
    // IDC_NODIRECT in saver/resource_ids.h; the two numbers must agree.
    HWND check = GetDlgItem(box, 1011);
    std::printf("checked %d\n", static_cast<int>(SendMessageA(check, BM_GETCHECK, 0, 0)));
    RECT r, work;
    GetWindowRect(box, &r);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The left margin less the right one, and likewise for top and bottom. In a work area 1000
    // wide, a box from 300 to 701 has margins of 300 and 299, a difference of 1: an odd spare
    // pixel still counts as centred.
    int dx = (r.left - work.left) - (work.right - r.right);
    int dy = (r.top - work.top) - (work.bottom - r.bottom);
    std::printf("centred %d\n", dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1);
    if (toggle) {
        // A click goes through the button's own handling, as a user's would, and the state is read
        // again to show that it changed.
        SendMessageA(check, BM_CLICK, 0, 0);
        std::printf("checked %d\n", static_cast<int>(SendMessageA(check, BM_GETCHECK, 0, 0)));
    }
    if (ending == "ok") {
        SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    } else if (ending == "cancel") {
        SendMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    } else if (ending == "close") {
        // Posted, so the helper does not wait while the dialog handles it.
        PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (ending == "homepage") {
        // IDC_HOMEPAGE in saver/resource_ids.h.
        SendMessageA(GetDlgItem(box, 1012), BM_CLICK, 0, 0);
    }
    std::printf("pressed %s\n", ending.c_str());
    return 0;
}

// Takes a visible top-level window whose class name starts with the six characters "winfw:".
// Returning FALSE ends the enumeration, so the first match is kept.
BOOL CALLBACK findSaver(HWND window, LPARAM result) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strncmp(name, "winfw:", 6) == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

HWND saverWindow() {
    HWND saver = nullptr;
    // The enumeration is repeated for up to 20 seconds, as the saver may still be starting. The
    // wait's own result is not needed: the handle stays null if nothing was found.
    waitFor(
        [&] {
            EnumWindows(findSaver, reinterpret_cast<LPARAM>(&saver));
            return saver != nullptr;
        },
        20);
    if (!saver) std::printf("no saver window\n");
    return saver;
}

int send(UINT message, WPARAM wParam) {
    HWND saver = saverWindow();
    if (!saver) return 1;
    DWORD_PTR result = 0;
    // A plain SendMessage could block for ever on a saver that has stopped responding; this gives
    // up after 5 seconds, or sooner if the system considers it hung.
    if (!SendMessageTimeoutA(saver, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result)) {
        std::printf("no answer\n");
        return 1;
    }
    std::printf("answer %llu\n", static_cast<unsigned long long>(result));
    return 0;
}

// Prints the window's rectangle beside the primary screen's size, so a window that does not cover
// the screen shows up in the output.
int probe() {
    HWND saver = saverWindow();
    if (!saver) return 1;
    RECT r;
    GetWindowRect(saver, &r);
    LONG exStyle = GetWindowLongA(saver, GWL_EXSTYLE);
    LONG style = GetWindowLongA(saver, GWL_STYLE);
    std::printf("saver rect %ld,%ld,%ld,%ld screen %dx%d topmost=%d popup=%d foreground=%d\n", r.left, r.top,
                r.right, r.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                (exStyle & WS_EX_TOPMOST) != 0, (style & WS_POPUP) != 0, GetForegroundWindow() == saver);
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    // Reports the cursor of the whole system, not of this process, so it can show what the saver's
    // WM_SETCURSOR handler did: after SetCursor(nullptr) the handle is null.
    GetCursorInfo(&cursor);
    std::printf("cursor shown=%d handle=%d\n", (cursor.flags & CURSOR_SHOWING) != 0,
                cursor.hCursor != nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered, so each line reaches a reader at once even while the helper goes on waiting.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Physical pixels at any DPI, as the saver (whose manifest says so) sees them.
    SetProcessDPIAware();
    std::string command = argc > 1 ? argv[1] : "";
    // argc counts the program and the command too, so four arguments make 6. A wrong count matches
    // no command and ends at the usage text.
    if (command == "host" && argc == 6) return host(argv[2], argv[3], argv[4], argv[5]);
    if (command == "dialog" && argc == 4) return dialog(std::strcmp(argv[2], "1") == 0, argv[3]);
    if (command == "probe") return probe();
    if (command == "send" && argc == 4) {
        // Base 0 takes decimal or hexadecimal: 16 and 0x10 both send WM_CLOSE.
        return send(static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)), std::strtoull(argv[3], nullptr, 0));
    }
    if (command == "metrics") {
        std::printf("screen %dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        HDC screen = GetDC(nullptr);
        std::printf("virtual %d,%d %dx%d monitors %d dpi %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_CYVIRTUALSCREEN), GetSystemMetrics(SM_CMONITORS),
                    GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
        return 0;
    }
    if (command == "desktop") {
        std::printf("desktop %llu shell %llu\n",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())),
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetShellWindow())));
        return 0;
    }
    if (command == "short" && argc == 3) {
        char path[MAX_PATH];
        const DWORD length = GetShortPathNameA(argv[2], path, sizeof path);
        // On success the length leaves out the terminating null; when the buffer is too small it
        // is the size needed, so a value of sizeof path or more means that path was not filled.
        if (length == 0 || length >= sizeof path) return 1;
        std::printf("%s\n", path);
        return 0;
    }
    std::fprintf(stderr, "usage: saver_test_helper host|dialog|probe|send|metrics|desktop|short ...\n");
    // Distinct from the 1 that a failed command returns.
    return 2;
}
