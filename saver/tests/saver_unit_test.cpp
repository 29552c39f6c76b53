// Checks of the saver's decisions that need no display: option matching, the mouse rule, and
// every path of the DirectDraw set-up, release and present against a stand-in device that can
// fail any step. Runs under Wine as a console program; exit status 0 when all checks pass.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "saver/direct_draw_display.h"
#include "saver/resource_pictures.h"
#include "saver/saver_app.h"
#include "saver/saver_window.h"
#include "saver/screen_layout.h"
#include "scene/saver_run.h"

namespace {

// Shared by all checks. A failed check adds one and the run goes on, so one run can report several
// failures; main turns a nonzero count into exit status 1.
int failures = 0;

// The do/while(0) makes the macro a single statement that needs its semicolon, so it also fits an
// unbraced if. It doesn't leave the function on failure: code that would then index or dereference
// something missing needs its own guard.
#define CHECK(condition)                                                              \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::printf("%s:%d: CHECK(%s) failed\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                               \
        }                                                                             \
    } while (0)

// What the stand-in device records and how it is told to fail.
struct Fake {
    // Names in the order of the calls. The tests compare this list as a whole, so an extra,
    // missing or reordered call shows up.
    std::vector<std::string> calls;
    std::string failAt;                // the call that fails, e.g. "SetDisplayMode"
    std::vector<DDSURFACEDESC> modes;  // what EnumDisplayModes reports
    std::vector<HRESULT> flipResults;  // one per Flip, DD_OK once exhausted
    HRESULT primaryRestore = DD_OK;
    std::vector<DDSURFACEDESC> created;  // descriptions passed to CreateSurface
    DWORD cooperativeFlags = 0;
    std::string displayMode;
    // Counts devices and surfaces together, back buffers included. Constructors add one and
    // destructors take one away, so 0 means that everything made was also destroyed.
    int live = 0;  // objects made and not yet released

    // Records the name before deciding the result, so a failing call is in the log too. The match
    // is exact, and an empty failAt fails nothing because no call has an empty name.
    HRESULT call(const std::string& name) {
        calls.push_back(name);
        return failAt == name ? DDERR_GENERIC : DD_OK;
    }
    void reset() { *this = Fake{}; }
} fake;

class FakeSurface final : public DrawSurface {
public:
    explicit FakeSurface(std::string name) : name_(std::move(name)) { ++fake.live; }
    ~FakeSurface() override {
        // The primary owns its back buffer and destroys it without a log entry. That is why the
        // expected logs show primary.Release but no back.Release.
        delete attached_;
        --fake.live;
    }
    HRESULT getAttachedSurface(DDSCAPS* caps, DrawSurface** out) override {
        // A failure told by failAt returns before the back buffer is made, so live is unchanged
        // and *out is not written.
        if (fake.call("GetAttachedSurface") != DD_OK) return DDERR_GENERIC;
        if (caps->dwCaps != DDSCAPS_BACKBUFFER) return DDERR_INVALIDPARAMS;
        attached_ = new FakeSurface("back");
        *out = attached_;
        return DD_OK;
    }
    HRESULT getDC(HDC* dc) override {
        // The surface's name is part of the call, so a test can fail "back.GetDC" alone. On
        // success the caller gets a memory DC, which lets the drawing code run its GDI calls
        // without a display.
        if (fake.call(name_ + ".GetDC") != DD_OK) return DDERR_GENERIC;
        *dc = CreateCompatibleDC(nullptr);
        return DD_OK;
    }
    HRESULT releaseDC(HDC dc) override {
        // Deletes the DC made in getDC even when the recorded call is told to fail, so the failure
        // path leaks no GDI object.
        DeleteDC(dc);
        return fake.call(name_ + ".ReleaseDC");
    }
    HRESULT flip() override {
        // Writes to the log directly because flips take their result from a queue and not from
        // failAt. With three DDERR_WASSTILLDRAWING and one DD_OK queued, three flips report busy
        // and the fourth succeeds.
        fake.calls.push_back(name_ + ".Flip");
        if (fake.flipResults.empty()) return DD_OK;
        HRESULT result = fake.flipResults.front();
        fake.flipResults.erase(fake.flipResults.begin());
        return result;
    }
    HRESULT restore() override {
        fake.calls.push_back(name_ + ".Restore");
        // Only the primary can be made to fail. The back buffer's restore succeeds every time, so
        // a test can tell whether it was attempted after the primary's result.
        return name_ == "primary" ? fake.primaryRestore : DD_OK;
    }
    void release() override {
        fake.calls.push_back(name_ + ".Release");
        // Release destroys the object at once, with no reference count, so it must come from new
        // and be released exactly once.
        delete this;
    }

private:
    std::string name_;
    FakeSurface* attached_ = nullptr;
};

class FakeDevice final : public DrawDevice {
public:
    FakeDevice() { ++fake.live; }
    ~FakeDevice() override { --fake.live; }
    HRESULT setCooperativeLevel(HWND, DWORD flags) override {
        fake.cooperativeFlags = flags;
        return fake.call("SetCooperativeLevel");
    }
    HRESULT enumDisplayModes(DWORD, LPDDENUMMODESCALLBACK callback, void* context) override {
        fake.calls.push_back("EnumDisplayModes");
        // Each mode is a copy, so a callback that writes through its pointer can't alter
        // fake.modes. "mode" is logged before the callback runs, which means the mode that stops
        // the enumeration is counted as well.
        for (DDSURFACEDESC mode : fake.modes) {
            fake.calls.push_back("mode");
            if (callback(&mode, context) == DDENUMRET_CANCEL) break;
        }
        return DD_OK;
    }
    HRESULT setDisplayMode(DWORD width, DWORD height, DWORD bits) override {
        fake.displayMode = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits);
        return fake.call("SetDisplayMode");
    }
    HRESULT createSurface(DDSURFACEDESC* description, DrawSurface** surface) override {
        // Copied before the failure test, so created also holds the description of a surface that
        // was refused.
        fake.created.push_back(*description);
        // A description without DDSCAPS_PRIMARYSURFACE is logged as offscreen. The kind becomes
        // part of the call name, so either creation can fail on its own.
        bool primary = description->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE;
        std::string name = primary ? "primary" : "offscreen";
        if (fake.call("CreateSurface " + name) != DD_OK) return DDERR_GENERIC;
        *surface = new FakeSurface(name);
        return DD_OK;
    }
    HRESULT restoreDisplayMode() override { return fake.call("RestoreDisplayMode"); }
    void release() override {
        fake.calls.push_back("device.Release");
        delete this;
    }
};

// Passed to DirectDrawDisplay in place of the real creation function. On failure *device is left
// as it was, and no object is counted in live.
HRESULT createFake(DrawDevice** device) {
    if (fake.call("DirectDrawCreate") != DD_OK) return DDERR_GENERIC;
    *device = new FakeDevice;
    return DD_OK;
}

// The default flags make an acceptable RGB mode when size and depth fit; a test passes others to
// get a format that must be turned down.
DDSURFACEDESC mode(DWORD width, DWORD height, DWORD bits, DWORD flags = DDPF_RGB) {
    DDSURFACEDESC m{};
    m.dwSize = sizeof m;
    m.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    m.dwWidth = width;
    m.dwHeight = height;
    m.ddpfPixelFormat.dwSize = sizeof m.ddpfPixelFormat;
    m.ddpfPixelFormat.dwFlags = flags;
    m.ddpfPixelFormat.dwRGBBitCount = bits;
    return m;
}

// With from set to the log's length before a step, the text holds just that step's calls.
std::string join(const std::vector<std::string>& calls, std::size_t from = 0) {
    std::string text;
    for (std::size_t i = from; i < calls.size(); ++i) text += (text.empty() ? "" : ", ") + calls[i];
    return text;
}

// The actual expression is evaluated once, but the expected one again for the message, so it must
// have no side effects. An argument must not mention a variable called got, as the macro's own
// would hide it.
#define CHECK_CALLS(actual, expected)                                                                    \
    do {                                                                                                 \
        std::string got = (actual);                                                                      \
        if (got != (expected)) {                                                                         \
            std::printf("%s:%d: calls\n  got      %s\n  expected %s\n", __FILE__, __LINE__, got.c_str(), \
                        std::string(expected).c_str());                                                  \
            ++failures;                                                                                  \
        }                                                                                                \
    } while (0)

// Must stay above run, which takes it in its constructor: objects in one source file are built in
// order of declaration and destroyed in reverse.
ResourcePictures pictures;
SaverRun run{pictures};

void checkMatchOption() {
    struct Case {
        const char* argument;
        const char* option;
        bool matches;
    };
    // One leading slash or dash may be missing, and case doesn't matter, but the rest has to equal
    // the option in full. So "S" matches "s", while "//s", " /s", "/s5" and "/c:1234" match
    // nothing.
    const Case cases[] = {
        {"/s", "s", true},   {"-s", "s", true},       {"S", "s", true},  {"/S", "s", true},
        {"s", "s", true},    {"/p", "p", true},       {"/P", "p", true}, {"/c", "s", false},
        {"/c", "p", false},  {"/c:1234", "c", false}, {"c", "s", false}, {"x", "s", false},
        {"/s5", "s", false}, {"//s", "s", false},     {"", "s", false},  {"/", "s", false},
        {" /s", "s", false}, {"/s:1", "s", false},    {"-", "p", false}, {"/a", "p", false},
    };
    for (const Case& c : cases) {
        if (matchOption(c.argument, c.option) != c.matches) {
            std::printf("matchOption(\"%s\", \"%s\") should be %d\n", c.argument, c.option, c.matches);
            ++failures;
        }
    }
}

void checkMouseRule() {
    struct Case {
        int dx, dy;
        bool closes;
    };
    // Offsets from the anchor. Both axes must differ by at least 6 in either direction: 6,-6
    // closes, but 6,5 does not, and neither does 500,0, however far it goes on one axis.
    const Case cases[] = {{6, 6, true},  {-6, -6, true},  {6, -6, true},    {6, 5, false},
                          {5, 6, false}, {500, 0, false}, {0, -300, false}, {5, 5, false}};
    for (const Case& c : cases) {
        // A new rule for each case, since the anchor set by the first move would otherwise carry
        // over to the next.
        MouseRule rule;
        CHECK(!rule.moveCloses(300, 200));  // the first move only sets the anchor
        bool closes = rule.moveCloses(300 + c.dx, 200 + c.dy);
        if (closes != c.closes) {
            std::printf("move by %d,%d should %sclose\n", c.dx, c.dy, c.closes ? "" : "not ");
            ++failures;
        }
    }
    // The anchor never follows the mouse: small steps that add up close.
    MouseRule rule;
    // Anchors at 10,10. The next moves lie 4, 5 and 6 away from it, so only the last closes;
    // measured from the previous position, that last step would be just 1.
    rule.moveCloses(10, 10);
    CHECK(!rule.moveCloses(14, 14));
    CHECK(!rule.moveCloses(15, 15));
    CHECK(rule.moveCloses(16, 16));
    // A move to the "unset" position itself leaves the anchor unset: the next move sets it.
    MouseRule fresh;
    // -94 is 6 away from -100 and would close if -100 had become the anchor. Instead it becomes
    // the anchor itself, and -88, again 6 away, closes.
    CHECK(!fresh.moveCloses(-100, -100));
    CHECK(!fresh.moveCloses(-94, -94));
    CHECK(fresh.moveCloses(-88, -88));
}

// Four 32-bit numbers of up to 11 characters, three commas and the end mark need 48 bytes, so 64
// is enough.
std::string text(const RECT& r) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    return buffer;
}

void checkScreenLayout() {
    struct Case {
        const char* name;
        RECT virtualScreen;
        std::vector<RECT> monitors;
        std::string expected;  // the monitors relative to the virtual screen
    };
    // Expected rectangles have the virtual screen's left and top subtracted. With the left edge at
    // -1024, a monitor from 0 to 1280 becomes 1024 to 2304. The order is that of the input, not of
    // position, and an empty list yields one rectangle for the whole virtual screen, 640x480 for
    // -5,-5,635,475.
    const Case cases[] = {
        {"one monitor", {0, 0, 1024, 768}, {{0, 0, 1024, 768}}, "0,0,1024,768"},
        {"second to the right",
         {0, 0, 2304, 768},
         {{0, 0, 1280, 768}, {1280, 0, 2304, 768}},
         "0,0,1280,768 1280,0,2304,768"},
        {"second to the left, negative coordinates",
         {-1024, 0, 1280, 768},
         {{0, 0, 1280, 768}, {-1024, 0, 0, 768}},
         "1024,0,2304,768 0,0,1024,768"},
        {"second above and smaller",
         {0, -600, 1280, 1024},
         {{0, 0, 1280, 1024}, {100, -600, 900, 0}},
         "0,600,1280,1624 100,0,900,600"},
        {"a monitor partly outside is clipped, one wholly outside dropped",
         {0, 0, 1024, 768},
         {{-10, 0, 1000, 768}, {2000, 0, 3000, 768}},
         "0,0,1000,768"},
        {"no monitor reported", {-5, -5, 635, 475}, {}, "0,0,640,480"},
    };
    for (const Case& c : cases) {
        ScreenLayout layout = screenLayout(c.virtualScreen, c.monitors);
        std::string got;
        for (const RECT& m : layout.monitors) {
            if (!got.empty()) got += ' ';
            got += text(m);
        }
        // The layout's virtual screen has to keep its absolute coordinates, although its monitors
        // are relative to it.
        if (got != c.expected || text(layout.virtualScreen) != text(c.virtualScreen)) {
            std::printf("screen layout \"%s\": got %s, expected %s\n", c.name, got.c_str(),
                        c.expected.c_str());
            ++failures;
        }
    }
}

void checkModeChoice() {
    struct Case {
        const char* name;
        std::vector<DDSURFACEDESC> modes;
        DWORD chosenBits;  // 0: none accepted
        int modesSeen;
    };
    // The first 640x480 mode with 24 or 32 bits and exactly DDPF_RGB wins and stops the
    // enumeration, whichever depth comes first. In the first case the 16-bit mode is passed over
    // and the 32-bit one taken, so the 24-bit one is never offered: two modes seen.
    const Case cases[] = {
        {"16, 32, 24 at 640x480", {mode(640, 480, 16), mode(640, 480, 32), mode(640, 480, 24)}, 32, 2},
        {"24 first", {mode(1024, 768, 32), mode(640, 480, 24), mode(640, 480, 32)}, 24, 2},
        {"only 8 and 16", {mode(640, 480, 8), mode(640, 480, 16), mode(1024, 768, 32)}, 0, 3},
        {"32 with an extra flag",
         {mode(640, 480, 32, DDPF_RGB | DDPF_ALPHAPIXELS), mode(640, 400, 32)},
         0,
         2},
        {"wrong sizes", {mode(640, 400, 32), mode(480, 640, 32), mode(800, 600, 24)}, 0, 3},
        {"palette format", {mode(640, 480, 32, DDPF_PALETTEINDEXED8)}, 0, 1},
        {"none", {}, 0, 0},
    };
    for (const Case& c : cases) {
        fake.reset();
        fake.modes = c.modes;
        DDSURFACEDESC chosenMode;
        // Filled with a nonzero pattern, so a dwSize of 0 or a chosen mode can only come from the
        // callback and not from memory that happened to be clear.
        std::memset(&chosenMode, 0xAB, sizeof chosenMode);
        DrawDevice* device = nullptr;
        createFake(&device);
        device->enumDisplayModes(0, acceptDisplayMode, &chosenMode);
        device->release();
        int seen = 0;
        for (const std::string& call : fake.calls) seen += call == "mode";
        // After an accepted mode, dwSize is the full structure size; after modes that were all
        // turned down, it is 0. With no modes at all the callback never runs, so the pattern stays
        // and is not checked.
        bool ok = seen == c.modesSeen &&
                  (c.chosenBits ? chosenMode.dwSize == sizeof chosenMode && chosenMode.dwWidth == 640 &&
                                      chosenMode.ddpfPixelFormat.dwRGBBitCount == c.chosenBits
                                : (c.modesSeen == 0 || chosenMode.dwSize == 0));
        if (!ok) {
            std::printf("mode choice \"%s\": saw %d modes, dwSize %lu, bits %lu\n", c.name, seen,
                        chosenMode.dwSize, chosenMode.ddpfPixelFormat.dwRGBBitCount);
            ++failures;
        }
    }
}

// Looks from both sides: empty() tells whether the display dropped its pointers, live whether the
// objects are gone. A pointer cleared without a release passes the first test but not the second.
void checkRefsEmpty(const DirectDrawDisplay& display, const char* when) {
    if (!display.empty() || fake.live != 0) {
        std::printf("%s: references left set or %d objects unreleased\n", when, fake.live);
        ++failures;
    }
}

void checkSetUp() {
    // One display goes through all failures and then a successful set-up, so anything left behind
    // by a failed attempt would disturb the next.
    DirectDrawDisplay display(createFake);  // the stand-in ignores the window handle
    // The calls common to every case that gets as far as setting the mode. "mode" appears once
    // because each of those cases offers a single mode.
    const std::string made = "DirectDrawCreate, SetCooperativeLevel, EnumDisplayModes, mode, SetDisplayMode";
    struct Case {
        const char* failAt;
        bool noModes;
        std::string expected;  // every call, failure path included
    };
    // Each failure must undo what came before it. If creation fails there is no device and nothing
    // to undo; from SetCooperativeLevel on, the display mode is restored and then the device
    // released, even when no mode was set. Surfaces go before both.
    const Case cases[] = {
        {"DirectDrawCreate", false, "DirectDrawCreate"},
        {"SetCooperativeLevel", false,
         "DirectDrawCreate, SetCooperativeLevel, RestoreDisplayMode, device.Release"},
        {"", true,
         "DirectDrawCreate, SetCooperativeLevel, EnumDisplayModes, mode, RestoreDisplayMode, device.Release"},
        {"SetDisplayMode", false, made + ", RestoreDisplayMode, device.Release"},
        {"CreateSurface primary", false,
         made + ", CreateSurface primary, RestoreDisplayMode, device.Release"},
        {"GetAttachedSurface", false,
         made + ", CreateSurface primary, GetAttachedSurface, primary.Release, RestoreDisplayMode, "
                "device.Release"},
        {"CreateSurface offscreen", false,
         made + ", CreateSurface primary, GetAttachedSurface, CreateSurface offscreen, primary.Release, "
                "RestoreDisplayMode, device.Release"},
    };
    for (const Case& c : cases) {
        fake.reset();
        fake.failAt = c.failAt;
        fake.modes = {c.noModes ? mode(640, 480, 16) : mode(640, 480, 32)};
        // CHECK prints the condition but not the case, so this line tells which case a following
        // failure belongs to.
        std::printf("set-up failing at %s\n", c.noModes ? "mode choice" : c.failAt);
        CHECK(!display.setUp(nullptr));
        CHECK(!display.active());
        CHECK_CALLS(join(fake.calls), c.expected);
        checkRefsEmpty(display, c.failAt);
    }

    fake.reset();
    // The 16-bit mode comes first, so set-up succeeds only by passing it over.
    fake.modes = {mode(640, 480, 16), mode(640, 480, 32)};
    CHECK(display.setUp(nullptr));
    CHECK(display.active() && !display.empty());
    CHECK(display.chosenMode().ddpfPixelFormat.dwRGBBitCount == 32);
    CHECK(fake.cooperativeFlags == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE));
    CHECK(fake.displayMode == "640x480x32");
    CHECK(fake.created.size() == 2);
    // CHECK above doesn't stop the function, so this keeps the indexing within bounds when a
    // surface is missing. The flags below are compared as whole values: an extra bit fails as much
    // as a missing one.
    if (fake.created.size() == 2) {
        const DDSURFACEDESC& primary = fake.created[0];
        CHECK(primary.dwSize == sizeof(DDSURFACEDESC));
        CHECK(primary.dwFlags == 0x21);
        CHECK(primary.ddsCaps.dwCaps == 0x218);
        CHECK(primary.dwBackBufferCount == 1);
        const DDSURFACEDESC& offscreen = fake.created[1];
        CHECK(offscreen.dwSize == sizeof(DDSURFACEDESC));
        CHECK(offscreen.dwFlags == 0x7);
        CHECK(offscreen.ddsCaps.dwCaps == 0x40);
        CHECK(offscreen.dwWidth == 640 && offscreen.dwHeight == 480);
    }
    // Marks where the log stands, so the comparison covers the release alone. It must show the
    // surfaces first, then the mode, and the device last, since the calls before it need the
    // device.
    std::size_t before = fake.calls.size();
    display.release();
    CHECK(!display.active());
    CHECK_CALLS(join(fake.calls, before),
                "primary.Release, offscreen.Release, RestoreDisplayMode, device.Release");
    checkRefsEmpty(display, "after release");
    // Releasing again, with nothing made, does nothing.
    before = fake.calls.size();
    display.release();
    CHECK(fake.calls.size() == before);
}

void checkPresent() {
    DirectDrawDisplay display(createFake);
    struct Case {
        const char* name;
        std::vector<HRESULT> flips;
        HRESULT primaryRestore;
        bool getDCFails;
        bool flipped;
        std::string expected;
    };
    const std::string drawn = "back.Restore, back.GetDC, back.ReleaseDC";
    // A busy flip is tried again until it gives another result. A lost surface is restored, the
    // back buffer only if the primary came back, and the frame counts as not shown. A failed GetDC
    // skips the drawing but still flips, so present returns true there.
    const Case cases[] = {
        {"plain", {}, DD_OK, false, true, drawn + ", primary.Flip"},
        {"still drawing three times",
         {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, DD_OK},
         DD_OK,
         false,
         true,
         drawn + ", primary.Flip, primary.Flip, primary.Flip, primary.Flip"},
        {"surface lost",
         {DDERR_SURFACELOST},
         DD_OK,
         false,
         false,
         drawn + ", primary.Flip, primary.Restore, back.Restore"},
        {"surface lost, restore fails",
         {DDERR_SURFACELOST},
         DDERR_SURFACELOST,
         false,
         false,
         drawn + ", primary.Flip, primary.Restore"},
        {"other failure", {DDERR_GENERIC}, DD_OK, false, false, drawn + ", primary.Flip"},
        {"GetDC fails", {}, DD_OK, true, true, "back.Restore, back.GetDC, primary.Flip"},
    };
    for (const Case& c : cases) {
        fake.reset();
        fake.modes = {mode(640, 480, 32)};
        display.setUp(nullptr);
        // Faults are set after set-up and the log position taken last, so the expected calls are
        // those of present only.
        fake.flipResults = c.flips;
        fake.primaryRestore = c.primaryRestore;
        fake.failAt = c.getDCFails ? "back.GetDC" : "";
        std::size_t before = fake.calls.size();
        bool flipped = display.present(run.scene());
        std::printf("present: %s\n", c.name);
        CHECK(flipped == c.flipped);
        CHECK_CALLS(join(fake.calls, before), c.expected);
        // The next frame is presented normally.
        before = fake.calls.size();
        // The queued flip results are used up by now, so clearing failAt is enough for a normal
        // frame. A primaryRestore still set to fail does no harm, as only a lost surface leads to
        // a restore.
        fake.failAt.clear();
        CHECK(display.present(run.scene()));
        CHECK_CALLS(join(fake.calls, before), drawn + ", primary.Flip");
        // Release here brings live to 0 before the next case resets the record, and leaves the
        // display without a chain for the last check.
        display.release();
        checkRefsEmpty(display, c.name);
    }
    // With no chain nothing is shown and nothing is called.
    fake.reset();
    CHECK(!display.present(run.scene()));
    CHECK(fake.calls.empty());
}

void checkResources() {
    // A null name gives the running program's own module, so these checks read the resources
    // linked into the test itself.
    HMODULE module = GetModuleHandleA(nullptr);
    HCURSOR cursor = LoadCursorA(module, MAKEINTRESOURCEA(129));
    CHECK(cursor != nullptr);
    ICONINFO info{};
    // GetIconInfo makes new bitmaps that the caller must delete. A monochrome cursor has no colour
    // bitmap, hence the null tests. The cursor from LoadCursorA is shared and is not destroyed.
    if (cursor && GetIconInfo(cursor, &info)) {
        CHECK(!info.fIcon);
        CHECK(info.xHotspot == 15 && info.yHotspot == 15);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    } else {
        // A string literal is never null, so the negated text is false every time and the message
        // shows up as the failed condition.
        CHECK(!"cursor 129 has icon information");
    }
    CHECK(LoadIconA(module, MAKEINTRESOURCEA(128)) != nullptr);
    char text[64] = {};
    // The buffer starts zeroed, so a string that can't be loaded compares as empty and fails the
    // next check.
    LoadStringA(module, 1, text, sizeof text);
    CHECK(std::strcmp(text, "Zephyrine") == 0);
    // Both icon images: 16 and 256 colours at 32x32.
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(128), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    CHECK(group != nullptr);
    if (group) {
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
        // Two bytes, low one first. They follow two other words in the 6-byte group header.
        int count = bytes[4] | bytes[5] << 8;
        CHECK(count == 2);
        for (int i = 0; i < count && i < 2; ++i) {
            // Entries in an icon group resource are 14 bytes long, not 16 as in an .ico file, so
            // the two start at 6 and 20.
            const unsigned char* entry = bytes + 6 + 14 * i;
            int colours = entry[2], bits = entry[6] | entry[7] << 8;
            CHECK(entry[0] == 32 && entry[1] == 32);
            // The colour count is a single byte that can't hold 256, which is stored as 0. The bit
            // count tells that this is the 8-bit image.
            CHECK((colours == 16 && bits == 4) || (colours == 0 && bits == 8));
        }
    }
}

// Reads dialog template 133 control by control.
struct TemplateItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD classAtom;
    std::string text;  // "#<n>" for an ordinal; empty: any text
};

// Gives ordinals and class atoms a text form, so they can be compared as strings with names: 0x82
// becomes "#130".
std::string ordinal(unsigned number) {
    std::string text = "#";
    text += std::to_string(number);
    return text;
}

// Reads one variable-length field and returns the position after it. The word 0xFFFF announces an
// ordinal in the next word; otherwise 16-bit characters run up to a zero, and a lone zero is an
// empty text. Characters are appended, so pass an empty string. The narrowing keeps only the low
// byte, which is enough for ASCII.
const WORD* readText(const WORD* p, std::string& text) {
    if (*p == 0xFFFF) {
        text = ordinal(p[1]);
        return p + 2;
    }
    for (; *p; ++p) text += static_cast<char>(*p);
    return p + 1;
}

void checkDialogTemplate() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(133), MAKEINTRESOURCEA(5));  // RT_DIALOG
    CHECK(found != nullptr);
    if (!found) return;
    const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
    CHECK(dialog->style == 0x80C800C0);
    CHECK(dialog->x == 0 && dialog->y == 0 && dialog->cx == 186 && dialog->cy == 78);
    CHECK(dialog->cdit == 7);
    // The fields after the fixed header have no offsets of their own: each starts where the
    // previous one ended, so they must be read in this order even when unused. Point size and font
    // name are there only in a template with DS_SETFONT.
    const WORD* p = reinterpret_cast<const WORD*>(dialog + 1);
    std::string menu, windowClass, caption, font;
    p = readText(p, menu);
    p = readText(p, windowClass);
    p = readText(p, caption);
    WORD points = *p++;
    p = readText(p, font);
    CHECK(caption == "Zephyrine configuration");
    CHECK(points == 8 && font == "MS Sans Serif");

    // In the template's own order, as controls are compared by position. 0xFFFF is -1 held in a
    // WORD, the id of controls that nobody addresses.
    const TemplateItem expected[] = {
        {WS_TABSTOP | BS_DEFPUSHBUTTON, 129, 7, 50, 14, IDOK, 0x80, "OK"},
        {WS_TABSTOP | BS_PUSHBUTTON, 129, 24, 50, 14, IDCANCEL, 0x80, "Cancel"},
        {WS_TABSTOP | BS_AUTOCHECKBOX, 7, 44, 88, 10, 1011, 0x80, "Do not use &DirectDraw"},
        {WS_TABSTOP | BS_PUSHBUTTON, 7, 57, 172, 14, 1012, 0x80, "&Go to the QUELT Software home page"},
        {WS_GROUP | SS_LEFT, 41, 14, 66, 8, 0xFFFF, 0x82, "Zephyrine Version 1.0"},
        {WS_GROUP | SS_LEFT, 7, 30, 110, 8, 0xFFFF, 0x82, ""},
        {SS_ICON, 7, 7, 21, 20, 0xFFFF, 0x82, "#128"},
    };
    for (int i = 0; i < dialog->cdit && i < 7; ++i) {
        // Each control record starts on a 4-byte boundary, while the texts before it can end on
        // any even address. Adding 3 and clearing the low two bits turns 0x12 into 0x14 and leaves
        // 0x14 alone.
        p = reinterpret_cast<const WORD*>((reinterpret_cast<UINT_PTR>(p) + 3) & ~UINT_PTR{3});
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(p);
        p = reinterpret_cast<const WORD*>(item + 1);
        std::string itemClass, text;
        p = readText(p, itemClass);
        // A class given by name stands for its predefined atom.
        if (lstrcmpiA(itemClass.c_str(), "Static") == 0) itemClass = ordinal(0x82);
        if (lstrcmpiA(itemClass.c_str(), "Button") == 0) itemClass = ordinal(0x80);
        p = readText(p, text);
        // The next record can only be found by stepping over this field. A size of 0 moves on by
        // just the size word.
        p += 1 + *p / 2;  // creation data
        const TemplateItem& e = expected[i];
        // Compares the control's type in the low four bits, the tab stop and the group start.
        // WS_VISIBLE must be set in the template although the table leaves it out; other style
        // bits may differ.
        bool kind = (item->style & 0xF) == (e.style & 0xF) &&
                    (item->style & WS_TABSTOP) == (e.style & WS_TABSTOP) &&
                    (item->style & WS_GROUP) == (e.style & WS_GROUP) && (item->style & WS_VISIBLE);
        bool place = item->x == e.x && item->y == e.y && item->cx == e.cx && item->cy == e.cy;
        bool what = item->id == e.id && itemClass == ordinal(e.classAtom) &&
                    (e.text.empty() ? !text.empty() : text == e.text);
        if (!kind || !place || !what) {
            std::printf(
                "dialog control %d (\"%s\", id %u, style 0x%lx at %d,%d %dx%d) differs from the template\n",
                i + 1, text.c_str(), item->id, item->style, item->x, item->y, item->cx, item->cy);
            ++failures;
        }
    }
}

}  // namespace

int main() {
    std::string error;
    bool loaded = run.start({}, error);  // the test program carries the saver's pictures
    CHECK(loaded);
    // Composes a frame before checkPresent hands this scene to the display. Skipped when the
    // pictures did not load.
    if (loaded) run.scene().composeFrame();
    checkResources();
    checkDialogTemplate();
    checkMatchOption();
    checkMouseRule();
    checkScreenLayout();
    checkModeChoice();
    checkSetUp();
    checkPresent();
    // The success text has no placeholder; printf ignores the spare argument.
    std::printf(failures ? "%d check(s) FAILED\n" : "all checks passed\n", failures);
    return failures ? 1 : 0;
}
