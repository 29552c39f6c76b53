/*
 * Runs X servers and the program under test as child processes and inspects the outcome through
 * Xlib. Both kinds of child fork and then go through execBounded, so a stored pid_ is that of
 * `timeout`, and its exit status stands for the command's. A server's constructor blocks until the
 * server has reported its number over a pipe, so display() is usable as soon as ok() holds. The
 * free functions at the end work on such a connection: they find or create windows, read pixels
 * back and lay out monitors.
 */
#include "x11_host/tests/x11_session.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Exec in a child that ends with the test; `timeout` bounds it even if the test hangs.
[[noreturn]] void execBounded(const std::vector<std::string>& command, const char* seconds) {
    // SIGTERM, which timeout passes on to what it runs; a SIGKILL would orphan that.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // With "-k 2", `timeout` sends SIGKILL if the command is still there two seconds after its
    // first signal.
    std::vector<std::string> full{"timeout", "-k", "2", seconds};
    full.insert(full.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `full`, so it must not change between here and the
    // exec.
    for (std::string& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("timeout", argv.data());
    // Reached only when the exec fails. _exit skips the exit handlers and buffered output that the
    // child inherited from the test.
    _exit(127);
}

}  // namespace

XServer::XServer(std::vector<std::string> command, const std::string& hostDisplay) {
    int ready[2];
    if (pipe(ready) != 0) return;
    // The child inherits descriptors under the same numbers, so the word can be filled in before
    // the fork: a pipe of 5 and 6 turns "{fd}" into "6".
    for (std::string& word : command) {
        if (word == "{fd}") word = std::to_string(ready[1]);
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        if (!hostDisplay.empty()) setenv("DISPLAY", hostDisplay.c_str(), 1);
        execBounded(command, "300");
    }
    // With the parent's write end left open, a server that dies early would never show as end of
    // file, and the loop below would run to its deadline.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    char c = 0;
    // The 100 ms poll lets the deadline be checked while the server is silent. A server that
    // writes "99" and a newline gives number "99"; a hangup ends the loop through the failed read.
    while (std::chrono::steady_clock::now() < deadline && poll(&wait, 1, 100) >= 0) {
        if (!(wait.revents & (POLLIN | POLLHUP))) continue;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    // pid_ stays set on this path and when the connection fails, so the destructor still ends the
    // server.
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
}

Xvfb::Xvfb(const std::string& screen)
    : XServer({"Xvfb", "-displayfd", "{fd}", "-screen", "0", screen, "-nolisten", "tcp"}, "") {}

namespace {

std::vector<std::string> xephyrCommand(const std::vector<std::string>& screens) {
    std::vector<std::string> command{"Xephyr", "-displayfd", "{fd}", "+xinerama", "-ac", "-nolisten", "tcp"};
    for (const std::string& screen : screens) command.insert(command.end(), {"-screen", screen});
    return command;
}

}  // namespace

Xephyr::Xephyr(const XServer& host, const std::vector<std::string>& screens)
    : XServer(xephyrCommand(screens), host.name()) {}

XServer::~XServer() {
    kill();
}

void XServer::kill() {
    // The test's connection goes first: Xlib would end the test on a server that vanished under it.
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // The destructor calls this again after an explicit kill(); the cleared members make that
        // second call do nothing.
        pid_ = -1;
    }
}

Program::Program(const std::vector<std::string>& args, const std::string& displayName,
                 const std::vector<std::string>& env, bool closedStandardError) {
    char pattern[] = "/tmp/zephyrine-test-XXXXXX";
    const int out = mkstemp(pattern);
    // mkstemp has replaced the X's in place, so the array now holds the real file name.
    outputFile_ = pattern;
    pid_ = fork();
    if (pid_ == 0) {
        // Both descriptors share one file offset, so the two streams append in the order written
        // instead of overwriting each other.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (closedStandardError) close(STDERR_FILENO);
        setenv("DISPLAY", displayName.c_str(), 1);
        // putenv keeps the pointer rather than a copy; the strings last until the exec, which is
        // all the child needs.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<std::string> command{ZEPHYRINE_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        execBounded(command, "60");
    }
    close(out);
}

Program::~Program() {
    // running() also collects a program that has already ended, so no signal goes to a pid that
    // was given up.
    if (running()) {
        // To the program itself: timeout follows a signal with SIGCONT, which can cancel the stop a
        // sanitizer build's leak check needs as the program exits, leaving it spinning until killed.
        const pid_t program = programPid();
        ::kill(program > 0 ? program : pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    unlink(outputFile_.c_str());
}

std::optional<int> Program::waitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A child can be waited for only once, so the stored status answers all later calls.
    while (!status_) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            // A death by signal is reported as a shell does: SIGTERM, 15, gives 143.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        // Checked after waitpid, so a limit of 0 still looks once; running() relies on that.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(5ms);
    }
    return status_;
}

bool Program::running() {
    return pid_ > 0 && !waitFor(0ms);
}

pid_t Program::programPid() const {
    std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    pid_t program = -1;
    // Extraction fails on an empty or absent list, as when `timeout` has not forked yet or has
    // ended.
    return children >> program ? program : -1;
}

std::string Program::output() const {
    std::ifstream file(outputFile_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Window findWindowNamed(Display* display, const char* name) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        // Lists direct children of the root only, so a window that a window manager has reparented
        // is not found.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* title = nullptr;
                // Named is not ready yet: the program sets its other properties after the name and
                // maps the window last.
                XWindowAttributes attributes{};
                if (XFetchName(display, children[i], &title) && title) {
                    if (std::strcmp(title, name) == 0 &&
                        XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state != IsUnmapped) {
                        found = children[i];
                    }
                    XFree(title);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

Window createTestWindow(Display* display, int width, int height) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    // Once this returns the server has created the window, so its id can be handed to a program on
    // another connection.
    XSync(display, False);
    return window;
}

Window createTestWindow(Display* display, const XVisualInfo& visual, int width, int height) {
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    // The colormap and border pixel must be given: their defaults come from the parent and raise
    // BadMatch when the visual or depth differs. The zeroed attributes supply pixel 0 for border
    // and background.
    const Window window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, visual.depth, InputOutput,
                                        visual.visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

std::vector<std::uint32_t> windowPixels(Display* display, Window window, int& width, int& height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    width = attributes.width;
    height = attributes.height;
    // The window must be viewable and lie within the screen, or the request fails with BadMatch. A
    // null image gives an empty result, with width and height already set.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    const Visual* visual = attributes.visual;
    // Mask 0xF800 has shift 11 and 5 bits, so a full channel of 31 becomes 31 << 3 = 248; a full
    // 10-bit channel becomes 1023 >> 2 = 255. An empty mask returns early because counting its
    // trailing zeros is undefined.
    const auto eightBits = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0ul;
        const int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
        const unsigned long value = (pixel & mask) >> shift;
        return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
    };
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back(static_cast<std::uint32_t>(eightBits(p, visual->red_mask) << 16 |
                                                        eightBits(p, visual->green_mask) << 8 |
                                                        eightBits(p, visual->blue_mask)));
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool setRandRMonitors(Display* display, const std::vector<MonitorBox>& monitors) {
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources || resources->noutput < 1) {
        if (resources) XRRFreeScreenResources(resources);
        return false;
    }
    RROutput output = resources->outputs[0];
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorBox& box = monitors[i];
        XRRMonitorInfo info{};
        // The name identifies a monitor to the server, so a later call with the same index
        // replaces the earlier one.
        info.name = XInternAtom(display, ("monitor" + std::to_string(i)).c_str(), False);
        info.primary = i == 0;
        info.x = box.x;
        info.y = box.y;
        info.width = box.width;
        info.height = box.height;
        // An output claimed here no longer gets a monitor made by the server itself, which would
        // add to the count checked below. The others need no output.
        info.noutput = i == 0 ? 1 : 0;
        info.outputs = i == 0 ? &output : nullptr;
        XRRSetMonitor(display, root, &info);
    }
    XSync(display, False);
    XRRFreeScreenResources(resources);
    int count = 0;
    XRRMonitorInfo* found = XRRGetMonitors(display, root, True, &count);
    if (found) XRRFreeMonitors(found);
    return count == static_cast<int>(monitors.size());
}
