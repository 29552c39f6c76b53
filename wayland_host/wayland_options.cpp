/*
 * Turns the argument words into a WaylandOptions. Each option is declared on a CommandLine with
 * its range and the field it fills, then one parse call reads the words and its result is returned
 * as it is. The help text is written by hand, so a changed range, default or name must be changed
 * there too.
 */
#include "wayland_host/wayland_options.h"

#include <limits>

const char* const waylandUsage =
    "usage: zephyrine-wayland [options]\n"
    "Winged insects over a meadow on every output of a Wayland compositor, until a key, a button,\n"
    "a touch or a clear move of the pointer.\n"
    "\n"
    "  -seed S            seed of the random generator (default: the time in seconds)\n"
    "  -max-insects M     population ceiling, 1..1000 (default 20: at most 19 insects)\n"
    "  -frames N          compose N frames, then keep showing the last one\n"
    "  -scaling MODE      cover (default: fill each output, cropping evenly), fit (black bars)\n"
    "                     or stretch\n"
    "  -pictures DIR      read the 48 pictures from DIR/129.bmp, DIR/163.bmp, ...\n"
    "  -fps               show the frame rate and CPU share in each output's corner\n"
    "  -fps-log           write them to standard error once a second\n"
    "  -help              show this text\n"
    "  -version           show the version\n"
    "\n"
    "Options may also be written with two dashes, and values after '=': --seed=7.\n"
    "It also ends on SIGTERM, SIGINT or SIGHUP, and when the compositor closes its surfaces.\n"
    "With sway: exec swayidle -w timeout 300 'zephyrine-wayland'\n"
    "Exit status: 0 done, 1 the compositor or the pictures failed, 2 bad command line.\n";

ParseResult parseWaylandOptions(const std::vector<std::string>& args, WaylandOptions& options,
                                std::string& error) {
    CommandLine line("-");
    line.flag("fps", options.fps, true);
    line.flag("fps-log", options.fpsLog, true);
    // Both bounds are 32-bit unsigned, since 4294967295 would not fit the int used for the next
    // two.
    line.number("seed", std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), options.seed);
    line.number("max-insects", 1, 1000, options.maxInsects);
    // The lower bound is 1 because 0 in the field means endless, which is had by leaving the
    // option out.
    line.number("frames", 1, 1000000000, options.frames);
    line.text("pictures", options.pictures, "a folder");
    line.value("scaling", "cover, fit or stretch", [&options](const std::string& text) {
        // An unknown name leaves the scaling as it was, and the false returned marks the value as
        // bad.
        const auto scaling = scalingNamed(text);
        if (scaling) options.scaling = *scaling;
        return scaling.has_value();
    });
    return line.parse(args, error);
}
