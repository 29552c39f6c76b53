#include "x11_host/host_options.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <set>

const char* const hostUsage =
    "usage: zephyrine [options]\n"
    "Winged insects over a meadow, in a window of its own or in one a screen-saver daemon gives.\n"
    "\n"
    "  -root              draw on the root window (or the virtual root in XSCREENSAVER_WINDOW)\n"
    "  -window-id ID      draw into the existing window ID (decimal or 0x hex)\n"
    "  -seed S            seed of the random generator (default: the time in seconds)\n"
    "  -max-insects M     population ceiling, 1..1000 (default 20: at most 19 insects)\n"
    "  -frames N          compose N frames, then keep showing the last one\n"
    "  -pictures DIR      read the 48 pictures from DIR/129.bmp, DIR/163.bmp, ...\n"
    "  -fps               print the frame rate to stderr once a second\n"
    "  -no-xrender        scale frames in this program instead of the X server\n"
    "  -no-shm            send frames over the connection instead of shared memory\n"
    "  -help              show this text\n"
    "\n"
    "In its own window it ends on the close button, Escape or q; with -root or -window-id it\n"
    "draws until it is killed or its window is destroyed.\n"
    "Exit status: 0 done, 1 the display, window or pictures failed, 2 bad command line.\n";

namespace {

bool parseUnsigned(const std::string& text, int base, std::uint64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first == last) return false;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    return ec == std::errc() && end == last;
}

template <typename T>
bool parseNumber(const std::string& text, T low, T high, T& value) {
    std::uint64_t parsed = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9' || !parseUnsigned(text, 10, parsed)) return false;
    if (parsed < static_cast<std::uint64_t>(low) || parsed > static_cast<std::uint64_t>(high)) return false;
    value = static_cast<T>(parsed);
    return true;
}

}  // namespace

std::optional<std::uint32_t> parseWindowId(const std::string& text) {
    std::uint64_t id = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // from_chars would take a sign or further prefix; only bare digits are a window id.
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return std::nullopt;
    if (!parseUnsigned(digits, hex ? 16 : 10, id)) return std::nullopt;
    if (id == 0 || id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

ParseResult parseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
    static const std::set<std::string> flags{"root", "fps", "no-xrender", "no-shm"};
    static const std::set<std::string> valued{"window-id", "seed", "max-insects", "frames", "pictures"};
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg.starts_with("--") ? arg.substr(2) : arg.starts_with("-") ? arg.substr(1) : "";
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (!inlineValue && (name == "help" || name == "h")) return ParseResult::help;
        if (!flags.contains(name) && !valued.contains(name)) {
            error = "unknown option '" + arg + "'";
            return ParseResult::usageError;
        }
        // A daemon may add -root to a command line that has it already; a flag said twice is harmless.
        if (!seen.insert(name).second && !flags.contains(name)) {
            error = "option -" + name + " is given twice";
            return ParseResult::usageError;
        }
        if (flags.contains(name)) {
            if (inlineValue) {
                error = "option -" + name + " takes no value";
                return ParseResult::usageError;
            }
            if (name == "root") {
                // A window id wins over -root in either order: a settings tool previews a saved
                // "--root ..." command by appending --window-id.
                if (options.target != Target::windowId) options.target = Target::root;
            }
            else if (name == "fps")
                options.fps = true;
            else if (name == "no-xrender")
                options.useXRender = false;
            else
                options.useShm = false;
            continue;
        }

        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "option -" + name + " needs a value";
            return ParseResult::usageError;
        }
        bool good = true;
        std::string expected;
        if (name == "window-id") {
            const auto id = parseWindowId(value);
            good = id.has_value();
            options.target = Target::windowId;
            options.windowId = id.value_or(0);
            expected = "a window id, decimal or 0x hex";
        } else if (name == "seed") {
            std::uint32_t seed = 0;
            good = parseNumber(value, std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), seed);
            options.seed = seed;
            expected = "a whole number 0..4294967295";
        } else if (name == "max-insects") {
            good = parseNumber(value, 1, 1000, options.maxInsects);
            expected = "a whole number 1..1000";
        } else if (name == "frames") {
            good = parseNumber(value, 1, 1000000000, options.frames);
            expected = "a whole number 1..1000000000";
        } else {
            good = !value.empty();
            options.pictures = value;
            expected = "a folder";
        }
        if (!good) {
            error = "bad value '" + value + "' for -" + name + ": expected " + expected;
            return ParseResult::usageError;
        }
    }
    return ParseResult::ok;
}
