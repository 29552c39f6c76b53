#pragma once
#include "winfw/app.h"

// The installer's application object: its start-up runs the one dialog and ends the program,
// with exit status 1 when the saver could not be installed.
class SetupApp final : public winfw::App {
public:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    bool failed_ = false;
};
