/*
 * Runs the saver for a page by way of a run, a pacer and a frame step. The step exists once start
 * has succeeded, and tick composes on it as many frames as the pacer says are due. present then
 * converts the changed rectangles into pixels_.
 */
#include "web/web_saver.h"

#include "pictures/builtin_pictures.h"
#include "render/image.h"
#include "web/query_string.h"

WebSaver::WebSaver() : run_(builtinPictures()), pixels_(static_cast<std::size_t>(frameWidth) * frameHeight) {}

bool WebSaver::start(const std::string& search, std::string& error) {
    if (!parsePageOptions(queryPairs(search), options_, error)) return false;
    RunSettings settings;
    settings.seed = options_.seed;
    settings.maxInsects = options_.maxInsects;
    if (!run_.start(settings, error)) return false;
    step_.emplace(run_.scene(), rgbaLayout, options_.frames);
    return true;
}

int WebSaver::tick(double nowMs) {
    if (!step_) return 0;
    const int due = pacer_.framesDue(nowMs);
    int composed = 0;
    for (; composed < due && step_->more(); ++composed) step_->compose();
    return composed;
}

void WebSaver::present() {
    rects_ = {};
    // Until the first frame there is nothing to show; the first take is then the whole frame.
    if (composedFrames() == 0) return;
    rects_ = step_->take();
    if (whole_) {
        // Static because rects_ is a span and still points at this rectangle after the call
        // returns.
        static constexpr PixelRect frame{0, 0, frameWidth, frameHeight};
        rects_ = {&frame, 1};
        whole_ = false;
    }
    step_->convert(rects_, pixels_.data(), frameWidth);
}
