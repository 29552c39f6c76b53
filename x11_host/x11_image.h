#pragma once
// A client image of 16 or 32 bits a pixel, in shared memory when the server offers MIT-SHM.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/frame_damage.h"

class X11Image {
public:
    // An image of `depth`, stored as the server stores that depth; `visual` may be null. With `shm`
    // it tries shared memory and quietly falls back to plain memory. False when neither could be
    // made, or when the server stores the depth in other than 16 or 32 bits a pixel.
    bool create(Display* display, Visual* visual, int depth, int width, int height, bool shm);
    void release();
    ~X11Image() { release(); }

    // The `at.width` x `at.height` pixels that follow each other row after row, packedStride(at.width)
    // apart, from pixel `first` of the image's memory, to `at` in `target`. From shared memory the server
    // reads them later: with `notify` it says when, and until then reading() holds.
    void putPacked(Drawable target, GC gc, std::size_t first, const PixelRect& at, bool notify = false);
    // A pixmap of the image's size and depth, on `drawable`'s screen, whose pixels are the image's
    // own shared memory, or 0 where the image is not shared or the server keeps no such pixmaps.
    // Free it before the image.
    Pixmap sharedPixmap(Drawable drawable);
    // True while the server may still read the pixels of the last put with `notify`: they must not
    // change yet. Follows the replies and events Xlib has read; it reads none itself.
    bool reading() const;

    int bitsPerPixel() const { return image_ ? image_->bits_per_pixel : 0; }
    std::uint32_t* pixels() const { return reinterpret_cast<std::uint32_t*>(image_->data); }
    std::uint16_t* pixels16() const { return reinterpret_cast<std::uint16_t*>(image_->data); }
    // In pixels, rows with their padding.
    std::size_t capacity() const {
        return image_ ? static_cast<std::size_t>(image_->bytes_per_line / (image_->bits_per_pixel / 8)) *
                            static_cast<std::size_t>(image_->height)
                      : 0;
    }
    // Pixels from one packed row to the next: rows are padded to 32 bits, as the server reads them.
    int packedStride(int width) const { return bitsPerPixel() == 16 ? (width + 1) & ~1 : width; }
    int width() const { return image_ ? image_->width : 0; }
    int height() const { return image_ ? image_->height : 0; }
    bool shared() const { return shared_; }

private:
    bool createShared(Visual* visual, int depth, int width, int height);

    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    unsigned long notifyRequest_ = 0;  // the put's request number; 0: none outstanding
};

// The bits a pixel the server stores pixmaps of `depth` in, or 0 when it has none of that depth.
int bitsPerPixel(Display* display, int depth);

// The rectangles as the X protocol has them (16-bit positions and sizes, clamped).
std::vector<XRectangle> xRectangles(std::span<const PixelRect> rects);

// The window of `width` x `height` except `reserved`, as clip rectangles.
std::vector<XRectangle> clipAround(const PixelRect& reserved, int width, int height);
