#include "scene/saver_run.h"

#include <ctime>

#include "insects/random.h"

SaverRun::SaverRun(const PictureSource& ownPictures) : pictures_(ownPictures) {}

bool SaverRun::start(const RunSettings& settings, std::string& error) {
    // The Scene draws a target with nextRandom() % maxInsects.
    if (settings.maxInsects < 1) {
        error = "the population ceiling must be at least 1, not " + std::to_string(settings.maxInsects);
        return false;
    }
    if (!settings.pictureFolder.empty()) {
        if (!folder_.load(settings.pictureFolder, error)) return false;
        pictures_.useFolder(folder_);
    }
    seed_ = settings.seed ? *settings.seed : static_cast<std::uint32_t>(std::time(nullptr));
    seedRandom(seed_);
    maxInsects = settings.maxInsects;
    return scene_.load(error);
}

RenderLoop& SaverRun::makeLoop(FramePresenter& presenter) {
    if (!loop_) loop_.emplace(scene_, presenter);
    return *loop_;
}
