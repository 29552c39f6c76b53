#pragma once
#include <string>

#include "winfw/dialog.h"

// The installer's dialog: OK installs the saver, Cancel, Escape and the close box do nothing.
// The dialog ends with IDOK, IDCANCEL, or IDABORT when the saver could not be made the system's
// screen saver.
class SetupDialog final : public winfw::Dialog {
public:
    SetupDialog();

    const winfw::MessageMap* GetMessageMap() const override;
    void DoDataExchange(winfw::DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    HICON icon = nullptr;

private:
    // Copies the saver, switches screen saving on and names the saver in system.ini; the first
    // step that fails is reported in one message box, with the system's reason and what was done.
    bool install(DWORD version, const std::wstring& folder);
    bool copySaver(DWORD version, const std::wstring& folder, std::wstring& destination);
    void reportFailure(const std::wstring& what, const std::wstring& state);
    LRESULT onPaint(WPARAM, LPARAM);
    LRESULT onQueryDragIcon(WPARAM, LPARAM);
};
