// Fuzz target: any bytes as the contents of a BMP file in a picture folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_picture.h"
#include "pictures/folder_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureBytes bytes;
    std::string error;
    if (pictureFromFile(data, size, 1, bytes, error)) decodeAndConvert(bytes);
    return 0;
}
