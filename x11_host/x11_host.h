#pragma once
// The native X11 program: one object holds all its state. init builds it, draw shows what changed,
// reshape follows the window's size, event takes one X event, free releases everything. One thread
// does it all: it sleeps until the next frame is due (or, when none is, until the server speaks),
// composes, sends what changed and reads what the server said, waking once a frame.
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/frame_step.h"
#include "pictures/builtin_pictures.h"
#include "scene/saver_run.h"
#include "x11_host/host_options.h"
#include "x11_host/window_output.h"

class X11Host {
public:
    explicit X11Host(const HostOptions& options) : options_(options) {}
    ~X11Host() { free(); }
    X11Host(const X11Host&) = delete;
    X11Host& operator=(const X11Host&) = delete;

    // Builds everything; on failure `error` says why.
    bool init(std::string& error);
    // Runs until the window is closed or destroyed; the exit status.
    int run();

    void draw();
    void reshape(int width, int height);
    void event(const XEvent& event);
    void free();

private:
    bool openWindow(std::string& error);
    bool adoptWindow(Window window, std::string& error);
    bool makeOutput(std::string& error);
    bool startScene(std::string& error);
    bool framesDue() const;
    void composeIfDue();
    void waitForWork();
    void reportFrameRate();
    std::vector<PictureSpot> pictureSpots() const;
    PixelRect rateCorner() const;
    int rateScale() const;
    void placeRate();
    void drawRate();
    // The part of the window on its screen, in window pixels; none when the window has gone.
    std::optional<PixelRect> visibleArea() const;
    void followVisibility();

    HostOptions options_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Colormap colormap_ = 0;  // the own window's
    bool ownWindow_ = false;
    bool windowGone_ = false;
    // A window that cannot be seen gets no frames. The root and a virtual root are always drawn.
    bool alwaysDrawn_ = false;
    bool onRoot_ = false;  // the root itself, not a virtual root: a picture on each monitor
    bool mapped_ = true;
    bool obscured_ = false;
    bool paused_ = false;
    Atom protocols_ = 0;
    Atom deleteWindow_ = 0;
    OutputTarget target_{};
    std::unique_ptr<WindowOutput> output_;
    std::string scalerChosen_;  // why this output draws, for the log

    SaverRun run_{builtinPictures()};
    std::optional<FrameStep> step_;

    bool running_ = false;
    bool redraw_ = false;
    bool waitingForServer_ = false;  // to read what was shown before another frame can be
    std::chrono::steady_clock::time_point sentAt_;
    bool shownAny_ = false;
    int shownFrames_ = 0;
    std::chrono::steady_clock::time_point rateStart_;
    double rateCpuStart_ = 0;
    int rateComposed_ = 0;
    std::string rateText_;  // drawn in the window's top-left corner with -fps
    bool rateDirty_ = false;
    PixelRect rateBox_;
    GC rateGc_ = nullptr;
};

// The whole program: parses `args` (without the program name) and runs.
int hostMain(const std::vector<std::string>& args);
