// Stands in for the programs the installer starts (the saver, the read-me viewer): appends
// "<process creation time> <command line>" to the file named by ZEPHYRINE_STAND_IN_LOG, then
// idles in a message loop until the test ends it, so an installer that waited for it would be
// caught. The loop matters: WinExec waits until a started program is idle for input.
// The creation time orders the starts even when the processes reach their first line out of order.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char logName[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("ZEPHYRINE_STAND_IN_LOG", logName, sizeof logName);
    if (length == 0 || length >= sizeof logName) return 1;
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;

    char time[32];
    std::snprintf(time, sizeof time, "%llu ", ticks);
    const std::string line = time + std::string(GetCommandLineA()) + "\n";
    HANDLE log = CreateFileA(logName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(log);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
