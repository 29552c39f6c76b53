#pragma once
#include "winfw/app.h"

// The installer's application object: its start-up runs the one dialog and ends the program.
class SetupApp : public winfw::App {
public:
    bool InitInstance() override;
};
