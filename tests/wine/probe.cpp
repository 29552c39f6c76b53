// probe: drives and reads the windows of another program for the Wine tests.
//
//   probe wait "<caption>" [seconds]     wait for a visible top-level window (default 10 s); prints
//                                        "found <hwnd>". A dialog shows once its WM_INITDIALOG is done.
//   probe gone "<caption>" [seconds]     wait until no such window is left; prints "gone"
//   probe controls "<caption>" [font points]
//   probe click "<caption>" <id>         BM_CLICK on a child control; returns once it has been handled
//   probe check "<caption>" <id>         prints the BM_GETCHECK state: 0, 1 or 2
//   probe close "<caption>"              WM_SYSCOMMAND SC_CLOSE, as the close box sends it
//   probe key "<caption>" escape|return|space|tab   key down and up posted to the window with the focus
//   probe version <file>                 the file's version resource
//   probe manifest <file>                the file's application manifest (RT_MANIFEST 1), as stored
//
// Exit status: 0 done, 1 window, control or resource not found (or timeout), 2 bad command line.
// Errors go to stderr, results to stdout.
//
// Output of `controls`, one line for the dialog, then one per child control in Z (tab) order:
//   dialog "<caption>" <class> style=0x<8 hex> exstyle=0x<8 hex> window=<x>,<y>,<w>x<h>
//       client=<w>x<h> dlu=<w>x<h>
//   control <id> <class> style=0x<8 hex> dlu=<x>,<y>,<w>x<h> px=<x>,<y>,<w>x<h> "<text>"
// (each on one line). window= is the screen rectangle in pixels; px= is the control's rectangle
// in the dialog's client area; dlu= converts pixels to dialog units with the base units of a
// dialog using the given font (default "MS Sans Serif" 8, the font of the dialogs under test),
// picking the unit count that maps back to exactly that pixel count when there is one, as the
// dialog manager rounds. <id> is signed (a static without an id prints -1). The window's icons
// are not shown: Wine answers WM_GETICON from another process with none.
// clang-format off
// Texts are C-escaped: \\ \" \n \r \t and \xNN for other control characters.
//
// Output of `version`:
//   FileVersion <a>.<b>.<c>.<d>
//   ProductVersion <a>.<b>.<c>.<d>
//   <name> "<text>"        for each string of the first translation, in a fixed order
// clang-format on

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kSendTimeoutMs = 30000;

std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const char* named = c == '\\'   ? "\\\\"
                            : c == '"'  ? "\\\""
                            : c == '\n' ? "\\n"
                            : c == '\r' ? "\\r"
                            : c == '\t' ? "\\t"
                                        : nullptr;
        if (named) {
            out += named;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// WM_GETTEXT rather than GetWindowText: the latter does not ask controls of other processes.
std::string windowText(HWND h) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) return {};
    std::vector<char> buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(h, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
    return std::string(buffer.data(), copied < buffer.size() ? copied : buffer.size() - 1);
}

std::string className(HWND h) {
    char name[256] = "";
    GetClassNameA(h, name, sizeof name);
    return name;
}

HWND waitForWindow(const char* caption, double seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND h = FindWindowA(nullptr, caption);
        if (h && IsWindowVisible(h)) return h;
        if (GetTickCount() - start >= static_cast<DWORD>(seconds * 1000)) return nullptr;
        Sleep(50);
    }
}

HWND findOrComplain(const char* caption) {
    HWND h = FindWindowA(nullptr, caption);
    if (!h) std::fprintf(stderr, "probe: no window \"%s\"\n", caption);
    return h;
}

HWND controlOrComplain(HWND dialog, const char* idText) {
    HWND control = GetDlgItem(dialog, std::atoi(idText));
    if (!control) std::fprintf(stderr, "probe: no control %s\n", idText);
    return control;
}

// The dialog base units are not readable across processes, so measure them on a hidden dialog of
// our own that uses the same font.
struct BaseUnits {
    int x = 0;
    int y = 0;
};

INT_PTR CALLBACK quietDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

BaseUnits baseUnitsFor(const std::wstring& font, WORD points) {
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(t.data());
    header->style = WS_POPUP | DS_SETFONT;
    header->cx = 100;
    header->cy = 100;
    t.push_back(0);  // no menu
    t.push_back(0);  // standard class
    t.push_back(0);  // empty title
    t.push_back(points);
    for (wchar_t c : font) t.push_back(static_cast<WORD>(c));
    t.push_back(0);

    BaseUnits units;
    HWND h = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()),
                                        nullptr, quietDialogProc, 0);
    if (!h) return units;
    RECT r = {0, 0, 4, 8};
    if (MapDialogRect(h, &r)) {
        units.x = r.right;
        units.y = r.bottom;
    }
    DestroyWindow(h);
    return units;
}

// The dialog manager maps units to pixels as MulDiv(units, base, divisor); find the count that
// gives exactly `pixels`, else the nearest.
int toDialogUnits(int pixels, int base, int divisor) {
    if (base <= 0) return pixels;
    const int guess = MulDiv(pixels, divisor, base);
    int best = guess;
    for (int d = guess - 2; d <= guess + 2; ++d) {
        if (std::abs(MulDiv(d, base, divisor) - pixels) < std::abs(MulDiv(best, base, divisor) - pixels)) {
            best = d;
        }
    }
    return best;
}

int cmdWait(const char* caption, double seconds) {
    HWND h = waitForWindow(caption, seconds);
    if (!h) {
        std::fprintf(stderr, "probe: no window \"%s\" within %g s\n", caption, seconds);
        return 1;
    }
    std::printf("found %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)));
    return 0;
}

int cmdGone(const char* caption, double seconds) {
    const DWORD start = GetTickCount();
    while (FindWindowA(nullptr, caption)) {
        if (GetTickCount() - start >= static_cast<DWORD>(seconds * 1000)) {
            std::fprintf(stderr, "probe: window \"%s\" still there after %g s\n", caption, seconds);
            return 1;
        }
        Sleep(50);
    }
    std::printf("gone\n");
    return 0;
}

int cmdControls(const char* caption, const char* fontName, WORD points) {
    HWND dialog = findOrComplain(caption);
    if (!dialog) return 1;
    std::wstring font;
    for (const char* p = fontName; *p; ++p) font += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    const BaseUnits units = baseUnitsFor(font, points);

    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    std::printf(
        "dialog \"%s\" %s style=0x%08lX exstyle=0x%08lX window=%ld,%ld,%ldx%ld client=%ldx%ld "
        "dlu=%dx%d\n",
        escaped(windowText(dialog)).c_str(), className(dialog).c_str(),
        static_cast<unsigned long>(GetWindowLongA(dialog, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongA(dialog, GWL_EXSTYLE)), window.left, window.top,
        window.right - window.left, window.bottom - window.top, client.right, client.bottom,
        toDialogUnits(client.right, units.x, 4), toDialogUnits(client.bottom, units.y, 8));

    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const long w = r.right - r.left, h = r.bottom - r.top;
        std::printf("control %d %s style=0x%08lX dlu=%d,%d,%dx%d px=%ld,%ld,%ldx%ld \"%s\"\n",
                    static_cast<int>(static_cast<short>(GetDlgCtrlID(c))), className(c).c_str(),
                    static_cast<unsigned long>(GetWindowLongA(c, GWL_STYLE)),
                    toDialogUnits(r.left, units.x, 4), toDialogUnits(r.top, units.y, 8),
                    toDialogUnits(w, units.x, 4), toDialogUnits(h, units.y, 8), r.left, r.top, w, h,
                    escaped(windowText(c)).c_str());
    }
    return 0;
}

int cmdClick(const char* caption, const char* idText) {
    HWND dialog = findOrComplain(caption);
    HWND control = dialog ? controlOrComplain(dialog, idText) : nullptr;
    if (!control) return 1;
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &ignored) &&
        GetLastError() == ERROR_TIMEOUT) {
        std::fprintf(stderr, "probe: control %s did not answer the click\n", idText);
        return 1;
    }
    return 0;
}

int cmdCheck(const char* caption, const char* idText) {
    HWND dialog = findOrComplain(caption);
    HWND control = dialog ? controlOrComplain(dialog, idText) : nullptr;
    if (!control) return 1;
    DWORD_PTR state = 0;
    SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state);
    std::printf("%d\n", static_cast<int>(state));
    return 0;
}

int cmdClose(const char* caption) {
    HWND h = findOrComplain(caption);
    if (!h) return 1;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(h, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, kSendTimeoutMs, &ignored);
    return 0;
}

int cmdKey(const char* caption, const std::string& key) {
    static const struct {
        const char* name;
        WPARAM vk;
    } keys[] = {{"escape", VK_ESCAPE}, {"return", VK_RETURN}, {"space", VK_SPACE}, {"tab", VK_TAB}};
    WPARAM vk = 0;
    for (const auto& k : keys) {
        if (key == k.name) vk = k.vk;
    }
    if (!vk) {
        std::fprintf(stderr, "probe: unknown key \"%s\"\n", key.c_str());
        return 2;
    }
    HWND h = findOrComplain(caption);
    if (!h) return 1;
    // Keys go to the focused control; the dialog's message loop turns them into commands.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    HWND target = h;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info) && info.hwndFocus) {
        target = info.hwndFocus;
    }
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    PostMessageA(target, WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageA(target, WM_KEYUP, vk, 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{3} << 30));
    return 0;
}

int cmdVersion(const char* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, data.data())) {
        std::fprintf(stderr, "probe: no version resource in \"%s\"\n", file);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        std::printf("FileVersion %lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
                    fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                    fixed->dwFileVersionLS & 0xFFFF);
        std::printf("ProductVersion %lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
                    fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
                    fixed->dwProductVersionLS & 0xFFFF);
    }
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof(Translation)) {
        return 0;
    }
    static const char* const names[] = {"CompanyName",  "FileDescription", "FileVersion",
                                        "InternalName", "LegalCopyright",  "OriginalFilename",
                                        "ProductName",  "ProductVersion"};
    for (const char* name : names) {
        char query[128];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                      translation->codePage, name);
        char* value = nullptr;
        if (VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) && value) {
            std::printf("%s \"%s\"\n", name, escaped(value).c_str());
        }
    }
    return 0;
}

int cmdManifest(const char* file) {
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        std::fprintf(stderr, "probe: no manifest in \"%s\"\n", file);
        if (module) FreeLibrary(module);
        return 1;
    }
    std::fwrite(bytes, 1, SizeofResource(module, found), stdout);
    FreeLibrary(module);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: probe wait|gone <caption> [seconds] | controls <caption> [font points] |\n"
                 "       click|check <caption> <id> | close <caption> | key <caption> <key> |\n"
                 "       version <file> | manifest <file>\n");
    return 2;
}

// Kept within an hour so that the conversion to milliseconds cannot overflow.
double secondsArg(int argc, char** argv, int index) {
    const double seconds = argc > index ? std::atof(argv[index]) : 10.0;
    if (!(seconds >= 0)) return 0;
    return seconds > 3600 ? 3600 : seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "wait" && argc <= 4) return cmdWait(argv[2], secondsArg(argc, argv, 3));
    if (command == "gone" && argc <= 4) return cmdGone(argv[2], secondsArg(argc, argv, 3));
    if (command == "controls" && (argc == 3 || argc == 5)) {
        return cmdControls(argv[2], argc == 5 ? argv[3] : "MS Sans Serif",
                           static_cast<WORD>(argc == 5 ? std::atoi(argv[4]) : 8));
    }
    if (command == "click" && argc == 4) return cmdClick(argv[2], argv[3]);
    if (command == "check" && argc == 4) return cmdCheck(argv[2], argv[3]);
    if (command == "close" && argc == 3) return cmdClose(argv[2]);
    if (command == "key" && argc == 4) return cmdKey(argv[2], argv[3]);
    if (command == "version" && argc == 3) return cmdVersion(argv[2]);
    if (command == "manifest" && argc == 3) return cmdManifest(argv[2]);
    return usage();
}
