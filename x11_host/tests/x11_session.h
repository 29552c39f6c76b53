#pragma once
// What the X11 tests drive: a private Xvfb display and the program run on it, both under
// `timeout` and ended with the test, so nothing outlives a failing or killed test.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// An X server of the test's own, found through -displayfd. `command` names its display descriptor
// "{fd}"; a nested server runs on `hostDisplay`.
class XServer {
public:
    XServer(std::vector<std::string> command, const std::string& hostDisplay);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }  // ":N"
    void kill();

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

class Xvfb : public XServer {
public:
    explicit Xvfb(const std::string& screen = "1024x768x24");
};

// A nested server with Xinerama: one head for each of `screens` ("WxH+X+Y"), as a desk of several
// monitors has them.
class Xephyr : public XServer {
public:
    Xephyr(const XServer& host, const std::vector<std::string>& screens);
};

class Program {
public:
    // Runs the program with `args` on display `displayName`; extra `env` entries are NAME=value.
    // With `closedStandardError` it starts with descriptor 2 closed, as `2>&-` leaves it.
    Program(const std::vector<std::string>& args, const std::string& displayName,
            const std::vector<std::string>& env = {}, bool closedStandardError = false);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit status once it has ended within `limit`, else none (it keeps running).
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    bool running();
    std::string output() const;         // stdout and stderr so far
    pid_t pid() const { return pid_; }  // of its `timeout`
    // The program's own process id (the child of its `timeout`), or -1.
    pid_t programPid() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputFile_;
};

// The program's own window: the mapped top-level window titled "Zephyrine", waited for up to 5 s.
Window findWindowNamed(Display* display, const char* name);

// A mapped plain window of the test's own, as a daemon would give the program.
Window createTestWindow(Display* display, int width, int height);
// The same of the visual `visual` (which may differ from the root's in class and depth), with a
// colormap of its own and a black background.
Window createTestWindow(Display* display, const XVisualInfo& visual, int width, int height);

// The window's pixels as 0xRRGGBB, top row first. A channel of fewer than 8 bits gives its top
// bits with zeros below, one of more its top 8 bits.
std::vector<std::uint32_t> windowPixels(Display* display, Window window, int& width, int& height);

struct MonitorBox {
    int x, y, width, height;
};

// Gives the screen these RandR monitors (root pixels), the first on its first output; true when
// the server then reports exactly that many.
bool setRandRMonitors(Display* display, const std::vector<MonitorBox>& monitors);
