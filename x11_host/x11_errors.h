#pragma once
// X protocol errors. The program expects some: a window that a daemon destroys while a frame is
// on its way. Outside a trap every error is ignored, so none can end the program; a trap catches
// the errors of the requests made while it lives.
#include <X11/Xlib.h>

void installErrorHandlers(int (*onConnectionLost)(Display*));

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request so far; the first error code, or 0.
    int finish();

private:
    Display* display_;
    int* previous_;
    int code_ = 0;
};
