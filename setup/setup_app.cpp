#include "setup_app.h"

#include "setup_dialog.h"

SetupApp theApp;

bool SetupApp::InitInstance() {
    SetupDialog dialog;
    mainWindow = &dialog;
    dialog.DoModal();
    mainWindow = nullptr;
    return false;
}
