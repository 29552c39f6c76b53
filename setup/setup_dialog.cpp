#include "setup_dialog.h"

#include <shellapi.h>

#include "destination_path.h"
#include "setup_ids.h"

namespace {
constexpr char kSaverFile[] = "Zephyrine.scr";
constexpr char kReadMe[] = "README.TXT";
constexpr char kConfigureCommand[] = "Zephyrine.scr /c";
constexpr int kOldestMajorVersion = 4;
}  // namespace

SetupDialog::SetupDialog() : Dialog(IDD_SETUP) {
    icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP));
}

SetupDialog::~SetupDialog() = default;

const winfw::MessageMap* SetupDialog::GetMessageMap() const {
    static const winfw::MessageEntry entries[] = {
        winfw::onMessage<&SetupDialog::onPaint>(WM_PAINT),
        winfw::onMessage<&SetupDialog::onQueryDragIcon>(WM_QUERYDRAGICON),
    };
    static const winfw::MessageMap map{&Dialog::messageMap, entries};
    return &map;
}

void SetupDialog::DoDataExchange(winfw::DataExchange&) {}

BOOL SetupDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

// Every step runs whatever the previous ones did; the installer reports nothing.
void SetupDialog::OnOK() {
    const DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) >= kOldestMajorVersion) {
        char path[MAX_PATH] = "";
        const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) path[0] = '\0';
        if (appendDestination(path, version)) CopyFileA(kSaverFile, path, FALSE);
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE);
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", kSaverFile, "system.ini");
        ShellExecuteA(nullptr, "open", kReadMe, nullptr, nullptr, SW_SHOWDEFAULT);
        WinExec(kConfigureCommand, SW_SHOWDEFAULT);
    }
    Dialog::OnOK();
}

// Only a minimised dialog is painted here: the system draws the icon for it.
LRESULT SetupDialog::onPaint(WPARAM, LPARAM) {
    if (!IsIconic(hwnd)) return Default();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    SendMessageA(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(hwnd, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT SetupDialog::onQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(icon);
}
