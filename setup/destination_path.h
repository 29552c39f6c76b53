#pragma once
#include <windows.h>

// Turns path, which holds the Windows directory, into the place the saver is copied to: on the
// NT family (top bit of the GetVersion value clear) "\SYSTEM32" is appended, then
// "\Zephyrine.scr". When path is empty or unterminated, or the result would not fit in MAX_PATH
// characters, path is left empty and false is returned: a cut path could name another file.
bool appendDestination(char (&path)[MAX_PATH], DWORD version);
