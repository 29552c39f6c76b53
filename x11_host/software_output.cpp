#include <vector>

#include "render/image.h"
#include "x11_host/window_output.h"
#include "x11_host/x11_image.h"

namespace {

// Frames stay in client memory; each one is scaled into a window-sized image and sent whole.
class SoftwareOutput final : public WindowOutput {
public:
    SoftwareOutput(const OutputTarget& target, const PixelLayout& layout)
        : target_(target), layout_(layout), frames_(3 * static_cast<std::size_t>(frameWidth) * frameHeight) {
        gc_ = XCreateGC(target_.display, target_.window, 0, nullptr);
        reshape(target.width, target.height);
    }
    ~SoftwareOutput() override {
        image_.release();
        XFreeGC(target_.display, gc_);
    }

    std::array<std::uint32_t*, 3> slots() override {
        std::uint32_t* first = frames_.data();
        const std::size_t size = static_cast<std::size_t>(frameWidth) * frameHeight;
        return {first, first + size, first + 2 * size};
    }
    int slotStride() const override { return frameWidth; }
    PixelLayout layout() const override { return layout_; }
    const char* name() const override { return image_.shared() ? "software, shared memory" : "software"; }

    void reshape(int width, int height) override {
        if (width <= 0 || height <= 0) return;
        target_.width = width;
        target_.height = height;
        // A window too big for memory shows nothing until it is made smaller again.
        if (!image_.create(target_.display, target_.visual, target_.depth, width, height, target_.shm))
            image_.release();
    }

    void show(int slot, bool) override {
        if (image_.width() == 0) return;
        scaleImage(slots()[static_cast<std::size_t>(slot)], frameWidth, frameHeight, frameWidth,
                   image_.pixels(), image_.width(), image_.height(), image_.stride());
        image_.put(target_.window, gc_);
    }

private:
    OutputTarget target_;
    PixelLayout layout_;
    std::vector<std::uint32_t> frames_;
    X11Image image_;
    GC gc_ = nullptr;
};

}  // namespace

std::unique_ptr<WindowOutput> makeSoftwareOutput(const OutputTarget& target, std::string& why) {
    const Visual* visual = target.visual;
    const auto layout = visual->c_class == TrueColor
                            ? layoutForMasks(static_cast<std::uint32_t>(visual->red_mask),
                                             static_cast<std::uint32_t>(visual->green_mask),
                                             static_cast<std::uint32_t>(visual->blue_mask), target.depth)
                            : std::nullopt;
    if (!layout || !has32BitPixels(target.display, target.depth)) {
        why = "the window's visual is not 24- or 32-bit TrueColor";
        return nullptr;
    }
    return std::make_unique<SoftwareOutput>(target, *layout);
}
