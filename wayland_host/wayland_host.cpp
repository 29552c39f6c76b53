/*
 * Shows the composed scene full screen on the Wayland outputs until input, a signal, a closed
 * window or a lost connection ends it. init must succeed before run, whose loop composes, draws
 * and waits in turn. A composed frame is converted into one shared picture, and what changed is
 * noted as owed by every buffer of every output; each output then paints what a free buffer owes
 * and commits it. The listeners run inside the loop's own dispatch calls, so they share state with
 * it without locks: they record sizes and releases, or call end.
 */
#include "wayland_host/wayland_host.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/start_up.h"
#include "host/deadline.h"
#include "host/frame_damage.h"
#include "host/placed_picture.h"
#include "host/rate_text.h"
#include "render/image.h"
#include "xdg-shell-client-protocol.h"

namespace {

const char* const programName = "zephyrine-wayland";

// Pointer motion ends the run once the pointer is this many surface pixels or more away from where it
// entered, across or down: a clear move, never the jitter of a pointer resting on a table.
constexpr double pointerTravel = 6;

// An output that has not asked for a frame for this long shows nothing of the surface: while every
// output is so, nothing is composed.
constexpr std::chrono::seconds unseenAfter{1};

// Shifts of 16, 8 and 0 with the top byte filled match WL_SHM_FORMAT_XRGB8888, the format draw
// gives its buffers. The two must change together.
constexpr PixelLayout xrgb8888{16, 8, 0, 0xFF000000u};
constexpr std::uint32_t black = 0xFF000000u;

// The clock counts the processor time of the whole process, all threads together. A single reading
// says little; reportFrameRate uses the difference of two.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Shared memory with no name in any folder: an ended or killed program leaves none behind.
int sharedMemory(std::size_t bytes) {
    // Returns a descriptor the caller must close, or -1 with nothing left open.
    const int fd = memfd_create("zephyrine-wayland", MFD_CLOEXEC);
    if (fd < 0) return -1;
    // A new memfd is empty; without this size, touching the mapped pages would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A wl_shm buffer of a surface: it holds the picture as it was when last painted, so that only what
// changed since (`owed`) is painted again.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;  // the compositor reads it until it releases it
    bool whole = true;  // painted never, or for another size
    FrameDamage owed;
    std::string rateText;  // the one drawn over it, in rateBox
    PixelRect rateBox;

    // Leaves the buffer as if newly made: no size, not busy and wholly unpainted, so the next draw
    // that picks it allocates again. Null handles are skipped, so a buffer never used can be
    // released too.
    void release() {
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, bytes);
        *this = Buffer{};
    }
};

namespace {

// The listener's data is the Buffer's own address, so a Buffer must not move while its wl_buffer
// lives. It sits in an array inside an Output that is itself held by pointer.
const wl_buffer_listener bufferListener = {
    .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
};

}  // namespace

// One output with the full-screen surface shown on it. Its address is the data of its listeners,
// which is why it cannot be copied and why WaylandHost keeps it behind a unique_ptr: growth of the
// list then moves only the pointer.
struct WaylandHost::Output {
    WaylandHost* host;
    // The registry's number for this global, by which removeGlobal finds it.
    std::uint32_t name;
    wl_output* output = nullptr;
    // The current mode in the output's physical pixels; applyConfigure divides it by the scale to
    // get surface pixels.
    int modeWidth = 0, modeHeight = 0;
    int scale = 1;
    bool done = false;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int pendingWidth = 0, pendingHeight = 0;  // from the toplevel's configure, in surface pixels
    bool configured = false;
    int width = 0, height = 0;  // in surface pixels
    int bufferScale = 1;
    // Set from a commit until the compositor asks for the next frame. While it is set, draw does
    // nothing, so an output is never committed faster than it is shown.
    wl_callback* frame = nullptr;
    std::chrono::steady_clock::time_point askedAt;  // when the frame callback was asked for
    // A buffer the compositor still holds must not be painted, so draw takes the first one that is
    // free, and draws nothing while all three are held.
    std::array<Buffer, 3> buffers;

    Output(WaylandHost* h, std::uint32_t n, wl_output* o) : host(h), name(n), output(o) {}
    // The order is the protocol's: the toplevel goes before its xdg_surface, and that before the
    // wl_surface. Destroying a pending frame callback keeps its event from reaching an Output that
    // is gone.
    ~Output() {
        for (Buffer& b : buffers) b.release();
        if (frame) wl_callback_destroy(frame);
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (xdgSurface) xdg_surface_destroy(xdgSurface);
        if (surface) wl_surface_destroy(surface);
        if (output) {
            // The release request exists only from a certain version on. For an older object only
            // the client's side can be dropped.
            if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
                wl_output_release(output);
            } else {
                wl_output_destroy(output);
            }
        }
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Before its first configure an output counts as unseen. After that it does so only if a frame
    // callback has been pending for over a second: asked 0.4 s ago it is seen, 1.2 s ago it is
    // not. With no callback pending it is ready to draw and counts as seen.
    bool unseen(std::chrono::steady_clock::time_point now) const {
        return !configured || (frame && now - askedAt > unseenAfter);
    }
    // Busy buffers are told as well, for each was last painted at a different time. One painted at
    // frame 10 and next used at frame 12 owes the changes of both 11 and 12.
    void owe(const FrameDamage& changed) {
        for (Buffer& b : buffers) b.owed |= changed;
    }
    void createSurface();
    void applyConfigure();
    // Paints what a free buffer owes, damages and commits it; false when nothing could be drawn.
    bool draw();
};

// One seat and the devices it has at the moment, each null while absent. Its address is the data
// of their listeners, so it too stays in place and is not copied.
struct WaylandHost::Seat {
    WaylandHost* host;
    std::uint32_t name;
    wl_seat* seat;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;

    Seat(WaylandHost* h, std::uint32_t n, wl_seat* s) : host(h), name(n), seat(s) {}
    ~Seat() {
        // Asking for no capabilities lets go of the devices still held, before the seat they came
        // from.
        capabilities(0);
        if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat);
        } else {
            wl_seat_destroy(seat);
        }
    }
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    void capabilities(std::uint32_t caps);
};

namespace {

const wl_callback_listener frameListener = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t) {
            auto* output = static_cast<WaylandHost::Output*>(data);
            // A frame callback fires once and is then the client's to destroy. Clearing the
            // pointer lets draw run again, and keeps the destructor from destroying it twice.
            wl_callback_destroy(callback);
            output->frame = nullptr;
        },
};

// A compositor may take a client that leaves its pings unanswered for a hung one.
const xdg_wm_base_listener shellListener = {
    .ping = [](void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

// The size is only stored here. It takes effect with the xdg_surface configure event that closes
// the group, where applyConfigure reads it.
const xdg_toplevel_listener toplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
            auto* output = static_cast<WaylandHost::Output*>(data);
            output->pendingWidth = width;
            output->pendingHeight = height;
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<WaylandHost::Output*>(data)->host->end("closed"); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener xdgSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
            // The acknowledgement must come before the commit that answers it. Drawing happens
            // later, from the loop, so that order holds.
            xdg_surface_ack_configure(surface, serial);
            static_cast<WaylandHost::Output*>(data)->applyConfigure();
        },
};

// An output describes itself in several events and then sends done. Values are only stored until
// then, so that no surface is made from half a description.
const wl_output_listener outputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   const char*, const char*, std::int32_t) {},
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            auto* output = static_cast<WaylandHost::Output*>(data);
            // Modes that are not the current one may be announced as well, and must not replace
            // it.
            if (flags & WL_OUTPUT_MODE_CURRENT) {
                output->modeWidth = width;
                output->modeHeight = height;
            }
        },
    .done =
        [](void* data, wl_output*) {
            auto* output = static_cast<WaylandHost::Output*>(data);
            output->done = true;
            output->host->outputReady(*output);
        },
    .scale =
        [](void* data, wl_output*, std::int32_t factor) {
            // applyConfigure divides by the scale, so it may never be zero.
            static_cast<WaylandHost::Output*>(data)->scale = std::clamp(factor, 1, 16);
        },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// A press ends the run, a release does not: letting go of the key that started the program must
// not close it. The keymap is not used, but its descriptor belongs to the client and would leak if
// left open.
const wl_keyboard_listener keyboardListener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
                static_cast<WaylandHost::Seat*>(data)->host->end("key");
            }
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Entering marks the point from which pointerAt measures, and motion is measured against it. A
// pressed button or any scrolling ends the run at once, whatever the distance.
const wl_pointer_listener pointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
            static_cast<WaylandHost::Seat*>(data)->host->pointerAt(wl_fixed_to_double(x),
                                                                   wl_fixed_to_double(y), true);
        },
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            static_cast<WaylandHost::Seat*>(data)->host->pointerAt(wl_fixed_to_double(x),
                                                                   wl_fixed_to_double(y), false);
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
                static_cast<WaylandHost::Seat*>(data)->host->end("button");
            }
        },
    .axis = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t,
               wl_fixed_t) { static_cast<WaylandHost::Seat*>(data)->host->end("wheel"); },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// A touch ends the run as soon as it lands; unlike the pointer, it has no distance to cover first.
const wl_touch_listener touchListener = {
    .down = [](void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*, std::int32_t, wl_fixed_t,
               wl_fixed_t) { static_cast<WaylandHost::Seat*>(data)->host->end("touch"); },
    .up = [](void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {},
    .motion = [](void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void*, wl_touch*) {},
    .shape = [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, std::int32_t, wl_fixed_t) {},
};

const wl_seat_listener seatListener = {
    .capabilities = [](void* data, wl_seat*,
                       std::uint32_t caps) { static_cast<WaylandHost::Seat*>(data)->capabilities(caps); },
    .name = [](void*, wl_seat*, const char*) {},
};

// Globals are announced during init and also later, when a monitor or seat is plugged in, so both
// handlers must work while the loop runs.
const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            static_cast<WaylandHost*>(data)->addGlobal(registry, name, interface, version);
        },
    .global_remove = [](void* data, wl_registry*,
                        std::uint32_t name) { static_cast<WaylandHost*>(data)->removeGlobal(name); },
};

}  // namespace

// Input devices come and go with the seat's capabilities (a virtual keyboard lives for one use).
void WaylandHost::Seat::capabilities(std::uint32_t caps) {
    // Keyboard, pointer and touch gained their release requests in the same version and take their
    // version from the seat, so one test serves all three.
    const bool release = wl_seat_get_version(seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
    const bool wantKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    // The event carries the full set of capabilities, not a change, so each bit is compared with
    // what is held. If keyboard and pointer become pointer alone, the keyboard is released and the
    // pointer is left as it is. The same set sent twice does nothing.
    if (wantKeyboard && !keyboard) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, this);
    } else if (!wantKeyboard && keyboard) {
        release ? wl_keyboard_release(keyboard) : wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
    }
    const bool wantPointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (wantPointer && !pointer) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &pointerListener, this);
    } else if (!wantPointer && pointer) {
        release ? wl_pointer_release(pointer) : wl_pointer_destroy(pointer);
        pointer = nullptr;
    }
    const bool wantTouch = caps & WL_SEAT_CAPABILITY_TOUCH;
    if (wantTouch && !touch) {
        touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(touch, &touchListener, this);
    } else if (!wantTouch && touch) {
        release ? wl_touch_release(touch) : wl_touch_destroy(touch);
        touch = nullptr;
    }
}

// Gives the surface its role and asks for full screen on this output, but attaches no buffer: the
// protocol forbids one before the first configure. The empty commit at the end is what makes the
// compositor send that configure, and draw waits for it.
void WaylandHost::Output::createSurface() {
    surface = wl_compositor_create_surface(host->compositor());
    xdgSurface = xdg_wm_base_get_xdg_surface(host->shell(), surface);
    xdg_surface_add_listener(xdgSurface, &xdgSurfaceListener, this);
    toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel, "Zephyrine");
    xdg_toplevel_set_app_id(toplevel, "zephyrine");
    xdg_toplevel_set_fullscreen(toplevel, output);
    wl_surface_commit(surface);
}

// Turns the stored configure into the size to paint at. With no size given, a 3840x2160 mode at
// scale 2 yields 1920x1080 surface pixels, which draw multiplies back to a 3840x2160 buffer.
void WaylandHost::Output::applyConfigure() {
    // A compositor that leaves the size to the client gets the output's.
    const int w = pendingWidth > 0 ? pendingWidth : std::max(1, modeWidth / scale);
    const int h = pendingHeight > 0 ? pendingHeight : std::max(1, modeHeight / scale);
    // A compositor too old for buffer scales gets buffers of one pixel per surface pixel.
    const int s = host->compositorVersion() >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION ? scale : 1;
    // Configures also arrive when nothing about the size has changed. Those leave the buffers as
    // they are, so no full repaint follows.
    if (!configured || w != width || h != height || s != bufferScale) {
        width = w;
        height = h;
        bufferScale = s;
        for (Buffer& b : buffers) b.whole = true;
    }
    configured = true;
}

// Returns true only after a commit, which drawOutputs counts. A false return leaves what the
// buffers owe in place, so a later call paints it.
bool WaylandHost::Output::draw() {
    if (!surface || !configured || frame) return false;
    const auto free = std::ranges::find_if(buffers, [](const Buffer& b) { return !b.busy; });
    if (free == buffers.end()) return false;
    Buffer& b = *free;
    const int pixelWidth = width * bufferScale, pixelHeight = height * bufferScale;
    // A buffer is resized only when it is picked, and so only when the compositor is not reading
    // it. Busy ones of the old size wait for their turn.
    if (b.width != pixelWidth || b.height != pixelHeight) {
        b.release();
        const std::size_t bytes = static_cast<std::size_t>(pixelWidth) *
                                  static_cast<std::size_t>(pixelHeight) * sizeof(std::uint32_t);
        // Pool sizes are signed 32-bit numbers in the protocol, so more than 0x7FFFFFFF bytes are
        // refused before any memory is asked for. A 3840x2160 buffer takes 33177600.
        const int fd = bytes <= 0x7FFFFFFFu ? sharedMemory(bytes) : -1;
        if (fd < 0) return false;
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(host->shm(), fd, static_cast<std::int32_t>(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, pixelWidth, pixelHeight, pixelWidth * 4,
                                             WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive, and the mapping stays valid without the
        // descriptor, so both can go at once.
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
        b.pixels = static_cast<std::uint32_t*>(memory);
        b.bytes = bytes;
        b.width = pixelWidth;
        b.height = pixelHeight;
        b.whole = true;
    }
    const PixelRect placed = placePicture(pixelWidth, pixelHeight, host->options().scaling);
    const bool damageInBuffer = wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    const auto damage = [&](const PixelRect& area) {
        if (damageInBuffer) {
            wl_surface_damage_buffer(surface, area.x, area.y, area.width, area.height);
        } else {
            // Older surfaces take damage in surface pixels, so the left edge is rounded down and
            // the right edge up. At scale 2, x = 3 and width 4 become x = 1 and width 3, which
            // covers buffer pixels 2 to 7. Rounding the width alone could miss an edge.
            const int s = bufferScale;
            wl_surface_damage(surface, area.x / s, area.y / s, (area.x + area.width + s - 1) / s - area.x / s,
                              (area.y + area.height + s - 1) / s - area.y / s);
        }
    };
    // With -fps the rate goes over the picture, again wherever the picture was painted over it.
    const std::string& text = host->rateText();
    const int textSize = textScale(pixelWidth, pixelHeight);
    // The box is clipped to the buffer because the fill below writes straight into memory. Without
    // a text it is empty, and nothing is drawn over the picture.
    const PixelRect rateBox =
        text.empty() ? PixelRect{}
                     : intersect(textBox(text, textSize, 0, 0), PixelRect{0, 0, pixelWidth, pixelHeight});
    // Starts true when the text differs from the one in this buffer, and turns true when a painted
    // area touches the box. Only then is the rate drawn again.
    bool rateCovered = text != b.rateText;
    // Paints one area of the picture, reports it as damage and notes whether it ran over the rate.
    // The pointer handed on is that of the area's first pixel, while the row step stays the full
    // buffer width.
    const auto paint = [&](const PixelRect& area) {
        if (area.empty()) return;
        paintPlaced(host->picture(), placed, area,
                    b.pixels + static_cast<std::size_t>(area.y) * static_cast<std::size_t>(pixelWidth) +
                        static_cast<std::size_t>(area.x),
                    pixelWidth, black);
        damage(area);
        rateCovered = rateCovered || !intersect(area, rateBox).empty();
    };
    if (b.whole) {
        paint(PixelRect{0, 0, pixelWidth, pixelHeight});
    } else {
        // With nothing to show there is no commit and no frame callback, so the output stays ready
        // and the next change can be drawn at once.
        if (b.owed.empty() && !rateCovered) return false;
        std::vector<PixelRect> rects;
        b.owed.rects(rects);
        // What is owed is kept in the frame's coordinates, so one record serves outputs of any
        // size; it is mapped to this buffer only here.
        for (const PixelRect& r : rects) paint(placedRect(r, placed, pixelWidth, pixelHeight));
        // What the rate covered before and covers no longer is the picture's again.
        if (text != b.rateText) paint(b.rateBox);
    }
    // This comes after the picture, which would otherwise paint over it. The box is blacked out
    // first, so that no pixel of an earlier text remains between the white ones.
    if (!rateBox.empty() && rateCovered) {
        std::vector<PixelRect> lit;
        textPixels(text, textSize, 0, 0, lit);
        const auto fill = [&](const PixelRect& r, std::uint32_t colour) {
            const PixelRect c = intersect(r, rateBox);
            for (int y = c.y; y < c.y + c.height; ++y) {
                std::fill_n(b.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth) +
                                static_cast<std::size_t>(c.x),
                            c.width, colour);
            }
        };
        fill(rateBox, black);
        for (const PixelRect& r : lit) fill(r, 0xFFFFFFFFu);
        damage(rateBox);
    }
    // From here the buffer's record matches its pixels. The text and box are kept per buffer,
    // since another buffer may still show an older rate.
    b.rateText = text;
    b.rateBox = rateBox;
    b.owed.clear();
    b.whole = false;
    // Set before the buffer is handed over; only the compositor's release event clears it.
    b.busy = true;
    if (host->compositorVersion() >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(surface, bufferScale);
    }
    // Attach, damage and the frame request are gathered and take effect together at the commit. A
    // callback asked for after the commit would belong to the next one.
    wl_surface_attach(surface, b.buffer, 0, 0);
    frame = wl_surface_frame(surface);
    wl_callback_add_listener(frame, &frameListener, this);
    // unseen measures its second from this moment.
    askedAt = std::chrono::steady_clock::now();
    wl_surface_commit(surface);
    return true;
}

WaylandHost::WaylandHost(const WaylandOptions& options) : options_(options) {}

WaylandHost::~WaylandHost() {
    free();
}

void WaylandHost::addGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
    // A string_view makes the comparisons below go by text; two char pointers would be compared by
    // address.
    const std::string_view kind(interface);
    if (kind == wl_compositor_interface.name) {
        // Binding asks for no more than the compositor offers, and no more than this code handles.
        // Version 4 brings damage in buffer pixels, which draw uses when it can.
        compositorVersion_ = std::min(version, 4u);
        compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, compositorVersion_));
    } else if (kind == wl_shm_interface.name) {
        shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == xdg_wm_base_interface.name) {
        shell_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(shell_, &shellListener, this);
    } else if (kind == wl_output_interface.name) {
        auto* output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
        // The Output is stored before its listener is added, so the address handed over is the
        // lasting one.
        outputs_.push_back(std::make_unique<Output>(this, name, output));
        wl_output_add_listener(output, &outputListener, outputs_.back().get());
    } else if (kind == wl_seat_interface.name) {
        auto* seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        seats_.push_back(std::make_unique<Seat>(this, name, seat));
        wl_seat_add_listener(seat, &seatListener, seats_.back().get());
    }
}

// Numbers are unique among the globals present, so at most one entry goes. Its destructor takes
// the surface, buffers or devices with it. Other globals are ignored.
void WaylandHost::removeGlobal(std::uint32_t name) {
    std::erase_if(outputs_, [name](const auto& output) { return output->name == name; });
    std::erase_if(seats_, [name](const auto& seat) { return seat->name == name; });
}

// A new output gets its surface once its description is complete and the shell is known.
void WaylandHost::outputReady(Output& output) {
    // During init running_ is still false, so no surface is made there; run calls this again for
    // the outputs already known. The surface test matters because done comes again whenever an
    // output changes.
    if (!output.surface && shell_ && compositor_ && running_) output.createSurface();
}

// Several events in one dispatch may each ask for the end; the first reason is the one reported.
// The loop finishes its current turn before it stops.
void WaylandHost::end(const char* why) {
    if (!endedBy_) endedBy_ = why;
    running_ = false;
}

void WaylandHost::pointerAt(double x, double y, bool entered) {
    // Each surface counts from where the pointer came in: a surface that appears under a resting
    // pointer, or one made again, ends nothing.
    if (entered || !pointerStart_) {
        pointerStart_ = {x, y};
        return;
    }
    // Across and down are judged apart. Entered at 100,100, the pointer may reach 105,95 without
    // effect, while 106,100 ends the run.
    if (std::abs(x - pointerStart_->first) >= pointerTravel ||
        std::abs(y - pointerStart_->second) >= pointerTravel) {
        end("pointer motion");
    }
}

// On failure, error says why and what was already opened stays in the members, for the destructor
// to free.
bool WaylandHost::init(std::string& error) {
    // The pictures first: a bad one is reported without a compositor.
    const std::uint32_t seed = options_.seed ? *options_.seed : freshSeed();
    if (!run_.start({seed, options_.maxInsects, options_.pictures}, error)) return false;
    // A seed given by the user is known already; a fresh one is printed so that the run can be
    // repeated with it.
    if (!options_.seed) std::fprintf(stderr, "%s: seed %u\n", programName, static_cast<unsigned>(seed));
    // Null means the display named by WAYLAND_DISPLAY, or wayland-0 without it. The message below
    // names the same one.
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        error = std::string("cannot connect to the Wayland compositor '") + (name ? name : "wayland-0") + "'";
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // One round trip for the globals, one for what the outputs and seats say of themselves.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        error = "the Wayland compositor broke the connection at once";
        return false;
    }
    // All three are needed before any surface can be shown. The first one lacking is named.
    if (!compositor_ || !shm_ || !shell_) {
        error = std::string("the Wayland compositor lacks ") + (!compositor_ ? "wl_compositor"
                                                                : !shm_      ? "wl_shm"
                                                                             : "xdg_wm_base (xdg-shell)");
        return false;
    }

    // The signals that end the run arrive on a descriptor the loop sleeps on; one its caller chose to
    // ignore (nohup) stays ignored.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&ending, signal);
        }
    }
    // The signals must be blocked before the descriptor can deliver them. Left unblocked they
    // would take their default action and kill the program without any cleanup.
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    signals_ = signalfd(-1, &ending, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals_ < 0) {
        error = "cannot create a signal descriptor";
        return false;
    }

    picture_.assign(static_cast<std::size_t>(frameWidth) * frameHeight, black);
    // Made only after run_ has started, since it works on that scene.
    step_.emplace(run_.scene(), xrgb8888, options_.frames);
    rateCpuStart_ = cpuSeconds();
    rateStart_ = std::chrono::steady_clock::now();
    return true;
}

// Tells whether frames are wanted at all, not whether the next one's time has come; composeIfDue
// checks the time as well. It is false once the frame limit is reached, and while no output is
// seen or none is connected.
bool WaylandHost::framesDue() const {
    if (!step_->more()) return false;
    const auto now = std::chrono::steady_clock::now();
    return std::ranges::any_of(outputs_, [now](const auto& output) { return !output->unseen(now); });
}

// Only the changed areas are converted into the shared picture, and this happens before any output
// draws from it. The areas are then owed by every output, including those that cannot draw now.
void WaylandHost::composeIfDue() {
    if (!framesDue() || std::chrono::steady_clock::now() < step_->due()) return;
    step_->compose();
    const std::span<const PixelRect> changed = step_->take();
    step_->convert(changed, picture_.data(), frameWidth);
    FrameDamage damage;
    // addBox takes the last column and row, not the size: x = 10 with width 5 becomes 10 to 14.
    for (const PixelRect& r : changed) damage.addBox(r.x, r.x + r.width - 1, r.y, r.y + r.height - 1);
    for (const auto& output : outputs_) output->owe(damage);
}

void WaylandHost::drawOutputs() {
    // Nothing is painted before the first frame: the surfaces appear with the meadow.
    if (step_->composedFrames() == 0) return;
    // draw's true counts as one, so this sums the commits for the rate report.
    for (const auto& output : outputs_) commits_ += output->draw();
}

// Sleeps until something is due or arrives, then runs the listeners. False means the connection is
// lost. The read must be announced first, which fails while events are still queued, hence the
// loop that dispatches them. Every announced read must then end in either wl_display_read_events
// or wl_display_cancel_read.
bool WaylandHost::wait() {
    using std::chrono::steady_clock;
    while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
    // What does not fit in the socket now waits for it to drain.
    bool unsent = wl_display_flush(display_) < 0 && errno == EAGAIN;
    // While frames are due the connection is read as each one is due, not watched: frame callbacks,
    // buffer releases and input then cost no wake of their own, and input waits at most one pause.
    // It is watched when no frame is due.
    const bool due = framesDue();
    // Left empty, the sleep has no time limit and only an event ends it.
    std::optional<SteadyTime> until;
    if (due) until = step_->due();
    // While an output waits for its frame to be asked for, the loop looks again when it counts as unseen.
    for (const auto& output : outputs_) {
        // An output already unseen is left out: its moment has passed, and a deadline in the past
        // would keep the loop from sleeping at all.
        if (output->frame && !output->unseen(steady_clock::now())) {
            keepSooner(until, output->askedAt + unseenAfter);
        }
    }
    // Wakes the loop for the next rate report even when nothing is composed.
    if (options_.fps || options_.fpsLog) keepSooner(until, rateStart_ + std::chrono::seconds(1));
    timespec timeout{};
    if (until) timeout = timeLeft(*until, steady_clock::now());
    const short watched = static_cast<short>((due ? 0 : POLLIN) | (unsent ? POLLOUT : 0));
    // Watching the connection for nothing still reports its errors and hang-ups, so a lost
    // compositor ends the sleep early.
    std::array<pollfd, 2> sources{{{wl_display_get_fd(display_), watched, 0}, {signals_, POLLIN, 0}}};
    ppoll(sources.data(), sources.size(), until ? &timeout : nullptr, nullptr);
    // What arrived while the connection was not watched is read now, without waiting.
    pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
    // A zero timeout only looks. Errors and hang-ups go to the read as well, since that is where
    // the lost connection is noticed.
    if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        wl_display_cancel_read(display_);
    }
    if (sources[1].revents & POLLIN) {
        signalfd_siginfo info{};
        // The descriptor does not block, so a read that finds nothing simply ends no run. The
        // signal's description becomes the reason.
        if (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            end(strsignal(static_cast<int>(info.ssi_signo)));
        }
    }
    // This is where the listeners run in the loop, so outputs may be added or removed and the run
    // ended here, between two turns and never during drawing.
    return wl_display_dispatch_pending(display_) >= 0;
}

// Called on every turn, it does nothing until a full second has passed since the last report. It
// then divides by the real span: 90 frames in 1.5 s are 60.0 a second, and 0.03 s of processor
// time in that span is 2.0% of a core.
void WaylandHost::reportFrameRate() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - rateStart_;
    if (elapsed.count() < 1.0) return;
    const double cpu = cpuSeconds();
    const int composed = step_->composedFrames();
    const double fps = (composed - rateComposed_) / elapsed.count();
    const double share = 100 * (cpu - rateCpuStart_) / elapsed.count();
    if (options_.fpsLog) {
        std::fprintf(
            stderr,
            "%s: %.1f frames per second (%d composed, %.1f commits a second on %zu outputs), %.1f%% of "
            "a core\n",
            programName, fps, composed - rateComposed_, commits_ / elapsed.count(), outputs_.size(), share);
    }
    if (options_.fps) {
        char text[48];
        std::snprintf(text, sizeof text, "%.1f FPS %.1f%% CPU", fps, share);
        // The new text differs from the one in each buffer, so the outputs redraw it even when the
        // picture has not changed.
        rateText_ = text;
    }
    // The next span starts at the time read above, so the time spent on the report itself counts
    // in it.
    rateStart_ = now;
    rateCpuStart_ = cpu;
    rateComposed_ = composed;
    commits_ = 0;
}

// Needs an init that returned true, as step_ exists only then. A lost connection gives
// exitFailure; any end through end() gives exitOk.
int WaylandHost::run() {
    running_ = true;
    // The outputs described themselves during init, when no surface could be made yet.
    for (const auto& output : outputs_) outputReady(*output);
    step_->restartPause(std::chrono::steady_clock::now());
    while (running_) {
        // Composing comes before drawing, so a new frame reaches the ready outputs in the same
        // turn. Waiting comes last, because its flush is what sends their commits.
        composeIfDue();
        drawOutputs();
        if (options_.fps || options_.fpsLog) reportFrameRate();
        if (!wait()) {
            std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", programName);
            return exitFailure;
        }
    }
    if (options_.fpsLog && endedBy_) std::fprintf(stderr, "%s: ended by %s\n", programName, endedBy_);
    return exitOk;
}

// Outputs and seats go first, as their destructors still send requests over the connection, and
// the display goes last. Each pointer is cleared afterwards, so a second call does nothing. It
// also copes with an init that stopped halfway.
void WaylandHost::free() {
    outputs_.clear();
    seats_.clear();
    if (shell_) xdg_wm_base_destroy(shell_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    shell_ = nullptr;
    shm_ = nullptr;
    compositor_ = nullptr;
    registry_ = nullptr;
    if (display_) {
        // Disconnecting does not send what is still queued, so the requests made above are flushed
        // first.
        wl_display_flush(display_);
        wl_display_disconnect(display_);
        display_ = nullptr;
    }
    if (signals_ >= 0) close(signals_);
    signals_ = -1;
}

// Gives the shared runHost this host's class, its name for messages, its usage text and its
// parser.
int waylandMain(const std::vector<std::string>& args) {
    return runHost<WaylandHost>(args, programName, waylandUsage, parseWaylandOptions);
}
