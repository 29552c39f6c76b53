/*
 * Allocates the memory that pixels are composed in and sends rectangles of it to an X drawable, by
 * shared memory where the server accepts it and through the connection otherwise. create picks the
 * path, and shared_ records the choice for putPacked, sharedPixmap and release. A put through
 * shared memory returns before the server has read the pixels, so a caller that asked for notice
 * checks reading before it overwrites them. The last functions turn pixel rectangles into the
 * 16-bit form that X requests take.
 */
#include "x11_host/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "x11_host/x11_errors.h"

// Returns 0 when the server lists no format for this depth. Storage can be wider than the depth:
// depth 24 is commonly kept in 32 bits.
int bitsPerPixel(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    }
    if (formats) XFree(formats);
    return bits;
}

namespace {

// Pixels must be whole 2- or 4-byte units, so a packed 24-bit format is refused on both creation
// paths.
bool writable(const XImage* image) {
    return image->bits_per_pixel == 16 || image->bits_per_pixel == 32;
}

}  // namespace

// May be called again, since the old image is released first. When sharing fails, ordinary memory
// is tried before giving up.
bool X11Image::create(Display* display, Visual* visual, int depth, int width, int height, bool shm) {
    release();
    display_ = display;
    if (shm && XShmQueryExtension(display) && createShared(visual, depth, width, height)) return true;

    // Four bytes a pixel fits the widest accepted format: 100 by 50 takes 20000 bytes, of which a
    // 16-bit image uses half.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    if (!data) return false;
    image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_ || !writable(image_)) {
        if (image_) {
            XDestroyImage(image_);  // frees data too
        } else {
            std::free(data);
        }
        image_ = nullptr;
        return false;
    }
    // Pixels are written as native values; Xlib swaps them for a server of the other byte order.
    // NOLINTNEXTLINE(clang-analyzer-unix.Malloc): image_ owns data now; XDestroyImage frees both.
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return true;
}

// On failure everything is undone and image_ is null again, so create can fall back. The segment
// is marked for removal only after the server's attach, because some systems refuse new attaches
// to a marked segment.
bool X11Image::createShared(Visual* visual, int depth, int width, int height) {
    image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return false;
    if (!writable(image_)) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    // shmat reports failure as -1, not null; a failed shmget takes the same value, so one test
    // covers both.
    void* address = segment_.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(segment_.shmid, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
        segment_.shmaddr = image_->data = static_cast<char*>(address);
        segment_.readOnly = False;
        // A server on another machine, or one that may not read this memory, refuses the attach.
        ErrorTrap trap(display_);
        // XShmAttach only queues the request, so a refusal shows up in the trap, not in its
        // result.
        attached = XShmAttach(display_, &segment_) && trap.finish() == 0;
    }
    // Marked for removal at once, so the segment goes with the last detach even if the program is killed.
    if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (address != reinterpret_cast<void*>(-1)) shmdt(address);
        // XDestroyImage would call free on this pointer, which did not come from malloc.
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        segment_ = {};
        return false;
    }
    shared_ = true;
    return true;
}

void X11Image::release() {
    if (!image_) return;
    if (shared_) {
        XShmDetach(display_, &segment_);
        // Waits until the server has handled the queued puts and the detach before the memory is
        // unmapped here.
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);
    image_ = nullptr;
    segment_ = {};
    shared_ = false;
    notifyRequest_ = 0;
}

// `first` counts pixels, not bytes: 100 at 32 bits a pixel starts 400 bytes in. A rectangle that
// is empty or would run past the buffer is dropped.
void X11Image::putPacked(Drawable target, GC gc, std::size_t first, const PixelRect& at, bool notify) {
    const auto count = static_cast<std::size_t>(packedStride(at.width)) * static_cast<std::size_t>(at.height);
    // Subtracting after the first test keeps the sum from wrapping round.
    if (at.empty() || first > capacity() || count > capacity() - first) return;
    // The same memory seen as an image as wide as the rectangle, starting at its first pixel.
    XImage packed = *image_;
    packed.width = at.width;
    packed.height = at.height;
    const int bytes = image_->bits_per_pixel / 8;
    packed.bytes_per_line = packedStride(at.width) * bytes;
    packed.data = image_->data + bytes * first;
    const auto w = static_cast<unsigned>(at.width), h = static_cast<unsigned>(at.height);
    if (!shared_) {
        XPutImage(display_, target, gc, &packed, 0, 0, at.x, at.y, w, h);  // copied at once
        return;
    }
    // The completion event, or the error if the put fails, carries this request's number.
    if (notify) notifyRequest_ = NextRequest(display_);
    XShmPutImage(display_, target, gc, &packed, 0, 0, at.x, at.y, w, h, notify ? True : False);
}

// Returns 0 when the server can't make a pixmap over this memory. release does not free the
// pixmap, so that is left to the caller.
Pixmap X11Image::sharedPixmap(Drawable drawable) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!shared_ || !XShmQueryVersion(display_, &major, &minor, &pixmaps) || !pixmaps ||
        XShmPixmapFormat(display_) != ZPixmap) {
        return 0;
    }
    ErrorTrap trap(display_);
    const Pixmap pixmap =
        XShmCreatePixmap(display_, drawable, image_->data, &segment_, static_cast<unsigned>(image_->width),
                         static_cast<unsigned>(image_->height), static_cast<unsigned>(image_->depth));
    // The id is chosen on the client's side and comes back even if the server refuses, so only the
    // trap tells.
    if (trap.finish() == 0) return pixmap;
    return 0;
}

// The known request number advances only as replies, events or errors are read from the
// connection. With notifyRequest_ at 120, this is true at 119 and false from 120 on.
bool X11Image::reading() const {
    return notifyRequest_ != 0 && LastKnownRequestProcessed(display_) < notifyRequest_;
}

// Clamping stops the casts from wrapping: a width of 70000 becomes 65535 instead of 4464, and a
// negative one becomes 0.
std::vector<XRectangle> xRectangles(std::span<const PixelRect> rects) {
    std::vector<XRectangle> out;
    for (const PixelRect& r : rects) {
        out.push_back(XRectangle{static_cast<short>(std::clamp(r.x, -32768, 32767)),
                                 static_cast<short>(std::clamp(r.y, -32768, 32767)),
                                 static_cast<unsigned short>(std::clamp(r.width, 0, 65535)),
                                 static_cast<unsigned short>(std::clamp(r.height, 0, 65535))});
    }
    return out;
}

std::vector<XRectangle> clipAround(const PixelRect& reserved, int width, int height) {
    std::vector<PixelRect> parts;
    subtract(PixelRect{0, 0, width, height}, reserved, parts);
    return xRectangles(parts);
}
