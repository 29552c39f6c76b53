// A mapped plain window with no children, as a screen-saver daemon gives its programs: prints its
// id, then keeps it until killed. For the shell tests, which have no other way to make one.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plain_window WIDTH HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "plain_window: cannot open the display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                              static_cast<unsigned>(std::atoi(argv[1])),
                                              static_cast<unsigned>(std::atoi(argv[2])), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    for (XEvent event;;) XNextEvent(display, &event);
}
