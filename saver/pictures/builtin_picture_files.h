#pragma once
// The BMP files built into the program, file header included.
#include <cstddef>

struct BuiltinPictureFile {
    int number;
    const unsigned char* bytes;
    std::size_t size;
};

extern const BuiltinPictureFile builtinPictureFiles[];
extern const std::size_t builtinPictureFileCount;
