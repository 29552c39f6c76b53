#pragma once
#include "winfw/dialog.h"

// The installer's dialog: OK installs the saver, Cancel, Escape and the close box do nothing.
class SetupDialog : public winfw::Dialog {
public:
    SetupDialog();
    ~SetupDialog() override;

    const winfw::MessageMap* GetMessageMap() const override;
    void DoDataExchange(winfw::DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    HICON icon = nullptr;

private:
    LRESULT onPaint(WPARAM, LPARAM);
    LRESULT onQueryDragIcon(WPARAM, LPARAM);
};
