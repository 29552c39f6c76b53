#pragma once
// The pictures built into the program: each BMP file's bitmap, without its file header.
#include <cstddef>

struct BuiltinPictureFile {
    int number;
    const unsigned char* bytes;
    std::size_t size;
};

extern const BuiltinPictureFile builtinPictureFiles[];
extern const std::size_t builtinPictureFileCount;
