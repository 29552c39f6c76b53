// GoogleTest comes before Xlib, whose macros (None, Bool) would break its templates.
// clang-format off
#include <gtest/gtest.h>
// clang-format on
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

#include "host/frame_pixels.h"
#include "host/picture_placement.h"
#include "pictures/builtin_pictures.h"
#include "pictures/picture.h"
#include "pictures/picture_table.h"
#include "render/image.h"
#include "scene/saver_run.h"
#include "tools/render/image_files.h"
#include "x11_host/tests/x11_session.h"

namespace {

using namespace std::chrono_literals;

// The frame the program shows after `frames` frames of `seed`, composed here as the headless
// renderer does and scaled into the `picture` rectangle of a black `width` x `height` window by the
// program's own scaler.
std::vector<std::uint32_t> expectedWindow(std::uint32_t seed, int frames, int width, int height,
                                          const PixelRect& picture) {
    SaverRun run(builtinPictures());
    std::string error;
    EXPECT_TRUE(run.start({seed, 20, {}}, error)) << error;
    Scene* const scene = &run.scene();
    for (int i = 0; i < frames; ++i) scene->composeFrame();
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frameWidth) * frameHeight);
    convertFrame(frameHeader(), scene->framePixels(), PixelLayout{16, 8, 0, 0}, frame.data(), frameWidth);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const PixelRect shown = intersect(picture, PixelRect{0, 0, width, height});
    if (shown.empty()) return window;
    const PixelRect inPicture{shown.x - picture.x, shown.y - picture.y, shown.width, shown.height};
    scaleArea(frame.data(), frameWidth, frameHeight, frameWidth, picture.width, picture.height, inPicture,
              window.data() + static_cast<std::ptrdiff_t>(shown.y) * width + shown.x, width, inPicture.x,
              inPicture.y);
    return window;
}

// The same with the picture where the default rule puts it: covering the window, its shape kept.
std::vector<std::uint32_t> expectedWindow(std::uint32_t seed, int frames, int width, int height) {
    return expectedWindow(seed, frames, width, height, placePicture(width, height, Scaling::cover));
}

double matchingShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
    return static_cast<double>(same) / static_cast<double>(a.size());
}

// Share of pixels that must match the program's own scaler when the server scales.
constexpr double serverScaled = 0.99;

// Waits up to 10 s for the window to show `expected`. The server's scaler may round a pixel's
// source position differently from the program's own on a few rows and columns, hence `share`.
double waitForPicture(Display* display, Window window, const std::vector<std::uint32_t>& expected,
                      double share) {
    double best = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        int width = 0, height = 0;
        best = std::max(best, matchingShare(windowPixels(display, window, width, height), expected));
        if (best >= share) break;
        std::this_thread::sleep_for(50ms);
    }
    return best;
}

void resize(Display* display, Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

// Both scalers, named: Xvfb has no DRI3, so the program scales frames itself unless told otherwise.
const std::string scalers[] = {"-xrender", "-no-xrender"};

const std::vector<std::string> outputModes[] = {
    {"-xrender"}, {"-no-xrender"}, {"-xrender", "-no-shm"}, {"-no-xrender", "-no-shm"}};

class OwnWindow : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(OwnWindow, ShowsTheMeadowScaledToTheWindowAndFollowsItsSize) {
    Xvfb x("1920x1080x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    std::vector<std::string> args{"-seed", "7", "-frames", "40"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    Program program(args, x.name());
    const Window window = findWindowNamed(x.display(), "Zephyrine");
    ASSERT_NE(window, 0u) << program.output();

    const auto at640 = expectedWindow(7, 40, 640, 480);
    EXPECT_EQ(waitForPicture(x.display(), window, at640, 1.0), 1.0);
    // Sky at the top, not a black or empty window.
    const std::uint32_t sky = at640[320];
    EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;

    // An exact doubling, then sizes that are no multiple of the frame's.
    const struct {
        int width, height;
        double share;
    } sizes[] = {
        {1280, 960, 1.0}, {1000, 700, serverScaled}, {1920, 1080, serverScaled}, {333, 517, serverScaled}};
    const bool ownScaler = std::ranges::count(GetParam(), "-no-xrender") > 0;
    for (const auto& size : sizes) {
        resize(x.display(), window, size.width, size.height);
        const double share = ownScaler ? 1.0 : size.share;
        EXPECT_GE(waitForPicture(x.display(), window, expectedWindow(7, 40, size.width, size.height), share),
                  share)
            << size.width << 'x' << size.height;
    }
    EXPECT_TRUE(program.running()) << program.output();
}

INSTANTIATE_TEST_SUITE_P(Outputs, OwnWindow, testing::ValuesIn(outputModes));

// Hundreds of frames, each sent as its changed rectangles only, add up to the whole frame.
TEST_P(OwnWindow, ManyFramesOfChangedRectanglesAddUpToTheWholeFrame) {
    Xvfb x("1024x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    std::vector<std::string> args{"-seed", "11", "-frames", "300"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    Program program(args, x.name());
    const Window window = findWindowNamed(x.display(), "Zephyrine");
    ASSERT_NE(window, 0u) << program.output();
    EXPECT_EQ(waitForPicture(x.display(), window, expectedWindow(11, 300, 640, 480), 1.0), 1.0)
        << program.output();
}

// The program's resident memory in KiB, from /proc.
long residentKiB(const Program& of) {
    const pid_t program = of.programPid();
    if (program < 0) return -1;
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A window far larger than the screen: the program's own scaler makes only what can be seen, so
// memory stays bounded by the screen, and what can be seen is right.
// Whether the window grows after the start or is that large when the program is given it.
TEST_P(OwnWindow, AWindowFarLargerThanTheScreenCostsNoMoreThanTheScreen) {
    if (std::ranges::count(GetParam(), "-no-xrender") == 0) GTEST_SKIP() << "the server scales";
    constexpr int huge = 32767;  // the largest window X allows; the whole of it would take 4 GiB
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frameWidth) * frameHeight);
    {
        SaverRun run(builtinPictures());
        std::string error;
        ASSERT_TRUE(run.start({4, 20, {}}, error)) << error;
        const Scene& scene = run.scene();
        for (int i = 0; i < 20; ++i) run.scene().composeFrame();
        convertFrame(frameHeader(), scene.framePixels(), PixelLayout{16, 8, 0, 0}, frame.data(), frameWidth);
    }
    for (const bool givenHuge : {false, true}) {
        SCOPED_TRACE(givenHuge ? "a huge window given" : "the own window made huge");
        Xvfb x("800x600x24");
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        std::vector<std::string> args{"-seed", "4", "-frames", "20"};
        args.insert(args.end(), GetParam().begin(), GetParam().end());
        Window window = 0;
        if (givenHuge) {
            window = createTestWindow(x.display(), huge, huge);
            args.insert(args.end(), {"-window-id", std::to_string(window)});
        }
        Program program(args, x.name());
        if (!givenHuge) {
            window = findWindowNamed(x.display(), "Zephyrine");
            ASSERT_NE(window, 0u) << program.output();
            resize(x.display(), window, huge, huge);
        }
        // At the origin, then far up and to the left: the screen shows a part from the window's middle.
        for (const auto& [left, top] : {std::pair{0, 0}, {-20000, -9000}}) {
            XMoveWindow(x.display(), window, left, top);
            XSync(x.display(), False);
            std::vector<std::uint32_t> seen(800 * 600);
            const PixelRect picture = placePicture(huge, huge, Scaling::cover);
            const PixelRect area{-left - picture.x, -top - picture.y, 800, 600};
            scaleArea(frame.data(), frameWidth, frameHeight, frameWidth, picture.width, picture.height, area,
                      seen.data(), 800, area.x, area.y);
            EXPECT_EQ(waitForPicture(x.display(), DefaultRootWindow(x.display()), seen, 1.0), 1.0)
                << "at " << left << ',' << top << '\n'
                << program.output();
        }
        ASSERT_TRUE(program.running()) << program.output();
        // The frames and one screen's image are a few MiB; the sanitizers' own memory stays well below this.
        const long resident = residentKiB(program);
        EXPECT_GT(resident, 0);
        EXPECT_LT(resident, 400 * 1024);
    }
}

// With -fps-log the log line counts the frames composed each second: none while the window cannot be
// seen. The root window and a virtual root are drawn whatever covers them.
std::size_t waitForLine(const Program& program, const std::string& text, std::size_t from,
                        std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t at = program.output().find(text, from);
        if (at != std::string::npos) return at;
        std::this_thread::sleep_for(50ms);
    }
    return std::string::npos;
}

// The count of frames composed in the newest complete log line, or -1.
int lastComposed(const Program& program) {
    const std::string out = program.output();
    const std::size_t at = out.rfind(" composed)");
    if (at == std::string::npos) return -1;
    const std::size_t open = out.rfind('(', at);
    return std::stoi(out.substr(open + 1, at - open - 1));
}

// The window's pixels below the frame rate's box, which takes the top rows.
std::vector<std::uint32_t> belowRate(const std::vector<std::uint32_t>& pixels, int width) {
    return {pixels.begin() + 40 * width, pixels.end()};
}

TEST(Visibility, AnUnmappedWindowGetsNoFramesAndResumesWhereItStoppedWhenMapped) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 640, 480, 0, 0, 0);
    XSync(d, False);
    Program program({"-window-id", std::to_string(window), "-seed", "3", "-frames", "30", "-fps", "-fps-log"},
                    x.name());
    ASSERT_NE(waitForLine(program, "frames per second (0 composed)", 0), std::string::npos)
        << program.output();
    XMapWindow(d, window);
    XSync(d, False);
    // The thirtieth frame, exactly: the simulation went on from where it stood.
    const auto expected = belowRate(expectedWindow(3, 30, 640, 480), 640);
    double best = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         best < 1.0 && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
        int w = 0, h = 0;
        best = std::max(best, matchingShare(belowRate(windowPixels(d, window, w, h), 640), expected));
    }
    EXPECT_EQ(best, 1.0) << program.output();
    // The rate is drawn in the corner: white on black.
    bool drawn = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 3s;
         !drawn && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
        int w = 0, h = 0;
        const auto pixels = windowPixels(d, window, w, h);
        drawn = pixels[0] == 0 &&
                std::find(pixels.begin(), pixels.begin() + 20 * 640, 0xFFFFFFu) != pixels.begin() + 20 * 640;
    }
    EXPECT_TRUE(drawn) << program.output();
}

TEST(Visibility, OwnWindowPausesWhileUnmappedOrCoveredAndGoesOnAfterwards) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    Program program({"-fps-log"}, x.name());
    const Window window = findWindowNamed(d, "Zephyrine");
    ASSERT_NE(window, 0u) << program.output();
    Window cover = 0;
    const struct {
        const char* what;
        std::function<void()> hide, show;
    } ways[] = {
        {"unmapped", [&] { XUnmapWindow(d, window); }, [&] { XMapWindow(d, window); }},
        {"covered", [&] { cover = createTestWindow(d, 800, 600); }, [&] { XDestroyWindow(d, cover); }},
    };
    for (const auto& way : ways) {
        ASSERT_NE(waitForLine(program, "frames per second", program.output().size()), std::string::npos);
        EXPECT_GT(lastComposed(program), 0) << way.what << '\n' << program.output();
        way.hide();
        XSync(d, False);
        EXPECT_NE(waitForLine(program, "frames per second (0 composed)", program.output().size()),
                  std::string::npos)
            << way.what << '\n'
            << program.output();
        way.show();
        XSync(d, False);
        // One line may still cover the paused time; the one after it is all frames.
        waitForLine(program, "frames per second", program.output().size());
        ASSERT_NE(waitForLine(program, "frames per second", program.output().size()), std::string::npos);
        EXPECT_GT(lastComposed(program), 20) << way.what << '\n' << program.output();
    }
}

TEST(Visibility, AVirtualRootIsDrawnEvenWhenUnmapped) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const Window virtualRoot = createTestWindow(x.display(), 500, 400);
    Program program({"-root", "-fps-log"}, x.name(), {"XSCREENSAVER_WINDOW=" + std::to_string(virtualRoot)});
    ASSERT_NE(waitForLine(program, "frames per second", 0), std::string::npos) << program.output();
    XUnmapWindow(x.display(), virtualRoot);
    XSync(x.display(), False);
    waitForLine(program, "frames per second", program.output().size());
    ASSERT_NE(waitForLine(program, "frames per second", program.output().size()), std::string::npos);
    EXPECT_GT(lastComposed(program), 20) << program.output();
}

void sendKey(Display* display, Window window, KeySym symbol) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, symbol);
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, KeyPressMask, &event);
    XSync(display, False);
}

void sendClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

TEST(OwnWindowEnds, OnEscapeQOrTheCloseButtonAndOnNothingElse) {
    const struct {
        const char* what;
        void (*send)(Display*, Window);
    } ways[] = {
        {"Escape", [](Display* d, Window w) { sendKey(d, w, XK_Escape); }},
        {"q", [](Display* d, Window w) { sendKey(d, w, XK_q); }},
        {"close button", sendClose},
    };
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    for (const auto& way : ways) {
        // The rate is drawn, and nothing is written: a daemon's log would fill up a line a second.
        Program program({"-fps", "-seed", "1"}, x.name());
        const Window window = findWindowNamed(x.display(), "Zephyrine");
        ASSERT_NE(window, 0u) << program.output();
        sendKey(x.display(), window, XK_space);
        std::this_thread::sleep_for(1200ms);
        ASSERT_TRUE(program.running()) << way.what << ": ended on Space\n" << program.output();
        way.send(x.display(), window);
        EXPECT_EQ(program.waitFor(2s), 0) << way.what << '\n' << program.output();
        EXPECT_EQ(program.output(), "");
    }
}

TEST(ForeignWindow, DrawsIntoTheGivenWindowAndEndsWhenItIsDestroyed) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const Window window = createTestWindow(x.display(), 800, 600);
    Program program({"-window-id", std::to_string(window), "-seed", "3", "-frames", "30"}, x.name());
    EXPECT_EQ(waitForPicture(x.display(), window, expectedWindow(3, 30, 800, 600), 1.0), 1.0)
        << program.output();
    resize(x.display(), window, 400, 300);
    EXPECT_EQ(waitForPicture(x.display(), window, expectedWindow(3, 30, 400, 300), 1.0), 1.0);

    XDestroyWindow(x.display(), window);
    XSync(x.display(), False);
    EXPECT_EQ(program.waitFor(1s), 0) << program.output();
}

TEST(ForeignWindow, IsLeftAloneWhileItLivesWhateverItsInput) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const Window window = createTestWindow(x.display(), 320, 240);
    // A daemon's window takes the input; the program must not compete for it.
    XSelectInput(x.display(), window, KeyPressMask | ButtonPressMask);
    Program program({"-window-id", "0x" +
                                       [&] {
                                           char text[16];
                                           std::snprintf(text, sizeof text, "%lx", window);
                                           return std::string(text);
                                       }()},
                    x.name());
    std::this_thread::sleep_for(300ms);
    sendKey(x.display(), window, XK_Escape);
    sendKey(x.display(), window, XK_q);
    sendClose(x.display(), window);
    EXPECT_FALSE(program.waitFor(1s).has_value()) << program.output();
    XDestroyWindow(x.display(), window);
    XSync(x.display(), False);
    EXPECT_EQ(program.waitFor(1s), 0) << program.output();
}

// A window of a depth-32 visual with alpha, as compositing desktops make: the frame must arrive
// opaque, alpha all ones, through either output.
TEST(ForeignWindow, DrawsOpaqueIntoAWindowWithAlpha) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    XVisualInfo argb{};
    ASSERT_TRUE(XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &argb)) << "no depth-32 visual";
    const Window window = createTestWindow(d, argb, 640, 480);
    const auto expected = expectedWindow(9, 10, 640, 480);
    for (const std::string& scaler : scalers) {
        std::vector<std::string> args{"-window-id", std::to_string(window), "-seed", "9", "-frames", "10"};
        args.push_back(scaler);
        Program program(args, x.name());
        EXPECT_EQ(waitForPicture(d, window, expected, 1.0), 1.0) << program.output();
        XImage* image = XGetImage(d, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 17, 400) >> 24, 0xFFu) << scaler;
        XDestroyImage(image);
        XClearWindow(d, window);
    }
}

TEST(Root, DrawsOnTheRootOrTheVirtualRootThatTheEnvironmentNames) {
    Xvfb x("1024x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    {
        Program program({"-root", "-seed", "5", "-frames", "20"}, x.name());
        EXPECT_EQ(waitForPicture(x.display(), DefaultRootWindow(x.display()),
                                 expectedWindow(5, 20, 1024, 768), 1.0),
                  1.0)
            << program.output();
        EXPECT_TRUE(program.running());
    }
    const Window virtualRoot = createTestWindow(x.display(), 500, 400);
    Program program({"-root", "-seed", "5", "-frames", "20"}, x.name(),
                    {"XSCREENSAVER_WINDOW=" + std::to_string(virtualRoot)});
    EXPECT_EQ(waitForPicture(x.display(), virtualRoot, expectedWindow(5, 20, 500, 400), 1.0), 1.0)
        << program.output();
    XDestroyWindow(x.display(), virtualRoot);
    XSync(x.display(), False);
    EXPECT_EQ(program.waitFor(1s), 0) << program.output();
}

// The built-in art written to a folder, except that every colour of the meadow is one red.
std::string redMeadowFolder() {
    char pattern[] = "/tmp/zephyrine-pictures-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string error;
    const auto write = [&](const PictureEntry& entry) {
        const PictureBytes original = builtinPictures().find(entry.number);
        Picture picture;
        ASSERT_TRUE(decodePicture(original, entry, picture, error)) << error;
        std::vector<std::uint8_t> bytes(original.data, original.data + original.size);
        if (entry.bank == PictureBank::background) {
            const std::size_t palette = static_cast<std::size_t>(picture.palette - original.data);
            for (int i = 0; i < picture.paletteEntries; ++i) {
                std::copy_n("\x00\x00\xFF\x00", 4, bytes.data() + palette + 4 * static_cast<std::size_t>(i));
            }
        }
        const std::string path = folder + "/" + std::to_string(entry.number) + ".bmp";
        ASSERT_TRUE(writePictureBmp(path, PictureBytes{bytes.data(), bytes.size()},
                                    static_cast<std::size_t>(picture.rows - original.data), error))
            << error;
    };
    for (const PictureEntry& entry : pictureTable) write(entry);
    return folder;
}

TEST(Pictures, AFolderReplacesTheBuiltInArt) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const std::string folder = redMeadowFolder();
    // The first frame holds no insect: the whole root is the meadow, all red.
    Program program({"-root", "-frames", "1", "-pictures", folder}, x.name());
    const std::vector<std::uint32_t> red(1024 * 768, 0xFF0000);
    EXPECT_EQ(waitForPicture(x.display(), DefaultRootWindow(x.display()), red, 1.0), 1.0) << program.output();
    std::filesystem::remove_all(folder);
}

TEST(Display, LosingItEndsTheProgramWithAMessage) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Program program({"-root"}, x.name());
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(program.running()) << program.output();
    x.kill();
    EXPECT_EQ(program.waitFor(2s), 1) << program.output();
    EXPECT_NE(program.output().find("zephyrine: lost the connection to the X display"), std::string::npos)
        << program.output();
}

TEST(Errors, BadCommandLinesAndWindowsGetAMessageAndAFailingStatus) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const std::string& display = x.name();
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        int status;
        std::string message;
    } cases[] = {
        {{"-bogus"}, {}, 2, "zephyrine: unknown option '-bogus'"},
        {{"-max-insects", "0"}, {}, 2, "bad value '0' for -max-insects"},
        {{"-window-id"}, {}, 2, "option -window-id needs a value"},
        {{"-window-id", "0x7ffffff"}, {}, 1, "zephyrine: window 0x7ffffff does not exist"},
        {{"-window-id", "123"}, {}, 1, "zephyrine: window 0x7b does not exist"},
        {{"-root"}, {"XSCREENSAVER_WINDOW=junk"}, 1, "XSCREENSAVER_WINDOW is not a window id: 'junk'"},
        {{"-root"}, {"XSCREENSAVER_WINDOW=0x7ffffff"}, 1, "window 0x7ffffff does not exist"},
        {{"-pictures", "/nonexistent"}, {}, 1, "zephyrine: "},
        {{}, {"DISPLAY=:65000"}, 1, "zephyrine: cannot open the X display ':65000'"},
        // Xlib opens these, with a default screen that does not exist.
        {{},
         {"DISPLAY=" + display + ".-1"},
         1,
         "cannot open the X display '" + display + ".-1': no screen -1"},
        {{"-root"},
         {"DISPLAY=" + display + ".-2"},
         1,
         "cannot open the X display '" + display + ".-2': no screen -2"},
        {{"-root"},
         {"DISPLAY=" + display + ".5"},
         1,
         "cannot open the X display '" + display + ".5': no screen 5"},
    };
    for (const auto& c : cases) {
        Program program(c.args, x.name(), c.env);
        EXPECT_EQ(program.waitFor(5s), c.status) << c.message;
        EXPECT_NE(program.output().find(c.message), std::string::npos) << program.output();
    }
    Program help({"-help"}, x.name());
    EXPECT_EQ(help.waitFor(5s), 0);
    EXPECT_NE(help.output().find("usage: zephyrine"), std::string::npos);
}

// A daemon starts one program for each monitor in the same second; each must fly its own way.
TEST(Start, ProgramsStartedInTheSameSecondPrintDifferentSeeds) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Program first({"-root", "-frames", "1"}, x.name());
    Program second({"-root", "-frames", "1"}, x.name());
    ASSERT_NE(waitForLine(first, "zephyrine: seed ", 0), std::string::npos) << first.output();
    ASSERT_NE(waitForLine(second, "zephyrine: seed ", 0), std::string::npos) << second.output();
    waitForLine(first, "\n", 0);
    waitForLine(second, "\n", 0);
    EXPECT_NE(first.output(), second.output());
}

// The log's first line names the output and what chose it: on Xvfb, which has no DRI3, the
// program's own scaler unless -xrender asks for the server's.
TEST(Start, TheLogSaysWhichScalerDrawsAndWhy) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{}, "drawing with own scaler, shared memory (the X server has no DRI3: "},
        {{"-no-shm"}, "drawing with own scaler (the X server has no DRI3: "},
        {{"-no-xrender"}, "drawing with own scaler, shared memory (as -no-xrender asks)"},
        {{"-xrender"}, "drawing with XRender, shared pixmap (as -xrender asks)"},
        {{"-xrender", "-no-shm"}, "drawing with XRender (as -xrender asks)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-root", "-fps-log", "-seed", "1", "-frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Program program(args, x.name());
        EXPECT_NE(waitForLine(program, c.line, 0), std::string::npos) << program.output();
    }
}

// Started with standard error closed, the program would get descriptor 2 for its X connection
// and write its log into it, and then draw nothing.
TEST(Start, AClosedStandardErrorIsNotTheConnection) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Program program({"-root", "-fps-log", "-seed", "5", "-frames", "20"}, x.name(), {}, true);
    const Window root = DefaultRootWindow(x.display());
    const auto expected = expectedWindow(5, 20, 1024, 768);
    EXPECT_EQ(waitForPicture(x.display(), root, expected, 1.0), 1.0);
    std::this_thread::sleep_for(1500ms);  // a rate line or more
    ASSERT_TRUE(program.running());
    EXPECT_EQ(waitForPicture(x.display(), root, expected, 1.0), 1.0);
    char target[64] = {};
    const std::string fd2 = "/proc/" + std::to_string(program.programPid()) + "/fd/2";
    ASSERT_GT(readlink(fd2.c_str(), target, sizeof target - 1), 0) << fd2;
    EXPECT_STREQ(target, "/dev/null");
}

// `pixels` (0xRRGGBB) with only the top bits of each channel that the window's visual keeps.
std::vector<std::uint32_t> atPrecisionOf(Display* display, Window window, std::vector<std::uint32_t> pixels) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    const auto kept = [](unsigned long mask) {
        const int bits = std::min(8, __builtin_popcountl(mask));
        return (0xFFu << (8 - bits)) & 0xFFu;
    };
    const Visual* visual = attributes.visual;
    const std::uint32_t precision =
        kept(visual->red_mask) << 16 | kept(visual->green_mask) << 8 | kept(visual->blue_mask);
    for (std::uint32_t& pixel : pixels) pixel &= precision;
    return pixels;
}

// Every TrueColor depth, on every output: 640x480, so that both scalers copy pixel for pixel and
// the whole root matches the frame at the precision of the screen's channels.
class Depth : public testing::TestWithParam<std::tuple<int, std::vector<std::string>>> {};

TEST_P(Depth, TheRootShowsTheMeadowInTheScreensOwnChannels) {
    const auto& [depth, mode] = GetParam();
    Xvfb x("640x480x" + std::to_string(depth));
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const Window root = DefaultRootWindow(x.display());
    const auto expected = atPrecisionOf(x.display(), root, expectedWindow(5, 20, 640, 480));
    std::vector<std::string> args{"-root", "-seed", "5", "-frames", "20"};
    args.insert(args.end(), mode.begin(), mode.end());
    Program program(args, x.name());
    EXPECT_EQ(waitForPicture(x.display(), root, expected, 1.0), 1.0) << program.output();
    EXPECT_TRUE(program.running()) << program.output();
}

INSTANTIATE_TEST_SUITE_P(Outputs, Depth,
                         testing::Combine(testing::Values(15, 16, 24, 30),
                                          testing::Values(std::vector<std::string>{"-xrender"},
                                                          std::vector<std::string>{"-no-xrender"},
                                                          std::vector<std::string>{"-no-xrender",
                                                                                   "-no-shm"})));

// Only TrueColor shows a pixel value as its colour: a DirectColor window (whose colormap may be
// all black) and a PseudoColor root are refused at the start, whichever output would draw.
TEST(Depth, WindowsOfOtherVisualClassesAreRefusedOnEveryOutput) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    XVisualInfo direct{};
    ASSERT_TRUE(XMatchVisualInfo(d, DefaultScreen(d), 24, DirectColor, &direct)) << "no DirectColor visual";
    const Window window = createTestWindow(d, direct, 320, 240);
    Xvfb eightBit("640x480x8");
    ASSERT_TRUE(eightBit.ok()) << "Xvfb did not start";
    const struct {
        std::vector<std::string> args;
        const std::string& display;
        const char* visual;
    } cases[] = {
        {{"-window-id", std::to_string(window)}, x.name(), "DirectColor"},
        {{"-root"}, eightBit.name(), "PseudoColor"},
    };
    for (const auto& c : cases) {
        for (const std::string& scaler : scalers) {
            std::vector<std::string> args = c.args;
            args.push_back(scaler);
            Program program(args, c.display);
            EXPECT_EQ(program.waitFor(5s), 1) << program.output();
            EXPECT_NE(program.output().find(std::string("its visual is ") + c.visual +
                                            ", and only TrueColor visuals can be drawn"),
                      std::string::npos)
                << program.output();
        }
    }
    // The program's own window finds a TrueColor visual of its own on the 8-bit screen.
    Program own({"-seed", "2", "-frames", "5"}, eightBit.name());
    const Window ownWindow = findWindowNamed(eightBit.display(), "Zephyrine");
    ASSERT_NE(ownWindow, 0u) << own.output();
    EXPECT_EQ(
        waitForPicture(eightBit.display(), ownWindow,
                       atPrecisionOf(eightBit.display(), ownWindow, expectedWindow(2, 5, 640, 480)), 1.0),
        1.0)
        << own.output();
}

// An 8-bit screen also has a TrueColor visual of 8 bits a pixel, which only XRender can write: the
// server's scaler draws there even without DRI3, and asked for, the program's own refuses it.
TEST(Depth, AWindowOnlyXRenderCanWriteIsDrawnByItUnlessTheOwnScalerIsAsked) {
    Xvfb x("640x480x8");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    XVisualInfo trueColor{};
    ASSERT_TRUE(XMatchVisualInfo(d, DefaultScreen(d), 8, TrueColor, &trueColor))
        << "no 8-bit TrueColor visual";
    const Window window = createTestWindow(d, trueColor, 640, 480);
    const std::vector<std::string> args{"-window-id", std::to_string(window), "-seed", "2", "-frames", "5"};

    std::vector<std::string> logged = args;
    logged.push_back("-fps-log");
    Program program(logged, x.name());
    EXPECT_NE(waitForLine(program, "drawing with XRender", 0), std::string::npos) << program.output();
    EXPECT_EQ(waitForPicture(d, window, atPrecisionOf(d, window, expectedWindow(2, 5, 640, 480)), 1.0), 1.0)
        << program.output();

    std::vector<std::string> own = args;
    own.push_back("-no-xrender");
    Program refused(own, x.name());
    EXPECT_EQ(refused.waitFor(5s), 1) << refused.output();
    EXPECT_NE(refused.output().find("own scaler cannot write pixels of depth 8 in 8 bits"), std::string::npos)
        << refused.output();
}

// A 16:9 screen: the first frame (the meadow alone) lands where each rule puts it, worked out here
// by hand, with black bars beside it for fit; on both outputs.
TEST(Scaling, TheMeadowKeepsItsShapeOnAWideScreen) {
    Xvfb x("1920x1080x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const Window root = DefaultRootWindow(x.display());
    const struct {
        const char* scaling;
        PixelRect picture;
    } rules[] = {
        {"cover", {0, -180, 1920, 1440}},  // 3x: the top and bottom 60 frame rows cropped
        {"fit", {240, 0, 1440, 1080}},     // 2.25x, with bars 240 wide
        {"stretch", {0, 0, 1920, 1080}},
    };
    for (const auto& rule : rules) {
        for (const std::string& scaler : scalers) {
            SCOPED_TRACE(std::string(rule.scaling) + ' ' + scaler);
            XSetWindowBackground(x.display(), root, 0x808080);  // grey: the bars must be painted
            XClearWindow(x.display(), root);
            XSync(x.display(), False);  // before the program draws its one frame
            std::vector<std::string> args{"-root", "-seed", "8", "-frames", "1", "-scaling", rule.scaling};
            args.push_back(scaler);
            Program program(args, x.name());
            const double share = scaler == "-xrender" ? serverScaled : 1.0;
            EXPECT_GE(
                waitForPicture(x.display(), root, expectedWindow(8, 1, 1920, 1080, rule.picture), share),
                share)
                << program.output();
        }
    }
}

// With fit, the rate stands in the picture's corner, not over a bar.
TEST(Scaling, TheRateFollowsThePicture) {
    Xvfb x("1920x1080x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Program program({"-root", "-fps", "-scaling", "fit"}, x.name());
    const Window root = DefaultRootWindow(x.display());
    bool inCorner = false, onBar = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         !inCorner && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(100ms)) {
        int w = 0, h = 0;
        const auto pixels = windowPixels(x.display(), root, w, h);
        for (int y = 0; y < 60; ++y) {
            for (int xPos = 0; xPos < 600; ++xPos) {
                const bool white = pixels[static_cast<std::size_t>(y * w + xPos)] == 0xFFFFFF;
                (xPos < 240 ? onBar : inCorner) |= white;
            }
        }
    }
    EXPECT_TRUE(inCorner) << program.output();
    EXPECT_FALSE(onBar);
}

// A desk of two monitors of different shapes, one root across both: each monitor shows the whole
// meadow by the rule, the same frame. (What lies on neither monitor has no pixels to read.)
TEST(Scaling, EachMonitorOfTheRootShowsItsOwnPicture) {
    Xvfb host("2400x1100x24");
    ASSERT_TRUE(host.ok()) << "Xvfb did not start";
    Xephyr x(host, {"1280x1024+0+0", "1024x576+1280+0"});
    ASSERT_TRUE(x.ok()) << "Xephyr did not start";
    const Window root = DefaultRootWindow(x.display());
    for (const std::string& scaler : scalers) {
        SCOPED_TRACE(scaler);
        std::vector<std::string> args{"-root", "-seed", "6", "-frames", "1"};
        args.push_back(scaler);
        Program program(args, x.name());
        // The left head is 5:4, the right one 16:9: one picture over both would be squashed.
        const struct {
            PixelRect head, picture;
        } heads[] = {{{0, 0, 1280, 1024}, {-42, 0, 1365, 1024}}, {{1280, 0, 1024, 576}, {0, -96, 1024, 768}}};
        // Both heads' pixels one after the other, as the root holds them.
        const auto onHeads = [&](const std::vector<std::uint32_t>& all, int rootWidth) {
            std::vector<std::uint32_t> pixels;
            for (const auto& head : heads) {
                for (int y = head.head.y; y < head.head.y + head.head.height; ++y) {
                    pixels.insert(pixels.end(), all.begin() + y * rootWidth + head.head.x,
                                  all.begin() + y * rootWidth + head.head.x + head.head.width);
                }
            }
            return pixels;
        };
        std::vector<std::uint32_t> expected;
        for (const auto& head : heads) {
            const auto own = expectedWindow(6, 1, head.head.width, head.head.height, head.picture);
            expected.insert(expected.end(), own.begin(), own.end());
        }
        const double share = scaler == "-xrender" ? serverScaled : 1.0;
        double best = 0;
        for (const auto deadline = std::chrono::steady_clock::now() + 10s;
             best < share && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
            int w = 0, h = 0;
            const auto pixels = windowPixels(x.display(), root, w, h);
            best = std::max(best, matchingShare(onHeads(pixels, w), expected));
        }
        EXPECT_GE(best, share) << program.output();
    }
}

// What window managers and task bars read: the process and its host, the size it asks for, and the
// saver's own icon (a butterfly on a clear ground).
TEST(OwnWindowProperties, NameItsProcessItsSizeAndItsIcon) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    Program program({"-seed", "1"}, x.name());
    const Window window = findWindowNamed(d, "Zephyrine");
    ASSERT_NE(window, 0u) << program.output();
    const auto cardinals = [&](const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1 << 16, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            format == 32) {
            // Xlib hands 32-bit items over as longs, sign-extended.
            for (unsigned long i = 0; i < count; ++i) {
                values.push_back(reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFFul);
            }
        }
        if (data) XFree(data);
        return values;
    };
    EXPECT_EQ(cardinals("_NET_WM_PID"),
              (std::vector<unsigned long>{static_cast<unsigned long>(program.programPid())}));
    XTextProperty machine{};
    ASSERT_TRUE(XGetWMClientMachine(d, window, &machine));
    EXPECT_GT(machine.nitems, 0u);
    XFree(machine.value);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PSize);
    EXPECT_EQ(std::pair(hints.width, hints.height), std::pair(640, 480));

    const auto icon = cardinals("_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(std::pair(icon[0], icon[1]), std::pair(32ul, 32ul));
    int clear = 0, opaque = 0, orange = 0;
    for (std::size_t i = 2; i < icon.size(); ++i) {
        const unsigned long alpha = icon[i] >> 24;
        clear += alpha == 0 && (icon[i] & 0xFFFFFF) == 0;
        opaque += alpha == 0xFF;
        orange += (icon[i] & 0xFFFFFF) == 0xFAAA28;  // the upper wings
    }
    EXPECT_EQ(clear + opaque, 32 * 32);
    EXPECT_EQ(icon[2], 0u) << "the corner is clear";
    EXPECT_GT(opaque, 200);
    EXPECT_GT(orange, 20);
}

// The same through RandR's monitors, as a desk with one screen driving two outputs has them: a
// 2048x768 root made of two 1024x768 monitors shows two whole pictures, not one cropped across both.
TEST(Scaling, EachRandRMonitorShowsItsOwnPicture) {
    Xvfb x("2048x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    Display* d = x.display();
    const Window root = DefaultRootWindow(d);
    ASSERT_TRUE(setRandRMonitors(d, {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}))
        << "the server did not take the two monitors";

    Program program({"-root", "-seed", "4", "-frames", "1", "-no-xrender"}, x.name());
    const auto one = expectedWindow(4, 1, 1024, 768);
    std::vector<std::uint32_t> expected(2048 * 768);
    for (int y = 0; y < 768; ++y) {
        for (const int left : {0, 1024}) {
            std::copy_n(one.begin() + y * 1024, 1024, expected.begin() + y * 2048 + left);
        }
    }
    EXPECT_EQ(waitForPicture(d, root, expected, 1.0), 1.0) << program.output();
}

}  // namespace
