#include "setup_dialog.h"

#include <shellapi.h>

#include <string>

#include "destination_path.h"
#include "setup_ids.h"

namespace {
constexpr char saverFile[] = "Zephyrine.scr";
constexpr char readMe[] = "README.TXT";
constexpr char configureCommand[] = "Zephyrine.scr /c";
constexpr char failureCaption[] = "Zephyrine Setup failed";
constexpr int oldestMajorVersion = 4;

// The system's sentence for an error code, with the code itself.
std::string reason(DWORD error) {
    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
    std::string sentence = length > 0 ? text : "Unknown error.";
    return sentence + " (error " + std::to_string(error) + ")";
}
}  // namespace

SetupDialog::SetupDialog() : Dialog(IDD_SETUP) {
    icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP));
}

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

// The saver is copied first: when that fails nothing else is changed, since switching screen
// saving on and naming a saver that is not there would report a failure as success. The later
// steps' results are not read; the read-me and the configuration are conveniences.
void SetupDialog::OnOK() {
    const DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) >= oldestMajorVersion) {
        if (!copySaver(version)) {
            EndDialog(IDABORT);
            return;
        }
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE);
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", saverFile, "system.ini");
        ShellExecuteA(nullptr, "open", readMe, nullptr, nullptr, SW_SHOWDEFAULT);
        WinExec(configureCommand, SW_SHOWDEFAULT);
    }
    Dialog::OnOK();
}

bool SetupDialog::copySaver(DWORD version) {
    char path[MAX_PATH] = "";
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    const DWORD directoryError = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    if (length == 0 || length >= MAX_PATH) path[0] = '\0';
    if (!appendDestination(path, version)) {
        reportFailure(std::string("The place to copy ") + saverFile +
                      " to could not be made from the Windows directory:\n\n" + reason(directoryError));
        return false;
    }
    if (!CopyFileA(saverFile, path, FALSE)) {
        const DWORD error = GetLastError();
        reportFailure(std::string(saverFile) + " could not be copied to\n" + path + ":\n\n" + reason(error));
        return false;
    }
    return true;
}

void SetupDialog::reportFailure(const std::string& what) {
    const std::string text = what + "\n\nScreen saving and system.ini were left as they were.";
    MessageBoxA(hwnd, text.c_str(), failureCaption, MB_OK | MB_ICONERROR);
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
