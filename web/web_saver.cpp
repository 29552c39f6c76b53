#include "web/web_saver.h"

#include <algorithm>

#include "pictures/builtin_pictures.h"
#include "render/image.h"
#include "web/query_string.h"

WebSaver::WebSaver() : run_(builtinPictures()), pixels_(static_cast<std::size_t>(frameWidth) * frameHeight) {
    unshown_.addAll();
}

bool WebSaver::start(const std::string& search, std::string& error) {
    if (!parsePageOptions(queryPairs(search), options_, error)) return false;
    RunSettings settings;
    settings.seed = options_.seed;
    settings.maxInsects = options_.maxInsects;
    if (!run_.start(settings, error)) return false;
    started_ = true;
    return true;
}

int WebSaver::tick(double nowMs) {
    if (!started_) return 0;
    int due = pacer_.framesDue(nowMs);
    if (options_.frames > 0) due = std::min(due, options_.frames - composed_);
    Scene& scene = run_.scene();
    for (int i = 0; i < due; ++i) {
        scene.composeFrame();
        if (scene.changedBoxes(boxes_)) {
            for (const Scene::Box& box : boxes_) unshown_.addBox(box.xMin, box.xMax, box.yMin, box.yMax);
        } else {
            unshown_.addAll();
        }
    }
    composed_ += due;
    return due;
}

void WebSaver::present() {
    rects_.clear();
    // Until the first frame there is nothing to show; what it finds unshown is the whole frame.
    if (composed_ == 0) return;
    unshown_.rects(rects_);
    unshown_.clear();
    const Scene& scene = run_.scene();
    converter_.convert(scene.frameHeader, scene.framePixels(), pixels_.data(), frameWidth, rects_);
}
