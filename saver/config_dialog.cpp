#include "saver/config_dialog.h"

#include <shellapi.h>

#include "saver/resource_ids.h"
#include "saver/trace.h"

ConfigDialog::ConfigDialog() : Dialog(IDD_CONFIG) {}

const winfw::MessageMap* ConfigDialog::GetMessageMap() const {
    static const winfw::MessageEntry entries[] = {
        winfw::onCommand<&ConfigDialog::onHomePage>(IDC_HOMEPAGE),
    };
    static const winfw::MessageMap map{&Dialog::messageMap, entries};
    return &map;
}

// The run reads every non-zero value as set, so the box shows it checked; OK then stores the
// box's state, 1 or 0, which keeps the run as it was unless the box was changed.
void ConfigDialog::DoDataExchange(winfw::DataExchange& dx) {
    if (!dx.saveAndValidate) noDirect = noDirect != 0 ? 1 : 0;
    winfw::DDX_Check(dx, IDC_NODIRECT, noDirect);
}

// The program registered for web pages is found through a scratch ".htm" file, which exists
// only for the look-up unless it was there before.
LRESULT ConfigDialog::onHomePage(WPARAM, LPARAM) {
    const char scratch[] = "aaa.htm";
    bool created = false;
    HANDLE file = CreateFileA(scratch, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // CREATE_NEW, not CREATE_ALWAYS: a file that appeared meanwhile is neither emptied nor
        // later deleted.
        file = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        created = file != INVALID_HANDLE_VALUE;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

    char program[MAX_PATH] = {};
    auto found = reinterpret_cast<INT_PTR>(FindExecutableA(scratch, nullptr, program));
    if (found > 32) {
        ShellExecuteA(nullptr, "open", program, homePage, nullptr, SW_SHOWDEFAULT);
        trace("home page: started %s %s", program, homePage);
    } else {
        trace("home page: no program for .htm (%d)", static_cast<int>(found));
    }
    if (created) DeleteFileA(scratch);
    return 0;
}
