/*
 * Runs the setup dialog during start-up and turns its IDABORT result into exit status 1.
 */
#include "setup_app.h"

#include "setup_dialog.h"

SetupApp theApp;

bool SetupApp::InitInstance() {
    SetupDialog dialog;
    mainWindow = &dialog;
    failed_ = dialog.DoModal() == IDABORT;
    mainWindow = nullptr;
    return false;
}

int SetupApp::ExitInstance() {
    App::ExitInstance();
    return failed_ ? 1 : 0;
}
