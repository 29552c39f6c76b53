#include "saver/saver_app.h"

#include <cerrno>
#include <cstdlib>

#include "saver/config_dialog.h"
#include "saver/saver_window.h"
#include "saver/trace.h"

bool matchOption(const char* argument, const char* option) {
    if (*argument == '-' || *argument == '/') ++argument;
    return lstrcmpiA(argument, option) == 0;
}

SaverApp& saverApp() {
    return static_cast<SaverApp&>(*winfw::App::current());
}

SaverApp::SaverApp() = default;

SaverApp::~SaverApp() {
    stopRenderThread();
}

namespace {

// The preview's parent: a decimal window handle that names an existing window, else null.
HWND previewParent(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return nullptr;
    const std::string& text = arguments[1];
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value == 0) return nullptr;
    HWND parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
    return IsWindow(parent) ? parent : nullptr;
}

// Seeds from the time, sets the ceiling and loads the pictures; a failure is traced.
bool startRun(SaverRun& run, const RunSettings& settings) {
    std::string error;
    if (run.start(settings, error)) return true;
    trace("scene: %s, ending", error.c_str());
    return false;
}

}  // namespace

bool SaverApp::InitInstance() {
    traceOpen();
    SetRegistryKey(settingsKey);
    noDirect = GetProfileInt(settingsSection, noDirectEntry, 0);
    renderThread = nullptr;

    const char* first = arguments.empty() ? "" : arguments[0].c_str();
    if (matchOption(first, "p")) return runPreview();
    if (matchOption(first, "s")) return runFullScreen();
    trace("mode configure");
    configure();
    return false;
}

bool SaverApp::runPreview() {
    HWND parent = previewParent(arguments);
    if (!parent) {
        trace("mode preview: no parent window, ending");
        return false;
    }
    directDrawActive = 0;
    const RunSettings settings{std::nullopt, 10, {}};
    trace("mode preview maxInsects=%d", settings.maxInsects);
    if (!startRun(run, settings)) return false;
    RECT client{};
    GetClientRect(parent, &client);
    auto* window = new PreviewWindow(1);
    // A window whose creation failed has already deleted itself.
    if (!window->create(0, WS_CHILD | WS_VISIBLE, client, parent, 0, nullptr)) {
        trace("window preview: creation failed, ending");
        return false;
    }
    trace("window preview %ldx%ld", client.right - client.left, client.bottom - client.top);
    mainWindow = window;
    startRenderThread();
    return true;
}

bool SaverApp::runFullScreen() {
    directDrawActive = noDirect == 0 ? 1 : 0;
    const RunSettings settings{std::nullopt, noDirect == 0 ? 20 : 10, {}};
    trace("mode full screen nodirect=%d maxInsects=%d", noDirect, settings.maxInsects);
    if (!startRun(run, settings)) return false;
    saverWindow = new SaverWindow;
    // A window whose creation failed has already deleted itself: forget it and end quietly.
    if (!saverWindow->create()) {
        saverWindow = nullptr;
        trace("window saver: creation failed, ending");
        return false;
    }
    trace("window saver %dx%d output=%s", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
          directDrawActive ? "directdraw" : "gdi");
    mainWindow = saverWindow;
    startRenderThread();
    return true;
}

void SaverApp::startRenderThread() {
    run.makeLoop(presenter);
    renderThread = winfw::Thread::begin(::renderThread, this);
    trace(renderThread ? "render thread started" : "render thread: start failed");
}

void SaverApp::stopRenderThread() {
    if (!renderThread) return;
    run.loop()->requestStop();
    renderThread->join();
    delete renderThread;
    // Cleared, unlike the framework's habit, so that a second stop (preview: WM_DESTROY, then
    // WM_NCDESTROY) finds nothing to do.
    renderThread = nullptr;
    trace("render thread stopped after %lld presents", presenter.presents);
}

int SaverApp::ExitInstance() {
    int code = App::ExitInstance();
    trace("exit %d", code);
    traceClose();
    return code;
}

void SaverApp::WinHelp(DWORD_PTR, UINT) {}

void SaverApp::configure() {
    ConfigDialog dialog;
    mainWindow = &dialog;
    dialog.noDirect = noDirect;
    INT_PTR result = dialog.DoModal();
    mainWindow = nullptr;
    trace("dialog result %d nodirect=%d", static_cast<int>(result), dialog.noDirect);
    if (result == IDOK) {
        noDirect = dialog.noDirect;
        WriteProfileInt(settingsSection, noDirectEntry, noDirect);
    }
}
