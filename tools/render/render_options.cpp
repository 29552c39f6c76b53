#include "tools/render/render_options.h"

#include <limits>

const char* const renderUsage =
    "usage: zephyrine-render [options]\n"
    "Composes frames of the meadow without a window and writes them as images.\n"
    "\n"
    "  --seed S             seed of the random generator (default: the time in seconds)\n"
    "  --frames N           frames to compose, 1..1000000000 (default 600)\n"
    "  --max-insects M      population ceiling, 1..1000 (default 20: at most 19 insects)\n"
    "  --out FILE           write the last frame to FILE: PNG if it ends in .png, else BMP\n"
    "  --out-dir DIR        write a numbered sequence DIR/frame-000001.png, ...\n"
    "  --every K            with --out-dir: write every Kth frame (default 1)\n"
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
    if (const ParseResult result = line.parse(args, error); result != ParseResult::ok) return result;

    auto refuse = [&error](const std::string& why) {
        error = why;
        return ParseResult::usageError;
    };
    if (line.given("export-pictures")) {
        if (line.givenCount() > 1) return refuse("--export-pictures cannot be combined with other options");
        return ParseResult::ok;
    }
    if (line.given("every") && !line.given("out-dir")) return refuse("--every needs --out-dir");
    if (options.every > options.frames)
        return refuse("--every " + std::to_string(options.every) + " is larger than --frames " +
                      std::to_string(options.frames) + (line.given("frames") ? "" : " (the default)") +
                      ": no frame would be written");
    if (!line.given("every") && line.given("out-dir")) options.every = 1;
    if (options.out.empty() && options.outDir.empty())
        return refuse("nothing to write: give --out FILE or --out-dir DIR");
    return ParseResult::ok;
}
