#pragma once
#include <string>

#include "winfw/dialog.h"

// The installer's dialog: OK installs the saver, Cancel, Escape and the close box do nothing.
// The dialog ends with IDOK, IDCANCEL, or IDABORT when the saver could not be copied.
class SetupDialog final : public winfw::Dialog {
public:
    SetupDialog();

    const winfw::MessageMap* GetMessageMap() const override;
    void DoDataExchange(winfw::DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    HICON icon = nullptr;

private:
    // Copies the package's saver into place; on failure one message box names the file and why.
    bool copySaver(DWORD version);
    void reportFailure(const std::string& what);
    LRESULT onPaint(WPARAM, LPARAM);
    LRESULT onQueryDragIcon(WPARAM, LPARAM);
};
