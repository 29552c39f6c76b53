// The module's interface to the page's script: plain C functions over the one run of the page,
// numbers and pointers into the module's memory only. The script calls webStart once, then, each
// display frame, webTick and webPresent, and puts the rectangles of webRects on its canvas.
#include <cstdint>
#include <string>
#include <type_traits>

#include "host/frame_damage.h"
#include "host/picture_placement.h"
#include "web/web_saver.h"

// The script reads rectangles as four 32-bit ints each.
static_assert(sizeof(PixelRect) == 4 * sizeof(std::int32_t) && std::is_standard_layout_v<PixelRect>);

namespace {

// The page is one run, as a saver process is.
WebSaver& saver() {
    static WebSaver theSaver;
    return theSaver;
}

std::string& lastError() {
    static std::string error;
    return error;
}

PixelRect& placement() {
    static PixelRect rect;
    return rect;
}

}  // namespace

extern "C" {

// 1 when the run started, else 0 and webError says why.
int webStart(const char* search) {
    return saver().start(search, lastError()) ? 1 : 0;
}

const char* webError() {
    return lastError().c_str();
}

std::uint32_t webSeed() {
    return saver().seed();
}

int webShowsRate() {
    return saver().options().fps ? 1 : 0;
}

int webTick(double nowMs) {
    return saver().tick(nowMs);
}

void webPause() {
    saver().pause();
}

int webComposedFrames() {
    return saver().composedFrames();
}

void webRedrawAll() {
    saver().redrawAll();
}

// The number of rectangles converted; webRects holds x, y, width, height of each, as ints.
int webPresent() {
    saver().present();
    return static_cast<int>(saver().rects().size());
}

const PixelRect* webRects() {
    return saver().rects().data();
}

const std::uint32_t* webPixels() {
    return saver().pixels();
}

// Where the picture goes in a window of `width` x `height` pixels, by the page's scaling: the
// address of x, y, width, height, as ints.
const PixelRect* webPlace(int width, int height) {
    placement() = placePicture(width, height, saver().options().scaling);
    return &placement();
}

}  // extern "C"
