#pragma once
// Little-endian fields of picture files, and the one form of their error messages.
#include <string>

#include "bmp/bmp.h"

// The fields are read as the BMP library reads them.
using bmp::readI32;
using bmp::readU16;
using bmp::readU32;

// Sets `error` to "picture <number>: <what>" and gives false, for `return pictureError(...)`.
inline bool pictureError(std::string& error, int number, const std::string& what) {
    error = "picture " + std::to_string(number) + ": " + what;
    return false;
}
