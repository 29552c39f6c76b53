#pragma once
// The configuration dialog: one check box for the NoDirect setting and the home-page button.
#include "winfw/dialog.h"

constexpr char homePage[] = "www.quelt.example";

class ConfigDialog final : public winfw::Dialog {
public:
    ConfigDialog();

    const winfw::MessageMap* GetMessageMap() const override;
    void DoDataExchange(winfw::DataExchange& dx) override;

    int noDirect = 0;

private:
    LRESULT onHomePage(WPARAM, LPARAM);
};
