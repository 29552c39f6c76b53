/*
 * Starts a joinable worker on a plain function and gives it the main window through a thread-local
 * handle.
 */
#include "winfw/thread.h"

#include <system_error>

#include "winfw/app.h"
#include "winfw/window.h"

namespace winfw {
namespace {
thread_local HWND threadMainWindow = nullptr;
}

Thread* Thread::begin(Procedure procedure, void* argument) {
    App* app = App::current();
    // Read on the calling thread, so the worker keeps this handle even if mainWindow changes
    // later.
    HWND window = app && app->mainWindow ? app->mainWindow->hwnd : nullptr;
    auto* thread = new Thread;
    try {
        thread->thread_ = std::thread([procedure, argument, window] {
            threadMainWindow = window;
            procedure(argument);
        });
    } catch (const std::system_error&) {
        delete thread;
        return nullptr;
    }
    return thread;
}

Thread::~Thread() {
    // Destroying a std::thread that is still joinable would end the program.
    if (thread_.joinable()) thread_.join();
}

void Thread::join() {
    if (thread_.joinable()) thread_.join();
}

HWND Thread::mainWindow() {
    return threadMainWindow;
}

}  // namespace winfw
