#include "destination_path.h"

#include <cstring>

namespace {
constexpr char kSystem32[] = "\\SYSTEM32";
constexpr char kSaverFile[] = "\\Zephyrine.scr";
constexpr DWORD kWindows95Family = 0x80000000;
}  // namespace

bool appendDestination(char (&path)[MAX_PATH], DWORD version) {
    const bool ntFamily = (version & kWindows95Family) == 0;
    const std::size_t directory = strnlen(path, MAX_PATH);
    const std::size_t needed = directory + (ntFamily ? sizeof kSystem32 - 1 : 0) + sizeof kSaverFile - 1 + 1;
    if (directory == 0 || directory == MAX_PATH || needed > MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    if (ntFamily) lstrcatA(path, kSystem32);
    lstrcatA(path, kSaverFile);
    return true;
}
