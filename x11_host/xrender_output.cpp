#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/image.h"
#include "x11_host/window_output.h"
#include "x11_host/x11_image.h"

namespace {

// The window pixels beyond those that read a changed frame pixel exactly that the server may still
// read it for. Its fixed-point scale factor is off by less than 2^-16 frame pixels a window pixel,
// so a window pixel's source is off by less than outSize * 2^-16 frame pixels, which is this many
// window pixels at most, and one more for its rounding at the edge.
int roundingMargin(int size, int outSize) {
    const double error = static_cast<double>(outSize) / 65536 * outSize / size;
    return 1 + static_cast<int>(std::ceil(error));
}

// The frame goes into a 640x480 pixmap; the server scales it into the window with a transform.
class XRenderOutput final : public WindowOutput {
public:
    XRenderOutput(const OutputTarget& target, XRenderPictFormat* frameFormat, XRenderPictFormat* windowFormat)
        : display_(target.display), window_(target.window) {
        const XRenderDirectFormat& direct = frameFormat->direct;
        const auto alpha = static_cast<std::uint32_t>(direct.alphaMask) << direct.alpha;
        layout_ = PixelLayout{direct.red, direct.green, direct.blue, alpha};
        const int depth = frameFormat->depth;
        ok_ = frame_.create(display_, nullptr, depth, frameWidth, frameHeight, target.shm);
        // Where the server keeps pixmaps in shared memory, the frame is converted straight into the
        // pixmap the server scales from, and nothing is uploaded. A one-pixel put after the
        // composites then says when the server has read the pixmap.
        pixmap_ = ok_ ? frame_.sharedPixmap(window_) : 0;
        inPlace_ = pixmap_ != 0;
        if (!inPlace_) {
            pixmap_ = XCreatePixmap(display_, window_, frameWidth, frameHeight, static_cast<unsigned>(depth));
        } else {
            marker_ = XCreatePixmap(display_, window_, 1, 1, static_cast<unsigned>(depth));
        }
        gc_ = XCreateGC(display_, pixmap_, 0, nullptr);
        XRenderPictureAttributes padded{};
        // Edge pixels that sample just outside the frame take the frame's edge, not black.
        padded.repeat = RepeatPad;
        source_ = XRenderCreatePicture(display_, pixmap_, frameFormat, CPRepeat, &padded);
        XRenderSetPictureFilter(display_, source_, FilterNearest, nullptr, 0);
        target_ = XRenderCreatePicture(display_, window_, windowFormat, 0, nullptr);
        reshape(target.width, target.height, PixelRect{}, target.spots);
    }

    ~XRenderOutput() override {
        XRenderFreePicture(display_, target_);
        XRenderFreePicture(display_, source_);
        XFreeGC(display_, gc_);
        XFreePixmap(display_, pixmap_);
        if (marker_) XFreePixmap(display_, marker_);
    }

    bool ok() const { return ok_; }

    FramePixels framePixels() override { return {frame_.pixels(), !inPlace_}; }
    PixelLayout layout() const override { return layout_; }
    const char* name() const override {
        return inPlace_ ? "XRender, shared pixmap" : frame_.shared() ? "XRender, shared memory" : "XRender";
    }

    void reshape(int width, int height, const PixelRect&, std::span<const PictureSpot> spots) override {
        if (width <= 0 || height <= 0) return;
        width_ = width;
        height_ = height;
        spots_.assign(spots.begin(), spots.end());
        bars_ = barsAround(spots, width, height);
        transformed_ = nullptr;
        clippedToAreas_ = true;
    }

    // The pixmap keeps the frame shown before, so only the changed rectangles are uploaded (a shared
    // pixmap has them already); the server then scales the window pixels that read them, a few window pixels
    // wider on every side for the rounding of its fixed-point transform. Those areas overlap where changed
    // rectangles meet, so they go to the server as one clip region, which it merges, and one composite of its
    // bounds: each pixel is scaled once, and a frame costs two requests a spot however many
    // rectangles changed.
    void show(std::span<const PixelRect> changed, bool whole) override {
        std::size_t first = 0;
        for (const PixelRect& rect : inPlace_ ? std::span<const PixelRect>{} : changed) {
            // In order, the server has read every rectangle once it has read the last.
            frame_.putPacked(pixmap_, gc_, first, rect, &rect == &changed.back());
            first += static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
        }
        // The first frame paints the bars too, whatever changed.
        whole = whole || !painted_;
        painted_ = true;
        if (whole) {
            clipAll();
            fillBars();
        }
        for (const PictureSpot& spot : spots_) {
            if (whole) {
                composite(spot, spot.shown);
                continue;
            }
            const int marginX = roundingMargin(frameWidth, spot.picture.width);
            const int marginY = roundingMargin(frameHeight, spot.picture.height);
            areas_.clear();
            for (const PixelRect& rect : changed) {
                const PixelRect r =
                    targetRect(rect, 0, frameWidth, frameHeight, spot.picture.width, spot.picture.height);
                const PixelRect area =
                    intersect(PixelRect{r.x + spot.picture.x - marginX, r.y + spot.picture.y - marginY,
                                        r.width + 2 * marginX, r.height + 2 * marginY},
                              spot.shown);
                if (reserved_.empty()) {
                    if (!area.empty()) areas_.push_back(area);
                    continue;
                }
                subtract(area, reserved_, pieces_);
                areas_.insert(areas_.end(), pieces_.begin(), pieces_.end());
            }
            if (areas_.empty()) continue;
            const std::vector<XRectangle> clip = xRectangles(areas_);
            XRenderSetPictureClipRectangles(display_, target_, 0, 0, clip.data(),
                                            static_cast<int>(clip.size()));
            clippedToAreas_ = true;
            composite(spot, bounds(areas_));
        }
        if (inPlace_) frame_.putPacked(marker_, gc_, 0, PixelRect{0, 0, 1, 1}, true);
    }

    bool reading() const override { return frame_.reading(); }

    void reserve(const PixelRect& box) override {
        reserved_ = box;
        clippedToAreas_ = true;  // the next whole frame sets the clip around the new box
    }

private:
    // Window pixels `r` of `spot`. The transform maps window pixels to frame pixels, the picture's
    // corner to the frame's: the protocol's 16-bit source positions could not reach past a window
    // of the largest size by the part a cover crops.
    void composite(const PictureSpot& spot, const PixelRect& r) {
        if (r.empty()) return;
        if (transformed_ != &spot) {
            const double sx = double(frameWidth) / spot.picture.width;
            const double sy = double(frameHeight) / spot.picture.height;
            XTransform scale{{{XDoubleToFixed(sx), 0, XDoubleToFixed(-spot.picture.x * sx)},
                              {0, XDoubleToFixed(sy), XDoubleToFixed(-spot.picture.y * sy)},
                              {0, 0, XDoubleToFixed(1)}}};
            XRenderSetPictureTransform(display_, source_, &scale);
            transformed_ = &spot;
        }
        XRenderComposite(display_, PictOpSrc, source_, None, target_, r.x, r.y, 0, 0, r.x, r.y,
                         static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    }

    void fillBars() {
        if (bars_.empty()) return;
        const std::vector<XRectangle> bars = xRectangles(bars_);
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangles(display_, PictOpSrc, target_, &black, bars.data(),
                              static_cast<int>(bars.size()));
    }

    // Everything but the reserved box, as whole frames and the bars are drawn.
    void clipAll() {
        if (!clippedToAreas_) return;
        clippedToAreas_ = false;
        if (reserved_.empty()) {
            XRenderPictureAttributes none{};
            none.clip_mask = None;
            XRenderChangePicture(display_, target_, CPClipMask, &none);
            return;
        }
        const std::vector<XRectangle> around = clipAround(reserved_, width_, height_);
        XRenderSetPictureClipRectangles(display_, target_, 0, 0, around.data(),
                                        static_cast<int>(around.size()));
    }

    static PixelRect bounds(std::span<const PixelRect> rects) {
        int x0 = rects.front().x, y0 = rects.front().y;
        int x1 = x0 + rects.front().width, y1 = y0 + rects.front().height;
        for (const PixelRect& r : rects) {
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.width);
            y1 = std::max(y1, r.y + r.height);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    Display* display_;
    Window window_;
    X11Image frame_;  // the frame itself with a shared pixmap, else the changed rectangles, packed
    bool inPlace_ = false;
    Pixmap marker_ = 0;  // with a shared pixmap: what the one-pixel put goes to
    bool ok_ = true;
    PixelLayout layout_;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    Picture source_ = 0;
    Picture target_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<PictureSpot> spots_;
    std::vector<PixelRect> bars_;
    bool painted_ = false;                      // the whole window, once
    const PictureSpot* transformed_ = nullptr;  // the spot the source's transform is set for
    PixelRect reserved_;
    bool clippedToAreas_ = true;  // the target's clip is not the whole window around the reserved box
    std::vector<PixelRect> areas_;
    std::vector<PixelRect> pieces_;
};

}  // namespace

std::unique_ptr<WindowOutput> makeXRenderOutput(const OutputTarget& target, std::string& why) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRenderQueryExtension(target.display, &eventBase, &errorBase) ||
        !XRenderQueryVersion(target.display, &major, &minor) || (major == 0 && minor < 10)) {
        why = "the X server has no XRender 0.10";
        return nullptr;
    }
    // The frame as 32-bit pixels, composited into the window's own format whatever its depth: without
    // alpha where the server keeps depth 24 in 32 bits, else with alpha always opaque.
    XRenderPictFormat* frameFormat = nullptr;
    for (const auto& [standard, depth] : {std::pair{PictStandardRGB24, 24}, {PictStandardARGB32, 32}}) {
        if (!frameFormat && bitsPerPixel(target.display, depth) == 32) {
            frameFormat = XRenderFindStandardFormat(target.display, standard);
        }
    }
    XRenderPictFormat* windowFormat = XRenderFindVisualFormat(target.display, target.visual);
    if (!frameFormat || !windowFormat) {
        why = frameFormat ? "XRender cannot draw this window's visual" : "the X server has no 32-bit pixmaps";
        return nullptr;
    }
    auto output = std::make_unique<XRenderOutput>(target, frameFormat, windowFormat);
    if (!output->ok()) {
        why = "no memory for the frame images";
        return nullptr;
    }
    return output;
}
