#include <algorithm>
#include <string>
#include <vector>

#include "render/image.h"
#include "x11_host/window_output.h"
#include "x11_host/x11_image.h"

namespace {

constexpr std::size_t framePixels = static_cast<std::size_t>(frameWidth) * frameHeight;

// Frames stay in client memory: what changed is copied from the slot into the whole picture kept
// here and scaled into an image as large as the part of the window on its screen, so that memory
// is bounded by the screen whatever the window's size. The scaled areas follow each other in the
// image, so that a frame writes a few pages of it rather than rows all over it.
class SoftwareOutput final : public WindowOutput {
public:
    SoftwareOutput(const OutputTarget& target, const PixelLayout& layout)
        : target_(target), layout_(layout), frames_(3 * framePixels), picture_(framePixels) {
        gc_ = XCreateGC(target_.display, target_.window, 0, nullptr);
        reshape(target.width, target.height, target.visible);
    }
    ~SoftwareOutput() override {
        image_.release();
        XFreeGC(target_.display, gc_);
    }

    std::array<std::uint32_t*, 3> slots() override {
        std::uint32_t* first = frames_.data();
        return {first, first + framePixels, first + 2 * framePixels};
    }
    PixelLayout layout() const override { return layout_; }
    const char* name() const override { return image_.shared() ? "software, shared memory" : "software"; }

    void reshape(int width, int height, const PixelRect& visible) override {
        if (width <= 0 || height <= 0) return;
        target_.width = width;
        target_.height = height;
        const PixelRect seen = intersect(visible, PixelRect{0, 0, width, height});
        if (seen.width != image_.width() || seen.height != image_.height()) {
            // Out of memory, the image stays empty and nothing is shown until the next change.
            if (seen.empty() || !image_.create(target_.display, target_.visual, target_.depth, seen.width,
                                               seen.height, target_.shm))
                image_.release();
        }
        visible_ = image_.width() > 0 ? seen : PixelRect{};
        clip();
    }

    void show(int slot, std::span<const PixelRect> changed, bool whole) override {
        const std::uint32_t* from = slots()[static_cast<std::size_t>(slot)];
        for (const PixelRect& rect : changed)
            for (int y = rect.y; y < rect.y + rect.height; ++y, from += rect.width)
                std::copy_n(from, rect.width, picture_.begin() + y * frameWidth + rect.x);
        if (visible_.empty()) return;
        // Disjoint and inside the image, the areas fit in it one after another.
        areas_.clear();
        std::size_t room = image_.capacity();
        const auto add = [&](const PixelRect& r) {
            const auto size =
                static_cast<std::size_t>(image_.packedStride(r.width)) * static_cast<std::size_t>(r.height);
            if (r.empty() || size > room) return;
            areas_.push_back(r);
            room -= size;
        };
        if (whole) {
            add(visible_);
        } else {
            for (const PixelRect& rect : changed)
                add(intersect(targetRect(rect, 0, frameWidth, frameHeight, target_.width, target_.height),
                              visible_));
        }
        std::size_t first = 0;
        for (const PixelRect& r : areas_) {
            const int stride = image_.packedStride(r.width);
            if (image_.bitsPerPixel() == 16)
                scaleArea(picture_.data(), frameWidth, frameHeight, frameWidth, target_.width, target_.height,
                          r, image_.pixels16() + first, stride, r.x, r.y);
            else
                scaleArea(picture_.data(), frameWidth, frameHeight, frameWidth, target_.width, target_.height,
                          r, image_.pixels() + first, stride, r.x, r.y);
            // In order, the server has read every area once it has read the last.
            image_.putPacked(target_.window, gc_, first, r, &r == &areas_.back());
            first += static_cast<std::size_t>(stride) * static_cast<std::size_t>(r.height);
        }
    }

    bool reading() const override { return image_.reading(); }

    void reserve(const PixelRect& box) override {
        reserved_ = box;
        clip();
    }

private:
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
    std::vector<std::uint32_t> frames_;
    std::vector<std::uint32_t> picture_;  // the frame shown last, whole
    X11Image image_;
    PixelRect visible_;  // window pixels the image covers
    PixelRect reserved_;
    std::vector<PixelRect> areas_;  // window pixels to draw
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
