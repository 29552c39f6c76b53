#include "tools/render/render_options.h"

#include <charconv>
#include <limits>
#include <set>

#include "tools/render/webp_animation.h"

const char* const renderUsage =
    "usage: zephyrine-render [options]\n"
    "Composes frames of the meadow without a window and writes them as images.\n"
    "\n"
    "  --seed S             seed of the random generator (default: the time in seconds)\n"
    "  --frames N           frames to compose, 1..1000000000 (default 600)\n"
    "  --max-insects M      population ceiling, 1..1000 (default 20: at most 19 insects)\n"
    "  --out FILE           write the last frame to FILE: PNG if it ends in .png, else BMP;\n"
    "                       NAME.webp: a lossless animation of frames K, 2K, ... (K from --every),\n"
    "                       each shown 11 ms times K, the saver's pace; --frames up to 36000\n"
    "  --out-dir DIR        write a numbered sequence DIR/frame-000001.png, ...\n"
    "  --every K            with --out-dir or a .webp --out: write every Kth frame\n"
    "                       (default 1 with --out-dir, else 3)\n"
    "  --pictures DIR       read the 48 pictures from DIR/129.bmp, DIR/163.bmp, ...\n"
    "  --export-pictures DIR  write the built-in pictures to DIR that way, then stop\n"
    "  --help               show this text\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 bad command line.\n";

namespace {

template <typename T>
bool parseNumber(const std::string& text, T low, T high, T& value) {
    std::uint64_t parsed = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const auto [end, ec] = std::from_chars(first, last, parsed);
    if (ec != std::errc() || end != last) return false;
    if (parsed < static_cast<std::uint64_t>(low) || parsed > static_cast<std::uint64_t>(high)) return false;
    value = static_cast<T>(parsed);
    return true;
}

}  // namespace

ParseResult parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                               std::string& error) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            return ParseResult::help;
        }

        static const std::set<std::string> known{"--seed",     "--frames",         "--max-insects",
                                                 "--out",      "--out-dir",        "--every",
                                                 "--pictures", "--export-pictures"};
        if (!known.contains(name)) {
            error = "unknown option '" + args[i] + "'";
            return ParseResult::usageError;
        }
        if (!seen.insert(name).second) {
            error = "option " + name + " is given twice";
            return ParseResult::usageError;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "option " + name + " needs a value";
            return ParseResult::usageError;
        }

        bool good = true;
        std::string range;
        if (name == "--seed") {
            std::uint32_t seed = 0;
            good = parseNumber(value, std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), seed);
            options.seed = seed;
            range = "0..4294967295";
        } else if (name == "--frames") {
            good = parseNumber(value, 1, 1000000000, options.frames);
            range = "1..1000000000";
        } else if (name == "--max-insects") {
            good = parseNumber(value, 1, 1000, options.maxInsects);
            range = "1..1000";
        } else if (name == "--every") {
            good = parseNumber(value, 1, 1000000000, options.every);
            range = "1..1000000000";
        } else if (value.empty()) {
            error = "option " + name + " needs a non-empty value";
            return ParseResult::usageError;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--out-dir") {
            options.outDir = value;
        } else if (name == "--pictures") {
            options.pictures = value;
        } else {
            options.exportPictures = value;
        }
        if (!good) {
            error = "bad value '" + value + "' for " + name + ": expected a whole number " + range;
            return ParseResult::usageError;
        }
    }

    if (!options.exportPictures.empty()) {
        if (seen.size() > 1) {
            error = "--export-pictures cannot be combined with other options";
            return ParseResult::usageError;
        }
        return ParseResult::ok;
    }
    const bool animation = isWebpName(options.out);
    if (animation && options.frames < (options.every > 0 ? options.every : webpDefaultEvery)) {
        error = "--out " + options.out + " needs --frames at least --every, or no frame is written";
        return ParseResult::usageError;
    }
    if (animation && options.frames > webpMaxFrames) {
        error = "--out " + options.out + " spans at most " + std::to_string(webpMaxFrames) + " --frames";
        return ParseResult::usageError;
    }
    if (options.every != 0 && options.outDir.empty() && !animation) {
        error = "--every needs --out-dir or a .webp --out";
        return ParseResult::usageError;
    }
    if (!options.outDir.empty() && options.every == 0) options.every = 1;
    if (options.out.empty() && options.outDir.empty()) {
        error = "nothing to write: give --out FILE or --out-dir DIR";
        return ParseResult::usageError;
    }
    return ParseResult::ok;
}
