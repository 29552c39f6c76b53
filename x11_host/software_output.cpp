#include <algorithm>
#include <string>
#include <vector>

#include "render/image.h"
#include "x11_host/window_output.h"
#include "x11_host/x11_image.h"

namespace {

constexpr std::size_t pixelsInFrame = static_cast<std::size_t>(frameWidth) * frameHeight;

// Frames stay in client memory: the host converts what changed straight into the whole picture kept
// here, and that is scaled into an image as large as the part of the window on its screen, so that memory
// is bounded by the screen whatever the window's size. The scaled areas follow each other in the
// image, so that a frame writes a few pages of it rather than rows all over it.
class SoftwareOutput final : public WindowOutput {
public:
    SoftwareOutput(const OutputTarget& target, const PixelLayout& layout)
        : target_(target), layout_(layout), picture_(pixelsInFrame) {
        gc_ = XCreateGC(target_.display, target_.window, 0, nullptr);
        reshape(target.width, target.height, target.visible, target.spots);
    }
    ~SoftwareOutput() override {
        image_.release();
        XFreeGC(target_.display, gc_);
    }

    FramePixels framePixels() override { return {picture_.data(), false}; }
    PixelLayout layout() const override { return layout_; }
    const char* name() const override { return image_.shared() ? "own scaler, shared memory" : "own scaler"; }

    void reshape(int width, int height, const PixelRect& visible,
                 std::span<const PictureSpot> spots) override {
        if (width <= 0 || height <= 0) return;
        target_.width = width;
        target_.height = height;
        target_.spots.assign(spots.begin(), spots.end());
        bars_ = barsAround(spots, width, height);
        const PixelRect seen = intersect(visible, PixelRect{0, 0, width, height});
        // 16-bit rows are padded to 32 bits: up to a pixel more a row of every area, a few rows in all.
        const int rows =
            seen.empty() ? 0 : seen.height + (static_cast<int>(spots.size()) * seen.height) / seen.width + 1;
        if (seen.width != image_.width() || rows != image_.height()) {
            // Out of memory, the image stays empty and nothing is shown until the next change.
            if (seen.empty() || !image_.create(target_.display, target_.visual, target_.depth, seen.width,
                                               rows, target_.shm)) {
                image_.release();
            }
        }
        visible_ = image_.width() > 0 ? seen : PixelRect{};
        clip();
    }

    void show(std::span<const PixelRect> changed, bool whole) override {
        if (visible_.empty()) return;
        // The first frame paints the bars too, whatever changed.
        whole = whole || !painted_;
        painted_ = true;
        // Disjoint and inside the image, the areas fit in it one after another; when the padding of
        // many areas would not, the whole window is drawn instead.
        if (!whole && !gather(changed, false)) whole = true;
        if (whole) {
            gather(changed, true);
            fillBars();
        }
        std::size_t first = 0;
        for (const Area& area : areas_) {
            const PixelRect& r = area.window;
            const PixelRect& picture = target_.spots[area.spot].picture;
            // The scaler counts from the picture's corner.
            const PixelRect inPicture{r.x - picture.x, r.y - picture.y, r.width, r.height};
            const int stride = image_.packedStride(r.width);
            if (image_.bitsPerPixel() == 16) {
                scaleArea(picture_.data(), frameWidth, frameHeight, frameWidth, picture.width, picture.height,
                          inPicture, image_.pixels16() + first, stride, inPicture.x, inPicture.y);
            } else {
                scaleArea(picture_.data(), frameWidth, frameHeight, frameWidth, picture.width, picture.height,
                          inPicture, image_.pixels() + first, stride, inPicture.x, inPicture.y);
            }
            // In order, the server has read every area once it has read the last.
            image_.putPacked(target_.window, gc_, first, r, &area == &areas_.back());
            first += static_cast<std::size_t>(stride) * static_cast<std::size_t>(r.height);
        }
    }

    bool reading() const override { return image_.reading(); }

    void reserve(const PixelRect& box) override {
        reserved_ = box;
        clip();
    }

private:
    struct Area {
        PixelRect window;
        std::size_t spot;
    };

    // The window pixels to scale: on each spot, what it shows of the changed rectangles, or all it
    // shows. False when they do not fit in the image.
    bool gather(std::span<const PixelRect> changed, bool whole) {
        areas_.clear();
        std::size_t room = image_.capacity();
        bool fits = true;
        const auto add = [&](const PixelRect& r, std::size_t spot) {
            const auto size =
                static_cast<std::size_t>(image_.packedStride(r.width)) * static_cast<std::size_t>(r.height);
            if (r.empty()) return;
            if (size > room) {
                fits = false;
                return;
            }
            areas_.push_back({r, spot});
            room -= size;
        };
        for (std::size_t spot = 0; spot < target_.spots.size(); ++spot) {
            const PictureSpot& s = target_.spots[spot];
            const PixelRect drawn = intersect(s.shown, visible_);
            if (whole) {
                add(drawn, spot);
                continue;
            }
            for (const PixelRect& rect : changed) {
                PixelRect r = targetRect(rect, 0, frameWidth, frameHeight, s.picture.width, s.picture.height);
                r.x += s.picture.x;
                r.y += s.picture.y;
                add(intersect(r, drawn), spot);
            }
        }
        return fits;
    }

    void fillBars() {
        if (bars_.empty()) return;
        std::vector<XRectangle> bars = xRectangles(bars_);
        XSetForeground(target_.display, gc_, layout_.pixel(0, 0, 0));
        XFillRectangles(target_.display, target_.window, gc_, bars.data(), static_cast<int>(bars.size()));
    }

    void clip() {
        if (reserved_.empty()) {
            XSetClipMask(target_.display, gc_, None);
            return;
        }
        std::vector<XRectangle> clip = clipAround(reserved_, target_.width, target_.height);
        XSetClipRectangles(target_.display, gc_, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
    }

    OutputTarget target_;
    PixelLayout layout_;
    std::vector<std::uint32_t> picture_;  // the frame, whole, as the host converts it
    X11Image image_;
    PixelRect visible_;  // window pixels the image covers
    PixelRect reserved_;
    std::vector<PixelRect> bars_;
    bool painted_ = false;     // the whole window, once
    std::vector<Area> areas_;  // window pixels to draw
    GC gc_ = nullptr;
};

}  // namespace
std::unique_ptr<WindowOutput> makeSoftwareOutput(const OutputTarget& target, std::string& why) {
    const Visual* visual = target.visual;
    const auto layout = layoutForMasks(static_cast<std::uint32_t>(visual->red_mask),
                                       static_cast<std::uint32_t>(visual->green_mask),
                                       static_cast<std::uint32_t>(visual->blue_mask), target.depth);
    const int bits = bitsPerPixel(target.display, target.depth);
    if (!layout || (bits != 16 && bits != 32)) {
        why = "the program's own scaler cannot write pixels of depth " + std::to_string(target.depth) +
              " in " + std::to_string(bits) + " bits";
        return nullptr;
    }
    return std::make_unique<SoftwareOutput>(target, *layout);
}
