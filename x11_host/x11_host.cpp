#include "x11_host/x11_host.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cli/start_up.h"
#include "host/deadline.h"
#include "host/rate_text.h"
#include "render/image.h"
#include "x11_host/window_icon.h"
#include "x11_host/x11_errors.h"
#include "x11_host/x11_image.h"

namespace {

const char* const programName = "zephyrine";
const char* const windowTitle = "Zephyrine";

// A server that has not said within this time that it read a frame is asked with a round trip.
constexpr std::chrono::milliseconds serverPatience{100};

// Xlib ends the process when this returns, so it ends it itself, with a message.
int onConnectionLost(Display*) {
    std::fprintf(stderr, "%s: lost the connection to the X display\n", programName);
    std::exit(exitFailure);
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string hex(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The display DISPLAY names, or null with `error` saying why. Xlib refuses a screen number past the
// last but takes a negative one as the default screen, so both are checked here.
Display* openDisplay(std::string& error) {
    const char* variable = std::getenv("DISPLAY");
    const std::string name = variable ? variable : "";
    error = "cannot open the X display '" + name + "'";
    const std::size_t colon = name.rfind(':');
    const std::size_t dot = colon == std::string::npos ? std::string::npos : name.find('.', colon);
    const std::string screen = dot == std::string::npos ? "" : name.substr(dot + 1);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        // Whether the server is there and only the screen is not.
        if (screen.empty()) return nullptr;
        Display* server = XOpenDisplay(name.substr(0, dot).c_str());
        if (!server) return nullptr;
        XCloseDisplay(server);
        error += ": no screen " + screen;
        return nullptr;
    }
    if (DefaultScreen(display) < 0 || DefaultScreen(display) >= ScreenCount(display)) {
        error += ": no screen " + std::to_string(DefaultScreen(display));
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

const char* visualClassName(int visualClass) {
    switch (visualClass) {
        case StaticGray:
            return "StaticGray";
        case GrayScale:
            return "GrayScale";
        case StaticColor:
            return "StaticColor";
        case PseudoColor:
            return "PseudoColor";
        case TrueColor:
            return "TrueColor";
        case DirectColor:
            return "DirectColor";
        default:
            return "of an unknown class";
    }
}

int colourBits(const XVisualInfo& info) {
    return std::popcount(info.red_mask | info.green_mask | info.blue_mask);
}

// The visual for the program's own window: the screen's default when it is TrueColor, since that
// needs no colormap of its own and no compositing, else the TrueColor visual with the most colour
// bits (the shallowest of those: no alpha). None when the screen has no TrueColor visual.
std::optional<XVisualInfo> ownWindowVisual(Display* display, int screen) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
    std::optional<XVisualInfo> best;
    const VisualID defaultId = XVisualIDFromVisual(DefaultVisual(display, screen));
    for (int i = 0; i < count; ++i) {
        const XVisualInfo& info = found[i];
        if (info.visualid == defaultId) {
            best = info;
            break;
        }
        if (!best || colourBits(info) > colourBits(*best) ||
            (colourBits(info) == colourBits(*best) && info.depth < best->depth)) {
            best = info;
        }
    }
    if (found) XFree(found);
    return best;
}

// The monitors the root spans, in root pixels: Xinerama's heads where it is active (also what
// RandR gives on servers that have both), else RandR's monitors; none when neither says.
std::vector<PixelRect> rootMonitors(Display* display, Window root) {
    std::vector<PixelRect> monitors;
    int eventBase = 0, errorBase = 0;
    if (XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display)) {
        int count = 0;
        XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
        for (int i = 0; i < count; ++i) {
            monitors.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
        }
        if (heads) XFree(heads);
        if (!monitors.empty()) return monitors;
    }
    int major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* found = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; i < count; ++i) {
            monitors.push_back({found[i].x, found[i].y, found[i].width, found[i].height});
        }
        if (found) XRRFreeMonitors(found);
    }
    return monitors;
}

}  // namespace

bool X11Host::init(std::string& error) {
    // The pictures first: a bad one is reported without a display.
    const std::uint32_t seed = options_.seed ? *options_.seed : freshSeed();
    if (!run_.start({seed, options_.maxInsects, options_.pictures}, error)) return false;
    if (!options_.seed) std::fprintf(stderr, "%s: seed %u\n", programName, static_cast<unsigned>(seed));
    display_ = openDisplay(error);
    if (!display_) return false;
    installErrorHandlers(onConnectionLost);

    bool windowReady = false;
    if (options_.target == Target::ownWindow) {
        windowReady = openWindow(error);
    } else if (options_.target == Target::windowId) {
        windowReady = adoptWindow(options_.windowId, error);
    } else if (const char* virtualRoot = std::getenv("XSCREENSAVER_WINDOW"); virtualRoot && *virtualRoot) {
        alwaysDrawn_ = true;
        const auto id = parseWindowId(virtualRoot);
        if (!id) error = std::string("XSCREENSAVER_WINDOW is not a window id: '") + virtualRoot + "'";
        windowReady = id && adoptWindow(*id, error);
    } else {
        alwaysDrawn_ = true;
        onRoot_ = true;
        windowReady = adoptWindow(DefaultRootWindow(display_), error);
    }
    if (!windowReady) return false;
    // Only a TrueColor visual shows a pixel value as its colour; any other needs a colormap set up
    // for it, and a DirectColor one would show the frame through a colormap that may be all black.
    if (target_.visual->c_class != TrueColor) {
        error = "cannot draw into window " + hex(window_) + ": its visual is " +
                visualClassName(target_.visual->c_class) + ", and only TrueColor visuals can be drawn";
        return false;
    }
    target_.visible = visibleArea().value_or(PixelRect{0, 0, target_.width, target_.height});
    target_.spots = pictureSpots();

    if (!makeOutput(error)) return false;
    if (!startScene(error)) return false;
    if (options_.fps) rateGc_ = XCreateGC(display_, window_, 0, nullptr);
    rateCpuStart_ = cpuSeconds();
    followVisibility();
    return true;
}

// The output the rule chooses, else the other one, unless -no-xrender rules XRender out.
bool X11Host::makeOutput(std::string& error) {
    int opcode = 0, eventBase = 0, errorBase = 0;
    const bool dri3 = XQueryExtension(display_, "DRI3", &opcode, &eventBase, &errorBase) != 0;
    const ScalerChoice choice = chooseScaler(options_.scaler, dri3);
    const auto make = [this](bool xrender, std::string& why) {
        return xrender ? makeXRenderOutput(target_, why) : makeSoftwareOutput(target_, why);
    };
    scalerChosen_ = choice.why;
    std::string why;
    output_ = make(choice.xrender, why);
    if (output_) return true;
    if (options_.scaler == Scaler::own) {
        error = why;
        return false;
    }
    scalerChosen_ += ", but " + why;
    std::string otherWhy;
    output_ = make(!choice.xrender, otherWhy);
    if (!output_) error = why + ", and " + otherWhy;
    return output_ != nullptr;
}

bool X11Host::openWindow(std::string& error) {
    const int screen = DefaultScreen(display_);
    const auto visual = ownWindowVisual(display_, screen);
    if (!visual) {
        error = std::string("screen ") + std::to_string(screen) + " has no TrueColor visual to draw with";
        return false;
    }
    const auto layout = layoutForMasks(static_cast<std::uint32_t>(visual->red_mask),
                                       static_cast<std::uint32_t>(visual->green_mask),
                                       static_cast<std::uint32_t>(visual->blue_mask), visual->depth);
    const Window root = RootWindow(display_, screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = layout ? layout->pixel(0, 0, 0) : 0;
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask | VisibilityChangeMask;
    // A visual other than the root's needs a colormap of its own, even a TrueColor one.
    colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
    attributes.colormap = colormap_;
    window_ =
        XCreateWindow(display_, root, 0, 0, frameWidth, frameHeight, 0, visual->depth, InputOutput,
                      visual->visual, CWBackPixel | CWBorderPixel | CWEventMask | CWColormap, &attributes);
    if (!window_) {
        error = "cannot create a window";
        return false;
    }
    ownWindow_ = true;
    mapped_ = false;  // until the MapNotify
    XStoreName(display_, window_, windowTitle);
    // Window managers place and size a window by these, and find its process by the host and pid.
    XSizeHints* sizeHints = XAllocSizeHints();
    if (sizeHints) {
        sizeHints->flags = PSize | PMinSize;
        sizeHints->width = frameWidth;
        sizeHints->height = frameHeight;
        sizeHints->min_width = 1;
        sizeHints->min_height = 1;
        XSetWMNormalHints(display_, window_, sizeHints);
        XFree(sizeHints);
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* hostList[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(display_, window_, &machine);
            XFree(machine.value);
        }
    }
    std::vector<long> icon(std::begin(windowIcon), std::end(windowIcon));  // format 32 means longs
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
    const long pid = getpid();
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(windowTitle),
                    static_cast<int>(std::strlen(windowTitle)));
    XClassHint classHint{const_cast<char*>("zephyrine"), const_cast<char*>("Zephyrine")};
    XSetClassHint(display_, window_, &classHint);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XMapWindow(display_, window_);
    target_ =
        OutputTarget{display_,        screen, window_, visual->visual, visual->depth, frameWidth, frameHeight,
                     options_.useShm, {},     {}};
    return true;
}

// A window someone else owns: only its size and its end are watched, and input is left alone.
bool X11Host::adoptWindow(Window window, std::string& error) {
    XWindowAttributes attributes{};
    ErrorTrap trap(display_);
    // Selecting first closes the gap in which the window could vanish unseen.
    XSelectInput(display_, window,
                 StructureNotifyMask | ExposureMask | (alwaysDrawn_ ? 0 : VisibilityChangeMask));
    const Status found = XGetWindowAttributes(display_, window, &attributes);
    if (trap.finish() != 0 || !found) {
        error = "window " + hex(window) + " does not exist";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        error = "window " + hex(window) + " is input-only and cannot be drawn into";
        return false;
    }
    window_ = window;
    // Unviewable (mapped under an unmapped parent) counts as mapped: no event says when it ends.
    mapped_ = attributes.map_state != IsUnmapped;
    target_ = OutputTarget{display_,
                           XScreenNumberOfScreen(attributes.screen),
                           window_,
                           attributes.visual,
                           attributes.depth,
                           attributes.width,
                           attributes.height,
                           options_.useShm,
                           {},
                           {}};
    return true;
}

bool X11Host::startScene(std::string&) {
    step_.emplace(run_.scene(), output_->layout(), options_.frames);
    if (options_.fpsLog) {
        std::fprintf(stderr, "%s: seed %u, drawing with %s (%s)\n", programName,
                     static_cast<unsigned>(run_.seed()), output_->name(), scalerChosen_.c_str());
    }
    rateStart_ = std::chrono::steady_clock::now();
    return true;
}

int X11Host::run() {
    running_ = true;
    step_->restartPause(std::chrono::steady_clock::now());
    while (running_) {
        while (running_ && XEventsQueued(display_, QueuedAlready) > 0) {
            XEvent next;
            XNextEvent(display_, &next);
            event(next);
        }
        if (!running_) break;
        composeIfDue();
        draw();
        XFlush(display_);
        if (options_.fps || options_.fpsLog) reportFrameRate();
        // A resize or exposure is drawn at once, even when no further frame is coming.
        if (!redraw_ || waitingForServer_) waitForWork();
    }
    return exitOk;
}

bool X11Host::framesDue() const {
    return !paused_ && step_->more();
}

void X11Host::composeIfDue() {
    if (framesDue() && std::chrono::steady_clock::now() >= step_->due()) step_->compose();
}

// While frames are due the connection is not watched but read as each frame is due: the server's
// notice that it has read the frame before, and any input, then cost no wake of their own, and
// input waits at most one pause. It is watched when no frame is due, or when what changed waits
// for the server to read the frame before: then its notice is what the host waits for.
void X11Host::waitForWork() {
    using std::chrono::steady_clock;
    const bool holding = waitingForServer_ && (step_->pending() || redraw_ || rateDirty_);
    const bool watchConnection = holding || !framesDue();
    // Handling an event may have waited for a reply and left further events read but not queued.
    if (watchConnection && XEventsQueued(display_, QueuedAfterReading) > 0) return;
    std::optional<SteadyTime> until;
    if (framesDue()) until = step_->due();
    if (holding) keepSooner(until, sentAt_ + serverPatience);
    if (options_.fps || options_.fpsLog) keepSooner(until, rateStart_ + std::chrono::seconds(1));
    timespec timeout{};
    if (until) timeout = timeLeft(*until, steady_clock::now());
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    const int ready = ppoll(&connection, watchConnection ? 1 : 0, until ? &timeout : nullptr, nullptr);
    if (!watchConnection || connection.revents != 0) XEventsQueued(display_, QueuedAfterReading);
    if (holding && ready == 0 && steady_clock::now() >= sentAt_ + serverPatience && output_->reading()) {
        XSync(display_, False);
    }
}

void X11Host::reportFrameRate() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - rateStart_;
    if (elapsed.count() < 1.0) return;
    const double cpu = cpuSeconds();
    const double fps = shownFrames_ / elapsed.count();
    const double share = 100 * (cpu - rateCpuStart_) / elapsed.count();
    const int composed = step_->composedFrames();
    // The log line also counts composed frames: a window that cannot be seen gets none.
    if (options_.fpsLog) {
        std::fprintf(stderr, "%s: %.1f frames per second (%d composed), %.1f%% of a core\n", programName, fps,
                     composed - rateComposed_, share);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.1f FPS %.1f%% CPU", fps, share);
    rateText_ = text;
    rateDirty_ = true;
    shownFrames_ = 0;
    rateComposed_ = composed;
    rateStart_ = now;
    rateCpuStart_ = cpu;
}

// The rate stands in the top-left corner of what the first monitor shows of the picture, scaled
// with that.
PixelRect X11Host::rateCorner() const {
    return target_.spots.empty() ? PixelRect{} : target_.spots.front().shown;
}

int X11Host::rateScale() const {
    const PixelRect corner = rateCorner();
    return textScale(corner.width, corner.height);
}

// Over the picture, in the top-left corner; the outputs leave its box alone, so it never flickers.
void X11Host::placeRate() {
    if (!rateGc_ || rateText_.empty()) return;
    const PixelRect box = textBox(rateText_, rateScale(), rateCorner().x, rateCorner().y);
    if (box == rateBox_) return;
    rateBox_ = box;
    output_->reserve(box);
    redraw_ = true;  // what the old box covered is the picture's again
}

void X11Host::drawRate() {
    rateDirty_ = false;
    if (!rateGc_ || rateText_.empty()) return;
    const int scale = rateScale();
    const PixelRect& box = rateBox_;
    const auto layout = layoutForMasks(static_cast<std::uint32_t>(target_.visual->red_mask),
                                       static_cast<std::uint32_t>(target_.visual->green_mask),
                                       static_cast<std::uint32_t>(target_.visual->blue_mask), target_.depth);
    const unsigned long black = layout ? layout->pixel(0, 0, 0) : BlackPixel(display_, target_.screen);
    const unsigned long white = layout ? layout->pixel(255, 255, 255) : WhitePixel(display_, target_.screen);
    XSetForeground(display_, rateGc_, black);
    XFillRectangle(display_, window_, rateGc_, box.x, box.y, static_cast<unsigned>(box.width),
                   static_cast<unsigned>(box.height));
    std::vector<PixelRect> lit;
    textPixels(rateText_, scale, box.x, box.y, lit);
    std::vector<XRectangle> rectangles = xRectangles(lit);
    XSetForeground(display_, rateGc_, white);
    XFillRectangles(display_, window_, rateGc_, rectangles.data(), static_cast<int>(rectangles.size()));
}

// One frame's pixels are enough: they are written only once the server has read what was sent from
// them, and what changed meanwhile waits in the frame step.
void X11Host::draw() {
    // What the server still reads stays as it is: an output may draw every frame through one image.
    waitingForServer_ = output_->reading();
    if (waitingForServer_) return;
    if (rateDirty_ || redraw_) placeRate();
    if (step_->composedFrames() > 0 && step_->pending()) {
        const std::span<const PixelRect> changed = step_->take();
        const WindowOutput::FramePixels into = output_->framePixels();
        if (into.packed) {
            step_->convertPacked(changed, into.pixels);
        } else {
            step_->convert(changed, into.pixels, frameWidth);
        }
        output_->show(changed, redraw_);
        shownAny_ = true;
        ++shownFrames_;
        sentAt_ = std::chrono::steady_clock::now();
    } else if (redraw_ && shownAny_) {
        output_->show({}, true);
        sentAt_ = std::chrono::steady_clock::now();
    } else if (!rateDirty_) {
        redraw_ = false;  // nothing shown yet: the first frame is drawn whole
        return;
    }
    if (redraw_ || rateDirty_) drawRate();
    redraw_ = false;
}

std::optional<PixelRect> X11Host::visibleArea() const {
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window_, RootWindow(display_, target_.screen), 0, 0, &x, &y,
                               &child)) {
        return std::nullopt;
    }
    Screen* screen = ScreenOfDisplay(display_, target_.screen);
    const PixelRect seen = intersect(PixelRect{x, y, target_.width, target_.height},
                                     PixelRect{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)});
    return PixelRect{seen.x - x, seen.y - y, seen.width, seen.height};
}

void X11Host::followVisibility() {
    const bool wasPaused = paused_;
    paused_ = !alwaysDrawn_ && (!mapped_ || obscured_);
    // The pause runs from the resume, as a render thread held by the pause would take it.
    if (wasPaused && !paused_) step_->restartPause(std::chrono::steady_clock::now());
}

void X11Host::reshape(int width, int height) {
    const PixelRect before = target_.visible;
    const bool resized = width != target_.width || height != target_.height;
    target_.width = width;
    target_.height = height;
    // Moving the window (or a parent) on its screen changes what can be seen without a resize.
    if (const auto visible = visibleArea()) target_.visible = *visible;
    if (!resized && target_.visible == before) return;
    target_.spots = pictureSpots();
    output_->reshape(width, height, target_.visible, target_.spots);
    redraw_ = true;
}

// On the root, one picture on each monitor; elsewhere, one in the window.
std::vector<PictureSpot> X11Host::pictureSpots() const {
    const std::vector<PixelRect> monitors =
        onRoot_ ? rootMonitors(display_, window_) : std::vector<PixelRect>{};
    return placeOnMonitors(monitors, target_.width, target_.height, options_.scaling);
}

void X11Host::event(const XEvent& event) {
    switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window == window_) reshape(event.xconfigure.width, event.xconfigure.height);
            break;
        case Expose:
            if (event.xexpose.count == 0) {
                reshape(target_.width, target_.height);
                redraw_ = true;
            }
            break;
        case MapNotify:
        case UnmapNotify:
            if (event.xany.window == window_) {
                mapped_ = event.type == MapNotify;
                obscured_ = false;  // the next VisibilityNotify tells
                followVisibility();
            }
            break;
        case VisibilityNotify:
            if (event.xvisibility.window == window_) {
                obscured_ = event.xvisibility.state == VisibilityFullyObscured;
                followVisibility();
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) {
                windowGone_ = true;
                running_ = false;
            }
            break;
        case ClientMessage:
            if (ownWindow_ && event.xclient.message_type == protocols_ &&
                static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
                running_ = false;
            }
            break;
        case KeyPress: {
            XKeyEvent key = event.xkey;
            const KeySym symbol = XLookupKeysym(&key, 0);
            if (symbol == XK_Escape || symbol == XK_q) running_ = false;
            break;
        }
        default:
            break;
    }
}

void X11Host::free() {
    if (display_) {
        output_.reset();
        if (rateGc_) XFreeGC(display_, rateGc_);
        rateGc_ = nullptr;
        if (ownWindow_ && !windowGone_) XDestroyWindow(display_, window_);
        if (colormap_) XFreeColormap(display_, colormap_);
        colormap_ = 0;
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    step_.reset();
}

int hostMain(const std::vector<std::string>& args) {
    return runHost<X11Host>(args, programName, hostUsage, parseHostOptions);
}
