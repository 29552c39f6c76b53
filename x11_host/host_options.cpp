/*
 * Turns the command line into a HostOptions and decides which scaler is used. parseHostOptions
 * registers each option with a CommandLine, whose parse then fills the caller's options through
 * references and callbacks. Rules that involve two options are applied after that, when it is
 * known which ones were given. chooseScaler is a separate step because it also needs to know what
 * the X server offers.
 */
#include "x11_host/host_options.h"

#include <cctype>
#include <charconv>
#include <limits>

// The ranges and defaults in this text are written by hand: a change to a limit in
// parseHostOptions or a default in HostOptions has to be made here too.
const char* const hostUsage =
    "usage: zephyrine [options]\n"
    "Winged insects over a meadow, in a window of its own or in one a screen-saver daemon gives.\n"
    "\n"
    "  -root              draw on the root window (or the virtual root in XSCREENSAVER_WINDOW)\n"
    "  -window-id ID      draw into the existing window ID (decimal or 0x hex)\n"
    "  -seed S            seed of the random generator (default: a fresh one, printed)\n"
    "  -max-insects M     population ceiling, 1..1000 (default 20: at most 19 insects)\n"
    "  -frames N          compose N frames, then keep showing the last one\n"
    "  -pictures DIR      read the 48 pictures from DIR/129.bmp, DIR/163.bmp, ...\n"
    "  -scaling HOW       cover (the default: the whole window, the picture's shape kept, the\n"
    "                     excess cropped evenly), fit (inside it, with black bars) or stretch\n"
    "  -fps               show the frame rate and CPU share in a corner\n"
    "  -fps-log           write them to standard error once a second\n"
    "  -xrender           scale frames in the X server (the default where it offers DRI3)\n"
    "  -no-xrender        scale frames in this program (the default elsewhere)\n"
    "  -no-shm            send frames over the connection instead of shared memory\n"
    "  -help              show this text\n"
    "  -version           show the version\n"
    "\n"
    "Options may also be written with two dashes, and values after '=': --seed=7.\n"
    "A window id wins over -root, as screen-saver settings tools expect.\n"
    "\n"
    "In its own window it ends on the close button, Escape or q; with -root or -window-id it\n"
    "draws until it is killed or its window is destroyed.\n"
    "Exit status: 0 done, 1 the display, window or pictures failed, 2 bad command line.\n";

// An explicit request settles the matter whatever the server offers; only automatic looks at
// serverHasDri3. The reasons are string literals, so the returned pointer stays valid.
ScalerChoice chooseScaler(Scaler asked, bool serverHasDri3) {
    switch (asked) {
        case Scaler::xrender:
            return {true, "as -xrender asks"};
        case Scaler::own:
            return {false, "as -no-xrender asks"};
        case Scaler::automatic:
            break;
    }
    if (serverHasDri3) return {true, "the X server has DRI3: its XRender scales on the graphics processor"};
    return {false, "the X server has no DRI3: its XRender would scale on its own processor"};
}

std::optional<std::uint32_t> parseWindowId(const std::string& text) {
    // The length test leaves a bare "0x" to the decimal branch, where parsing stops at the x and
    // the text is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // from_chars would take a sign or further prefix; only bare digits are a window id.
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return std::nullopt;
    std::uint32_t id = 0;
    const char* last = digits.data() + digits.size();
    const auto [end, ec] = std::from_chars(digits.data(), last, id, hex ? 16 : 10);
    // Three refusals: a value beyond 32 bits such as 4294967296, trailing characters as in "12a",
    // and 0, which X11 uses for no window.
    if (ec != std::errc() || end != last || id == 0) return std::nullopt;
    return id;
}

ParseResult parseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
    CommandLine line("-");
    // The flag does nothing by itself; the target is set after parsing, where a window id can take
    // precedence.
    line.flag("root", [] {});
    line.flag("fps", options.fps, true);
    line.flag("fps-log", options.fpsLog, true);
    line.flag("xrender", [&options] { options.scaler = Scaler::xrender; });
    line.flag("no-xrender", [&options] { options.scaler = Scaler::own; });
    line.flag("no-shm", options.useShm, false);
    // Returning false makes the parser report a bad value with the description given here.
    // value_or only supplies a placeholder for that case, and parseWindowId never returns 0 as a
    // real id.
    line.value("window-id", "a window id, decimal or 0x hex", [&options](const std::string& text) {
        const auto id = parseWindowId(text);
        options.windowId = id.value_or(0);
        return id.has_value();
    });
    // As with the window id, an unknown name stores the default but is still refused through the
    // return value.
    line.value("scaling", "cover, fit or stretch", [&options](const std::string& text) {
        const auto scaling = scalingNamed(text);
        options.scaling = scaling.value_or(Scaling::cover);
        return scaling.has_value();
    });
    // The bounds cover the whole 32-bit range, so every seed that fits is accepted, 0 included.
    line.number("seed", std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), options.seed);
    line.number("max-insects", 1, 1000, options.maxInsects);
    line.number("frames", 1, 1000000000, options.frames);
    line.text("pictures", options.pictures, "a folder");
    const ParseResult result = line.parse(args, error);
    // Checked only after a successful parse, so that an earlier error, or a request for help or
    // the version, is not replaced by this message. Both flags write the same field, and without
    // this check the later one would silently win.
    if (result == ParseResult::ok && line.given("xrender") && line.given("no-xrender")) {
        error = line.spelled("xrender") + " and " + line.spelled("no-xrender") + " cannot be combined";
        return ParseResult::usageError;
    }
    // Testing window-id first makes it win in either order. With neither option the target keeps
    // the value the caller passed in, ownWindow by default.
    if (line.given("window-id")) {
        options.target = Target::windowId;
    } else if (line.given("root")) {
        options.target = Target::root;
    }
    return result;
}
