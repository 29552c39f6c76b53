#include "winfw/app.h"

#include <cstdlib>

namespace winfw {
namespace {
App* theApp = nullptr;

// The registry calls take names in the system's code page, as the file name used to arrive.
std::string ansi(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, result.data(), length, nullptr, nullptr);
    return result;
}
}  // namespace

App::App() {
    theApp = this;
}

App::~App() {
    if (theApp == this) theApp = nullptr;
}

App* App::current() {
    return theApp;
}

bool App::InitInstance() {
    return false;
}

int App::ExitInstance() {
    return quitCode_;
}

void App::WinHelp(DWORD_PTR, UINT) {}

void App::OnHelp() {
    WinHelp(0, HELP_FINDER);
}

int App::run() {
    instance = GetModuleHandleA(nullptr);
    appName = baseName(ansi(programPath()));
    arguments.clear();
    for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);

    if (InitInstance()) {
        MSG msg;
        BOOL got;
        while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0 && got != -1) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (got == 0) quitCode_ = static_cast<int>(msg.wParam);
    }
    return ExitInstance();
}

void App::SetRegistryKey(const char* key) {
    registryKey_ = key;
}

HKEY App::openSectionKey(const char* section) {
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS) {
        return nullptr;
    }
    // Each missing key below "software" is created, on reading as on writing.
    HKEY key = software;
    for (const std::string& name : {registryKey_, appName, std::string(section)}) {
        HKEY next = nullptr;
        LONG status = RegCreateKeyExA(key, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_READ | KEY_WRITE, nullptr, &next, nullptr);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) return nullptr;
        key = next;
    }
    return key;
}

int App::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    HKEY key = openSectionKey(section);
    if (!key) return defaultValue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return defaultValue;
    return static_cast<int>(value);
}

bool App::WriteProfileInt(const char* section, const char* entry, int value) {
    HKEY key = openSectionKey(section);
    if (!key) return false;
    DWORD data = static_cast<DWORD>(value);
    LONG status = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::string baseName(const std::string& path) {
    std::string::size_type slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// A launcher may start the program by its 8.3 name; the long form keeps the settings key, which
// comes from the name, the same for every name of the one file.
std::wstring programPath() {
    constexpr std::size_t longestPath = 32768;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= longestPath) return {};
        path.resize(path.size() * 2);
    }
    const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return path;
    std::wstring longPath(needed, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), longPath.data(), needed);
    if (length == 0 || length >= needed) return path;
    longPath.resize(length);
    return longPath;
}

}  // namespace winfw

// Lives in this file so that the program's application object, which pulls this file out of
// the library, also brings the entry point.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    winfw::App* app = winfw::App::current();
    return app ? app->run() : 1;
}
