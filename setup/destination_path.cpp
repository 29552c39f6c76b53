/*
 * Builds the saver's destination in place, checking the full length before anything is appended.
 */
#include "destination_path.h"

#include <cstring>

namespace {
constexpr char system32Folder[] = "\\SYSTEM32";
constexpr char saverFileName[] = "\\Zephyrine.scr";
constexpr DWORD windows95Family = 0x80000000;
}  // namespace

bool appendDestination(char (&path)[MAX_PATH], DWORD version) {
    const bool ntFamily = (version & windows95Family) == 0;
    const std::size_t directory = strnlen(path, MAX_PATH);
    // The final 1 is for the terminator. "C:\WINDOWS" on the NT family needs 10 + 9 + 14 + 1 = 34
    // characters.
    const std::size_t needed =
        directory + (ntFamily ? sizeof system32Folder - 1 : 0) + sizeof saverFileName - 1 + 1;
    if (directory == 0 || directory == MAX_PATH || needed > MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    if (ntFamily) lstrcatA(path, system32Folder);
    lstrcatA(path, saverFileName);
    return true;
}
