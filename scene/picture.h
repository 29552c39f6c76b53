#pragma once
// Checked decoding of the 8-bit palette pictures and their conversion to 24-bit images.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/dib.h"
#include "render/image.h"
#include "scene/picture_source.h"
#include "scene/picture_table.h"

// An 8-bit picture whose header, palette and rows have all been checked against its bytes.
// The pointers look into the PictureBytes it was decoded from.
struct Picture {
    int number = 0;
    int width = 0;
    int height = 0;
    int paletteEntries = 0;
    const std::uint8_t* palette = nullptr;  // paletteEntries entries of blue, green, red, reserved
    const std::uint8_t* rows = nullptr;     // height rows of indexStride bytes, bottom-up
    std::size_t indexStride = 0;
};

// Validates `bytes` as picture `expected.number` of size `expected.width` x `expected.height`
// before anything reads pixel memory. On failure `error` gets a sentence that names the picture.
bool decodePicture(const PictureBytes& bytes, const PictureEntry& expected, Picture& picture,
                   std::string& error);

// The header a picture's Texture gets: 24-bit, biSizeImage = height * rowStride(width).
BITMAPINFOHEADER textureHeaderFor(const Picture& picture);

// Writes the picture's exact palette colours into `pixels`, laid out as `layout` (24-bit, same
// width and height as the picture); the bytes after each row's colours are set to 0.
void convertPicture(const Picture& picture, const BITMAPINFOHEADER& layout, std::uint8_t* pixels);

// The Texture of a picture. Its pixels are a new[] block of biSizeImage bytes that the caller owns
// and releases with delete[].
Texture pictureToTexture(const Picture& picture);

// Finds, decodes and converts one picture of the table into a Texture (pixels owned as above).
bool loadTexture(const PictureSource& source, const PictureEntry& entry, Texture& texture,
                 std::string& error);

// Finds, decodes and converts the 640x480 meadow into `background` (frameBytes bytes).
bool loadBackground(const PictureSource& source, std::uint8_t* background, std::string& error);

// Checks all 48 pictures of the table; returns the first error, or an empty string.
std::string checkPictures(const PictureSource& source);
