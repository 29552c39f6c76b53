/*
 * Installs the screen saver when the user presses OK. The work runs in a fixed order: find the
 * package folder, copy the saver, switch screen saving on, then name the saver in system.ini. A
 * step that fails shows a message with the system's reason and what had been changed so far, and
 * the dialog then ends with IDABORT. On success the read-me and the saver's configuration are
 * opened before the dialog closes.
 */
#include "setup_dialog.h"

#include <shellapi.h>

#include <string>

#include "destination_path.h"
#include "setup_ids.h"
#include "winfw/app.h"

namespace {
constexpr wchar_t saverFile[] = L"Zephyrine.scr";
constexpr wchar_t readMe[] = L"README.TXT";
constexpr wchar_t systemIni[] = L"system.ini";
constexpr char configureCommand[] = "Zephyrine.scr /c";
constexpr wchar_t failureCaption[] = L"Zephyrine Setup failed";
constexpr int oldestMajorVersion = 4;

// The system's sentence for an error code, with the code itself.
std::wstring reason(DWORD error) {
    if (error == ERROR_SUCCESS) return L"The system gave no reason.";
    wchar_t text[512] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  0, text, sizeof text / sizeof *text, nullptr);
    // System messages usually end in a line break, which would separate the sentence from the
    // error number added after it. A length of 0 means no text was found, and the loop is skipped.
    while (length > 0 &&
           (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) {
        text[--length] = L'\0';
    }
    std::wstring sentence = length > 0 ? text : L"Unknown error.";
    return sentence + L" (error " + std::to_wstring(error) + L")";
}

std::wstring wide(const char* text) {
    // With a length of -1 the count includes the terminator: "abc" gives 4, and the result is cut
    // back to 3 after the conversion. A count of 1 is an empty text and 0 a failure; both give an
    // empty string.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), length);
    result.resize(static_cast<std::size_t>(length) - 1);
    return result;
}

// The folder of Setup's own file, with its trailing backslash: the package's files are found
// there, never in the working directory, which may hold anything.
std::wstring packageFolder() {
    std::wstring path = winfw::programPath();
    const std::wstring::size_type separator = path.find_last_of(L"\\/");
    // The separator is kept, so callers can append a file name directly. An empty result means no
    // folder was found, and copySaver refuses to go on with it.
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Where the profile functions put a bare "system.ini", for the message.
std::wstring systemIniPath() {
    wchar_t directory[MAX_PATH] = L"";
    const UINT length = GetWindowsDirectoryW(directory, MAX_PATH);
    // A length of MAX_PATH or more is the size the buffer would have needed, not the length of a
    // path in it. The message then falls back on the bare file name.
    if (length == 0 || length >= MAX_PATH) return systemIni;
    std::wstring path = directory;
    // A Windows directory that is a drive's root already ends in a backslash.
    if (path.back() != L'\\') path += L'\\';
    return path + systemIni;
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
    // Messages not listed here go on to the base dialog's map. Both objects are static because the
    // caller receives a pointer that must outlive this call.
    static const winfw::MessageMap map{&Dialog::messageMap, entries};
    return &map;
}

void SetupDialog::DoDataExchange(winfw::DataExchange&) {}

BOOL SetupDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // TRUE lets the system give the focus to the first control.
    return TRUE;
}

// The read-me and the configuration are conveniences: their results are not read. WinExec looks
// for the bare saver name in Setup's own folder first.
void SetupDialog::OnOK() {
    const DWORD version = GetVersion();
    // The low byte of the version's low word is the major version. Below 4 nothing is copied or
    // set, and the dialog just closes.
    if (LOBYTE(LOWORD(version)) >= oldestMajorVersion) {
        const std::wstring folder = packageFolder();
        if (!install(version, folder)) {
            // SetupApp recognises this result and makes the exit status 1. The return skips the
            // base OnOK, which would end the dialog as a success.
            EndDialog(IDABORT);
            return;
        }
        ShellExecuteW(nullptr, L"open", (folder + readMe).c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
        WinExec(configureCommand, SW_SHOWDEFAULT);
    }
    Dialog::OnOK();
}

// The first step that fails ends the installation: each later step builds on the ones before,
// and the message can then say exactly what had been done.
bool SetupDialog::install(DWORD version, const std::wstring& folder) {
    std::wstring destination;
    if (!copySaver(version, folder, destination)) return false;
    const std::wstring copied = std::wstring(saverFile) + L" was copied to\n" + destination + L".\n";

    // The error code is cleared first, so that a call that fails without setting one is reported
    // as giving no reason instead of with a code left by an earlier call.
    SetLastError(ERROR_SUCCESS);
    if (!SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE)) {
        // The code is read before any message text is built, because the calls made in building it
        // could replace it.
        const DWORD error = GetLastError();
        reportFailure(L"Screen saving could not be switched on:\n\n" + reason(error),
                      copied + L"Screen saving and " + systemIni + L" were left as they were.");
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    // A file name without a folder makes the profile function use the Windows directory, which is
    // why systemIniPath names that place in the message.
    if (!WritePrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", saverFile, systemIni)) {
        const DWORD error = GetLastError();
        reportFailure(std::wstring(saverFile) + L" could not be made the screen saver in\n" +
                          systemIniPath() + L":\n\n" + reason(error),
                      copied + L"Screen saving was switched on; " + systemIni + L" was left as it was.");
        return false;
    }
    return true;
}

bool SetupDialog::copySaver(DWORD version, const std::wstring& folder, std::wstring& destination) {
    const std::wstring unchanged =
        L"Screen saving and " + std::wstring(systemIni) + L" were left as they were.";
    if (folder.empty()) {
        reportFailure(L"Setup could not find the folder it was started from.", unchanged);
        return false;
    }
    char path[MAX_PATH] = "";
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    // A length of 0 is a failure with its own error code. Otherwise the only thing that can go
    // wrong is length, so the too-long error stands ready in case appendDestination refuses the
    // path.
    const DWORD directoryError = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    // Emptying the path sends both failures of the directory call through appendDestination's
    // refusal, so one message covers them all.
    if (length == 0 || length >= MAX_PATH) path[0] = '\0';
    if (!appendDestination(path, version)) {
        reportFailure(L"The place to copy " + std::wstring(saverFile) +
                          L" to could not be made from the Windows directory:\n\n" + reason(directoryError),
                      unchanged);
        return false;
    }
    destination = wide(path);
    const std::wstring source = folder + saverFile;
    // FALSE lets the copy replace a saver left by an earlier installation.
    if (!CopyFileW(source.c_str(), destination.c_str(), FALSE)) {
        const DWORD error = GetLastError();
        reportFailure(source + L" could not be copied to\n" + destination + L":\n\n" + reason(error),
                      unchanged);
        return false;
    }
    return true;
}

void SetupDialog::reportFailure(const std::wstring& what, const std::wstring& state) {
    const std::wstring text = what + L"\n\n" + state;
    MessageBoxW(hwnd, text.c_str(), failureCaption, MB_OK | MB_ICONERROR);
}

// Only a minimised dialog is painted here: the system draws the icon for it.
LRESULT SetupDialog::onPaint(WPARAM, LPARAM) {
    if (!IsIconic(hwnd)) return Default();
    // BeginPaint and EndPaint must both run: they mark the window as painted, and without them the
    // system would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    SendMessageA(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(hwnd, &client);
    // The added 1 rounds an odd margin up: with a 32-pixel icon, a client width of 37 gives (5 +
    // 1) / 2 = 3, and a width of 36 gives (4 + 1) / 2 = 2.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT SetupDialog::onQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(icon);
}
