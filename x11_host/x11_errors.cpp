#include "x11_host/x11_errors.h"

namespace {

// All X calls happen on one thread, so the trap in force needs no lock.
int* trapped = nullptr;

int onError(Display*, XErrorEvent* error) {
    if (trapped && *trapped == 0) *trapped = error->error_code;
    return 0;
}

}  // namespace

void installErrorHandlers(int (*onConnectionLost)(Display*)) {
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onConnectionLost);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), previous_(trapped) {
    XSync(display_, False);
    trapped = &code_;
}

ErrorTrap::~ErrorTrap() {
    finish();
    trapped = previous_;
}

int ErrorTrap::finish() {
    XSync(display_, False);
    return code_;
}
