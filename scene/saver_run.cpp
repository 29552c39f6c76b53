/*
 * Brings up one run: the folder if one is named, then the seed, then the Scene, stopping at the
 * first failure with that step's message in `error`.
 */
#include "scene/saver_run.h"

#include <ctime>

SaverRun::SaverRun(const PictureSource& ownPictures) : pictures_(ownPictures) {}

bool SaverRun::start(const RunSettings& settings, std::string& error) {
    if (!settings.pictureFolder.empty()) {
        if (!folder_.load(settings.pictureFolder, error)) return false;
        pictures_.useFolder(folder_);
    }
    seed_ = settings.seed ? *settings.seed : static_cast<std::uint32_t>(std::time(nullptr));
    // Comes before the load, which already draws the attractors from random_.
    random_.seedRandom(seed_);
    return scene_.load(settings.maxInsects, error);
}

RenderLoop& SaverRun::makeLoop(FramePresenter& presenter) {
    if (!loop_) loop_.emplace(scene_, presenter);
    return *loop_;
}
