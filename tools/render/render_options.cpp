/*
 * Turns the command line into RenderOptions and refuses combinations that make no sense together.
 * CommandLine ties each option to a field and its range, and parse fills them in; the checks that
 * follow compare the options with one another. given() tells a typed value from a default, which
 * decides both the rules and the wording of the messages.
 */
#include "tools/render/render_options.h"

#include <limits>

#include "tools/render/webp_animation.h"

// The ranges and defaults are written out by hand here, so a change to the bounds below, to
// webpDefaultEvery or to webpMaxFrames needs the same change in this text.
const char* const renderUsage =
    "usage: zephyrine-render [options]\n"
    "Composes frames of the meadow without a window and writes them as images.\n"
    "\n"
    "  --seed S             seed of the random generator (default: a fresh one, printed)\n"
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
    "  --version            show the version\n"
    "\n"
    "Options may also be written with one dash, and values after '=': -seed=7.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 bad command line.\n";

ParseResult parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                               std::string& error) {
    CommandLine line("--");
    line.number("seed", std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), options.seed);
    line.number("frames", 1, 1000000000, options.frames);
    line.number("max-insects", 1, 1000, options.maxInsects);
    line.number("every", 1, 1000000000, options.every);
    line.text("out", options.out, "a file name");
    line.text("out-dir", options.outDir, "a folder");
    line.text("pictures", options.pictures, "a folder");
    line.text("export-pictures", options.exportPictures, "a folder");
    // Anything but ok goes straight back to the caller, so the checks below see only fully parsed
    // options.
    if (const ParseResult result = line.parse(args, error); result != ParseResult::ok) return result;

    auto refuse = [&error](const std::string& why) {
        error = why;
        return ParseResult::usageError;
    };
    // Has to come before the other checks: exporting needs neither --out nor --out-dir, and the
    // last check would refuse it.
    if (line.given("export-pictures")) {
        if (line.givenCount() > 1) return refuse("--export-pictures cannot be combined with other options");
        return ParseResult::ok;
    }
    const bool animation = isWebpName(options.out);
    // A plain image holds just the last frame, so a step has no meaning there, and even --every 1
    // is refused.
    if (line.given("every") && !line.given("out-dir") && !animation) {
        return refuse("--every needs --out-dir or a .webp --out");
    }
    // The default depends on the outputs: "--out a.webp" alone takes webpDefaultEvery, but adding
    // --out-dir makes it 1 for both. It must be settled before the comparison with frames.
    if (!line.given("every")) options.every = animation && !line.given("out-dir") ? webpDefaultEvery : 1;
    // Can fail without --every being typed: "--out a.webp --frames 2" meets the default of 3, and
    // the message then marks that number as the default.
    if (options.every > options.frames) {
        return refuse("--every " + std::to_string(options.every) +
                      (line.given("every") ? "" : " (the default)") + " is larger than --frames " +
                      std::to_string(options.frames) + (line.given("frames") ? "" : " (the default)") +
                      ": no frame would be written");
    }
    // The limit counts composed frames, not those kept, so a larger --every does not raise it.
    if (animation && options.frames > webpMaxFrames) {
        return refuse("--out " + options.out + " spans at most " + std::to_string(webpMaxFrames) +
                      " --frames");
    }
    // Tests the values rather than given(), so an empty name counts as no output.
    if (options.out.empty() && options.outDir.empty()) {
        return refuse("nothing to write: give --out FILE or --out-dir DIR");
    }
    return ParseResult::ok;
}
