#pragma once
// The command line of the X11 program, parsed without side effects so it can be tested alone.
// Options take one or two leading dashes, as screen-saver daemons and people both write them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "host/picture_placement.h"

enum class Target { ownWindow, root, windowId };

// Who scales the frames to the window. Automatic: the server's XRender where the server offers
// DRI3, which servers drawing on a graphics processor do, else this program's own scaler, since a
// server's XRender that runs on its own processor costs it more than the scaled pixels do.
enum class Scaler { automatic, xrender, own };

struct HostOptions {
    Target target = Target::ownWindow;
    std::uint32_t windowId = 0;         // with Target::windowId
    std::optional<std::uint32_t> seed;  // none: a fresh seed, printed
    int maxInsects = 20;
    int frames = 0;        // 0: compose for ever; else stop there and keep the last
    std::string pictures;  // a folder of 129.bmp, 163.bmp, ... instead of the built-in art
    bool fps = false;      // the rate drawn in the window
    bool fpsLog = false;   // the rate written to standard error every second
    Scaler scaler = Scaler::automatic;
    bool useShm = true;
    Scaling scaling = Scaling::cover;
};

// `args` excludes the program name. On a usage error `error` says what is wrong. A window id
// wins over -root wherever each stands: settings tools append -window-id to a saved -root line.
ParseResult parseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error);

// What the rule makes of `asked` on a server that does or does not offer DRI3: whether XRender
// scales, and why, in words for the log.
struct ScalerChoice {
    bool xrender;
    const char* why;
};
ScalerChoice chooseScaler(Scaler asked, bool serverHasDri3);

// A window id as X11 programs write it: decimal or 0x hex, 1..0xFFFFFFFF.
std::optional<std::uint32_t> parseWindowId(const std::string& text);

extern const char* const hostUsage;
