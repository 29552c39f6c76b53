#pragma once
// The command line of the Wayland program, parsed without side effects so it can be tested alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "host/picture_placement.h"

struct WaylandOptions {
    std::optional<std::uint32_t> seed;  // none: seed from the time
    int maxInsects = 20;
    int frames = 0;        // 0: compose for ever; else stop there and keep the last
    std::string pictures;  // a folder of 129.bmp, 163.bmp, ... instead of the built-in art
    Scaling scaling = Scaling::cover;
    bool fps = false;     // the frame rate and CPU share in each output's top-left corner
    bool fpsLog = false;  // the same on standard error
};

// `args` excludes the program name. On a usage error `error` says what is wrong.
ParseResult parseWaylandOptions(const std::vector<std::string>& args, WaylandOptions& options,
                                std::string& error);

extern const char* const waylandUsage;
