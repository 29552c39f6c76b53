#pragma once
// The command line of zephyrine-render, parsed without side effects so it can be tested alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

struct RenderOptions {
    std::optional<std::uint32_t> seed;  // none: seed from the time, as the saver does
    int frames = 600;
    int maxInsects = 20;
    std::string out;  // the last frame, PNG when the name ends in .png, else BMP
    int every = 0;    // with outDir: write frames every, 2 * every, ...
    std::string outDir;
    std::string pictures;        // a folder of 129.bmp, 163.bmp, ... instead of the built-in art
    std::string exportPictures;  // write the built-in art there and do nothing else
};

// `args` excludes the program name. On a usage error `error` says what is wrong.
ParseResult parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                               std::string& error);

extern const char* const renderUsage;
