#include "saver/saver_app.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "saver/config_dialog.h"
#include "saver/screen_layout.h"
#include "saver/trace.h"

bool matchOption(const char* argument, const char* option) {
    if (*argument == '-' || *argument == '/') ++argument;
    return lstrcmpiA(argument, option) == 0;
}

SaverApp::SaverApp() = default;

SaverApp::~SaverApp() {
    stopRenderThread();
}

namespace {

// The desktop and the shell's windows behind the icons cover the whole screen and take no input:
// a preview drawn there would look like a full-screen run that nothing can end.
bool isDesktop(HWND window) {
    if (window == GetDesktopWindow() || window == GetShellWindow()) return true;
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Progman") == 0 || lstrcmpiA(name, "WorkerW") == 0 ||
           lstrcmpA(name, "#32769") == 0;
}

// A window whose top-level ancestor is not on the desktop is message-only and can show nothing.
bool isOnDesktop(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    return root && GetAncestor(root, GA_PARENT) == GetDesktopWindow();
}

bool ofThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

}  // namespace

HWND previewParent(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return nullptr;
    const std::string& text = arguments[1];
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value == 0) return nullptr;
    HWND parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
    if (!IsWindow(parent) || isDesktop(parent) || !isOnDesktop(parent) || ofThisProcess(parent)) {
        return nullptr;
    }
    return parent;
}

namespace {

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

    const char* first = arguments.empty() ? "" : arguments[0].c_str();
    if (matchOption(first, "p")) return runPreview();
    if (matchOption(first, "s")) return runFullScreen();
    trace("mode configure nodirect=%d", noDirect);
    configure();
    return false;
}

bool SaverApp::runPreview() {
    HWND parent = previewParent(arguments);
    if (!parent) {
        trace("mode preview: no parent window, ending");
        return false;
    }
    const RunSettings settings{std::nullopt, 10, {}};
    trace("mode preview maxInsects=%d", settings.maxInsects);
    if (!startRun(run, settings)) return false;
    RECT client{};
    GetClientRect(parent, &client);
    windowClassName = PreviewWindow::registerWindowClass();
    auto* window = new PreviewWindow(*this);
    // A window whose creation failed has already deleted itself.
    if (!window->create(windowClassName, 0, WS_CHILD | WS_VISIBLE, client, parent)) {
        trace("window preview: creation failed, ending");
        return false;
    }
    trace("window preview %ldx%ld", client.right - client.left, client.bottom - client.top);
    presenter.prepare(nullptr, {});
    mainWindow = window;
    startRenderThread();
    return true;
}

// With several monitors an exclusive 640x480 mode on one display would move or blank the
// others, so every monitor gets the frame through GDI instead.
bool SaverApp::runFullScreen() {
    ScreenLayout screens = currentScreenLayout();
    const bool wantDirectDraw = noDirect == 0 && screens.monitors.size() == 1;
    const RunSettings settings{std::nullopt, noDirect == 0 ? 20 : 10, {}};
    trace("mode full screen nodirect=%d maxInsects=%d", noDirect, settings.maxInsects);
    if (screens.monitors.size() > 1) {
        trace("monitors %u: gdi on each", static_cast<unsigned>(screens.monitors.size()));
    }
    if (!startRun(run, settings)) return false;
    windowClassName = PreviewWindow::registerWindowClass();
    saverWindow = new SaverWindow(*this, wantDirectDraw ? &directDraw : nullptr);
    // A window whose creation failed has already deleted itself: forget it and end quietly.
    if (!saverWindow->create(windowClassName, screens.virtualScreen)) {
        saverWindow = nullptr;
        trace("window saver: creation failed, ending");
        return false;
    }
    const RECT& all = screens.virtualScreen;
    trace("window saver %ld,%ld %ldx%ld output=%s", all.left, all.top, all.right - all.left,
          all.bottom - all.top, directDraw.active() ? "directdraw" : "gdi");
    presenter.prepare(&directDraw, std::move(screens.monitors));
    mainWindow = saverWindow;
    startRenderThread();
    return true;
}

void SaverApp::renderThreadMain(void* argument) {
    SaverApp& app = *static_cast<SaverApp*>(argument);
    app.presenter.setWindow(winfw::Thread::mainWindow());
    app.run.loop()->run();
}

void SaverApp::startRenderThread() {
    run.makeLoop(presenter);
    renderThread = winfw::Thread::begin(renderThreadMain, this);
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
    trace("render thread stopped after %lld presents", presenter.presents());
}

int SaverApp::ExitInstance() {
    int code = App::ExitInstance();
    trace("exit %d", code);
    traceClose();
    return code;
}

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
