// GoogleTest comes before Xlib, whose macros (None, Bool) would break its templates.
// clang-format off
#include <gtest/gtest.h>
// clang-format on
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "insects/random.h"
#include "render/image.h"
#include "saver/pictures/builtin_pictures.h"
#include "scene/picture.h"
#include "scene/picture_table.h"
#include "scene/scene.h"
#include "tools/render/image_files.h"
#include "x11_host/frame_pixels.h"
#include "x11_host/tests/x11_session.h"

namespace {

using namespace std::chrono_literals;

// The frame the program shows after `frames` frames of `seed`, composed here as the headless
// renderer does and scaled to `width` x `height` by the program's own scaler.
std::vector<std::uint32_t> expectedWindow(std::uint32_t seed, int frames, int width, int height) {
    seedRandom(seed);
    maxInsects = 20;
    auto scene = std::make_unique<Scene>(builtinPictures());
    EXPECT_TRUE(scene->load());
    for (int i = 0; i < frames; ++i) scene->composeFrame();
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frameWidth) * frameHeight);
    convertFrame(scene->frameHeader, scene->framePixels(), PixelLayout{16, 8, 0, 0}, frame.data(),
                 frameWidth);
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    scaleImage(frame.data(), frameWidth, frameHeight, frameWidth, scaled.data(), width, height, width);
    return scaled;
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

const std::vector<std::string> outputModes[] = {{}, {"-no-xrender"}, {"-no-shm"}, {"-no-xrender", "-no-shm"}};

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
        Program program({"-fps"}, x.name());
        const Window window = findWindowNamed(x.display(), "Zephyrine");
        ASSERT_NE(window, 0u) << program.output();
        sendKey(x.display(), window, XK_space);
        std::this_thread::sleep_for(1200ms);
        ASSERT_TRUE(program.running()) << way.what << ": ended on Space\n" << program.output();
        way.send(x.display(), window);
        EXPECT_EQ(program.waitFor(2s), 0) << way.what << '\n' << program.output();
        EXPECT_NE(program.output().find("frames per second"), std::string::npos) << program.output();
    }
}

TEST(ForeignWindow, DrawsIntoTheGivenWindowAndEndsWhenItIsDestroyed) {
    Xvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const Window window = createTestWindow(x.display(), 800, 600);
    Program program({"-window-id", std::to_string(window), "-seed", "3", "-frames", "30"}, x.name());
    EXPECT_GE(waitForPicture(x.display(), window, expectedWindow(3, 30, 800, 600), serverScaled),
              serverScaled)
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
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(d, DefaultRootWindow(d), argb.visual, AllocNone);
    const Window window = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 640, 480, 0, 32, InputOutput,
                                        argb.visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XMapWindow(d, window);
    XSync(d, False);
    const auto expected = expectedWindow(9, 10, 640, 480);
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"-no-xrender"}}) {
        std::vector<std::string> args{"-window-id", std::to_string(window), "-seed", "9", "-frames", "10"};
        args.insert(args.end(), mode.begin(), mode.end());
        Program program(args, x.name());
        EXPECT_EQ(waitForPicture(d, window, expected, 1.0), 1.0) << program.output();
        XImage* image = XGetImage(d, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 17, 400) >> 24, 0xFFu) << (mode.empty() ? "XRender" : "software");
        XDestroyImage(image);
        XClearWindow(d, window);
    }
}

TEST(Root, DrawsOnTheRootOrTheVirtualRootThatTheEnvironmentNames) {
    Xvfb x("1024x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    {
        Program program({"-root", "-seed", "5", "-frames", "20"}, x.name());
        EXPECT_GE(waitForPicture(x.display(), DefaultRootWindow(x.display()),
                                 expectedWindow(5, 20, 1024, 768), serverScaled),
                  serverScaled)
            << program.output();
        EXPECT_TRUE(program.running());
    }
    const Window virtualRoot = createTestWindow(x.display(), 500, 400);
    Program program({"-root", "-seed", "5", "-frames", "20"}, x.name(),
                    {"XSCREENSAVER_WINDOW=" + std::to_string(virtualRoot)});
    EXPECT_GE(waitForPicture(x.display(), virtualRoot, expectedWindow(5, 20, 500, 400), serverScaled),
              serverScaled)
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
        if (entry.number == backgroundPicture) {
            const std::size_t palette = static_cast<std::size_t>(picture.palette - original.data);
            for (int i = 0; i < picture.paletteEntries; ++i)
                std::copy_n("\x00\x00\xFF\x00", 4, bytes.data() + palette + 4 * static_cast<std::size_t>(i));
        }
        const std::string path = folder + "/" + std::to_string(entry.number) + ".bmp";
        ASSERT_TRUE(writePictureBmp(path, PictureBytes{bytes.data(), bytes.size()},
                                    static_cast<std::size_t>(picture.rows - original.data), error))
            << error;
    };
    write(PictureEntry{backgroundPicture, frameWidth, frameHeight});
    for (const PictureEntry& entry : wingPictures) write(entry);
    for (const PictureEntry& entry : bodyPictures) write(entry);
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
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        int status;
        const char* message;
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

}  // namespace
