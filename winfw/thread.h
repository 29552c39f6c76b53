#pragma once
// A worker thread running a plain function with one pointer argument:
//   winfw::Thread* t = winfw::Thread::begin(work, &data);   // null when it could not start
//   ... t->join(); delete t;
// The thread's main window is the application's main window at the moment it starts, as
// mainWindow() tells the function.
#include <windows.h>

#include <thread>

namespace winfw {

class Thread {
public:
    using Procedure = void (*)(void* argument);

    static Thread* begin(Procedure procedure, void* argument);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void join();
    // On a thread started here: the main window captured at its start; elsewhere null.
    static HWND mainWindow();

private:
    Thread() = default;
    std::thread thread_;
};

}  // namespace winfw
