#pragma once
// The native Wayland program: one fullscreen surface on every output, each showing the meadow by the
// scaling rule of the Linux hosts, painted here at the output's own pixel size (buffer scale
// included) and written, damaged and committed only where the picture changed. One object holds all
// its state; one thread composes at the render loop's pace and sleeps on the connection in between.
// It ends on input of any kind, on SIGTERM, SIGINT or SIGHUP, and when the compositor closes a surface.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/frame_step.h"
#include "pictures/builtin_pictures.h"
#include "scene/saver_run.h"
#include "wayland_host/wayland_options.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct xdg_wm_base;

class WaylandHost {
public:
    explicit WaylandHost(const WaylandOptions& options);
    ~WaylandHost();
    WaylandHost(const WaylandHost&) = delete;
    WaylandHost& operator=(const WaylandHost&) = delete;

    // Connects, binds what the compositor offers and starts the run; on failure `error` says why.
    bool init(std::string& error);
    // Runs until input, a signal or a closed surface ends it; the exit status.
    int run();
    void free();

    struct Output;
    struct Seat;

    // What the listeners report.
    void addGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void removeGlobal(std::uint32_t name);
    void outputReady(Output& output);
    void end(const char* why);
    void pointerAt(double x, double y, bool entered);

    const WaylandOptions& options() const { return options_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* shell() const { return shell_; }
    std::uint32_t compositorVersion() const { return compositorVersion_; }
    // The newest frame, whole: what every output's buffers are painted from.
    const std::uint32_t* picture() const { return picture_.data(); }
    // With -fps: the rate shown over the picture (empty before the first second).
    const std::string& rateText() const { return rateText_; }

private:
    void composeIfDue();
    void drawOutputs();
    bool framesDue() const;
    // Sleeps on the connection and the signals until the next frame is due; false when it broke.
    bool wait();
    void reportFrameRate();

    WaylandOptions options_;
    SaverRun run_{builtinPictures()};
    std::optional<FrameStep> step_;
    std::vector<std::uint32_t> picture_;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    std::uint32_t compositorVersion_ = 0;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::unique_ptr<Seat>> seats_;
    int signals_ = -1;  // a signalfd for the signals that end the program

    bool running_ = false;
    const char* endedBy_ = nullptr;
    std::optional<std::pair<double, double>> pointerStart_;
    std::chrono::steady_clock::time_point rateStart_;
    double rateCpuStart_ = 0;
    int rateComposed_ = 0;
    int commits_ = 0;
    std::string rateText_;
};

// The whole program: parses `args` (without the program name) and runs.
int waylandMain(const std::vector<std::string>& args);
