#pragma once
// The application object. Define exactly one process-wide instance of a class derived from
// App; the library's WinMain runs it:
//   class MyApp : public winfw::App { bool InitInstance() override; };
//   MyApp theApp;
// InitInstance decides the run: true enters the message loop (which ends when the main window
// is destroyed or PostQuitMessage is called), false ends the program at once. ExitInstance runs
// in both cases and its result is the process exit code.
#include <windows.h>

#include <string>
#include <vector>

namespace winfw {

class Window;

class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual bool InitInstance();
    virtual int ExitInstance();  // the quit message's code, 0 when there was no loop
    virtual void WinHelp(DWORD_PTR data, UINT command);
    // The help command (ID_HELP) that no window handled ends here.
    virtual void OnHelp();

    int run();

    // Profile integers live under HKEY_CURRENT_USER\Software\<key>\<appName>\<section>.
    void SetRegistryKey(const char* key);
    int GetProfileInt(const char* section, const char* entry, int defaultValue);
    bool WriteProfileInt(const char* section, const char* entry, int value);

    static App* current();

    HINSTANCE instance = nullptr;
    std::string appName;                 // long program file name without directory and extension
    std::vector<std::string> arguments;  // command-line arguments after the program name
    Window* mainWindow = nullptr;        // its destruction ends the message loop

private:
    HKEY openSectionKey(const char* section);

    std::string registryKey_;
    int quitCode_ = 0;
};

// The program file's base name: "C:\\x\\Zephyrine.scr" gives "Zephyrine".
std::string baseName(const std::string& path);

// The full path of the program's own file, in its long form even when the program was started by
// its short 8.3 name; empty when the system cannot say.
std::wstring programPath();

}  // namespace winfw
