/*
 * Turns parsed options into image files: either the built-in pictures are exported, or frames are
 * composed one after another and written as a numbered sequence, as an animation or as the last
 * frame alone. Control goes from rendererMain through the option parser to runRenderer, which
 * starts the run, checks the outputs and then loops over the frames. A step that fails fills the
 * local `error` string, and the first failure ends the run with a message and exitFailure. Nothing
 * here removes files written before it.
 */
#include "tools/render/renderer.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/start_up.h"
#include "pictures/builtin_pictures.h"
#include "pictures/picture.h"
#include "pictures/picture_table.h"
#include "scene/saver_run.h"
#include "tools/common/output_file.h"
#include "tools/render/image_files.h"
#include "tools/render/webp_animation.h"

namespace {

const char* const programName = "zephyrine-render";

int fail(std::FILE* err, const std::string& message) {
    std::fprintf(err, "%s: %s\n", programName, message.c_str());
    return exitFailure;
}

int exportPictures(const std::string& folder, std::FILE* err) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(err, "cannot create folder '" + folder + "': " + ec.message());
    const PictureSource& source = builtinPictures();
    std::string error;
    for (const PictureEntry& entry : pictureTable) {
        const PictureBytes bytes = source.find(entry.number);
        Picture picture;
        if (!decodePicture(bytes, entry, picture, error)) return fail(err, error);
        const std::string path =
            (std::filesystem::path(folder) / (std::to_string(entry.number) + ".bmp")).string();
        // Decoding leaves `rows` pointing into `bytes`, so the difference is the offset at which
        // the pixel rows begin.
        if (!writePictureBmp(path, bytes, static_cast<std::size_t>(picture.rows - bytes.data), error)) {
            return fail(err, error);
        }
    }
    return exitOk;
}

class Progress {
public:
    Progress(std::FILE* err, bool shown, int frames)
        : err_(err), shown_(shown), frames_(frames), step_(frames / 200 > 0 ? frames / 200 : 1) {}
    void frameDone(int frame) {
        // The last frame is shown even off the step, since it also ends the line that "\r" keeps
        // rewriting.
        if (!shown_ || (frame % step_ != 0 && frame != frames_)) return;
        std::fprintf(err_, "\rframe %d of %d%s", frame, frames_, frame == frames_ ? "\n" : "");
        std::fflush(err_);
    }

private:
    std::FILE* err_;
    bool shown_;
    int frames_;
    int step_;
};

}  // namespace

std::string sequenceFileName(int frame) {
    char name[32];
    // Six digits keep names in frame order when sorted as text up to 999999; larger numbers just
    // get longer and still fit the buffer.
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return name;
}

int runRenderer(const RenderOptions& options, std::FILE* err, bool progress) {
    if (!options.exportPictures.empty()) return exportPictures(options.exportPictures, err);

    std::string error;
    SaverRun run(builtinPictures());
    // Tests whether a seed was given, not its value, so a seed of 0 counts.
    const std::uint32_t seed = options.seed ? *options.seed : freshSeed();
    if (!run.start({seed, options.maxInsects, options.pictures}, error)) return fail(err, error);

    // Outputs are checked before the run so a long render is not lost to a typo.
    if (!options.out.empty() && !checkOutputFile(options.out, error)) return fail(err, error);
    if (!options.outDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec) return fail(err, "cannot create folder '" + options.outDir + "': " + ec.message());
        // The loop counts from 1, so frame 0's name never belongs to a frame of this run.
        const std::string probe = (std::filesystem::path(options.outDir) / sequenceFileName(0)).string();
        if (!checkOutputFile(probe, error)) return fail(err, error);
    }

    if (!options.seed) std::fprintf(err, "%s: seed %u\n", programName, static_cast<unsigned>(run.seed()));
    Scene* const scene = &run.scene();

    // A .webp --out is an animation of every --every-th frame instead of the last frame alone.
    std::unique_ptr<WebpAnimation> animation;
    if (isWebpName(options.out)) {
        // Each kept frame stands for `every` composed ones: with 3, frames 3, 6 and 9 each last
        // three frame times, which keeps the saver's speed.
        animation =
            std::make_unique<WebpAnimation>(frameWidth, frameHeight, saverFrameMilliseconds * options.every);
    }

    Progress shown(err, progress, options.frames);
    for (int frame = 1; frame <= options.frames; ++frame) {
        scene->composeFrame();
        // `every` must not be 0 once there is an animation or a folder; without either, the
        // remainder is not evaluated.
        if (animation && frame % options.every == 0 &&
            !animation->add(frameHeader(), scene->framePixels(), error)) {
            return fail(err, error);
        }
        if (!options.outDir.empty() && frame % options.every == 0) {
            const std::string path =
                (std::filesystem::path(options.outDir) / sequenceFileName(frame)).string();
            if (!writePng(path, frameHeader(), scene->framePixels(), error)) return fail(err, error);
        }
        shown.frameDone(frame);
    }
    // The animation reaches its file only here, after the last frame has been added.
    if (animation) {
        if (!animation->write(options.out, error)) return fail(err, error);
    } else if (!options.out.empty() && !writeImage(options.out, frameHeader(), scene->framePixels(), error)) {
        return fail(err, error);
    }
    return exitOk;
}

int rendererMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool progress) {
    RenderOptions options;
    std::string error;
    const ParseResult parsed = parseRenderOptions(args, options, error);
    // A status from finishParse ends the program before anything is rendered.
    if (const auto status = finishParse(parsed, programName, renderUsage, error, out, err)) return *status;
    return runRenderer(options, err, progress);
}
