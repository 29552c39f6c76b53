#pragma once
// One run of the saver, started the same way by every program: the pictures (the host's own, or a
// folder that replaces them), the seed, the population ceiling, the loaded Scene, and the loop
// that composes its frames. A host parses its options, starts a run and presents its frames.
#include <cstdint>
#include <optional>
#include <string>

#include "insects/random.h"
#include "pictures/folder_pictures.h"
#include "pictures/picture_source.h"
#include "scene/render_loop.h"
#include "scene/scene.h"

struct RunSettings {
    std::optional<std::uint32_t> seed;  // none: the time in seconds
    int maxInsects = 20;                // the population ceiling, at least 1
    std::string pictureFolder;          // empty: the host's own pictures
};

class SaverRun {
public:
    // `ownPictures` are the host's: built into the program, or its resources.
    explicit SaverRun(const PictureSource& ownPictures);
    SaverRun(const SaverRun&) = delete;
    SaverRun& operator=(const SaverRun&) = delete;

    // Reads the picture folder if one is named, seeds the run's generator and loads the Scene with
    // the population ceiling, in that order. Call once. On failure `error` is one sentence naming the picture
    // (or the setting) and the fault.
    bool start(const RunSettings& settings, std::string& error);

    // The seed start used, given or taken from the time.
    std::uint32_t seed() const { return seed_; }
    Scene& scene() { return scene_; }
    const Scene& scene() const { return scene_; }

    // Makes the loop that composes this run's frames and shows each through `presenter`, after
    // start; later calls give the same loop. It lives as long as the run.
    RenderLoop& makeLoop(FramePresenter& presenter);
    // The loop makeLoop made, or null before it.
    RenderLoop* loop() { return loop_ ? &*loop_ : nullptr; }

private:
    // What the Scene reads: the folder once one was loaded, else the host's pictures.
    class ChosenPictures final : public PictureSource {
    public:
        explicit ChosenPictures(const PictureSource& own) : own_(own) {}
        PictureBytes find(int number) const override {
            return folder_ ? folder_->find(number) : own_.find(number);
        }
        void useFolder(const FolderPictures& folder) { folder_ = &folder; }

    private:
        const PictureSource& own_;
        const FolderPictures* folder_ = nullptr;
    };

    FolderPictures folder_;
    ChosenPictures pictures_;
    Random random_;
    Scene scene_{pictures_, random_};
    std::optional<RenderLoop> loop_;
    std::uint32_t seed_ = 0;
};
