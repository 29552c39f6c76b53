#pragma once
// Checked decoding of the 8-bit palette pictures and their conversion to 24-bit images.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp/dib.h"
#include "pictures/picture_source.h"
#include "pictures/picture_table.h"
#include "render/image.h"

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
// before anything reads pixel memory; the rows follow the palette. The palette may differ from
// the table's size as long as it holds every colour the rows use. On failure `error` gets a
// sentence that names the picture and the fault.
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

// The palette entries `height` rows of `width` colour indices need: one more than the highest
// index they use.
int paletteEntriesNeeded(const std::uint8_t* rows, std::size_t indexStride, int width, int height);
