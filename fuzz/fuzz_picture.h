#pragma once
// What both fuzz targets do with bytes that claim to be a picture: decode them and, when the decoder
// accepts them, convert them as the Scene would. Sanitizers catch any read past what was checked.
#include <cstdlib>
#include <string>

#include "pictures/picture.h"
#include "pictures/picture_fields.h"

// The size a picture is expected to have comes from its own header, so that inputs get past the
// size check to the palette and row checks behind it.
inline void decodeAndConvert(const PictureBytes& bytes) {
    PictureEntry expected{1, PictureBank::wing, 0, 0, 256};
    if (bytes.size >= 12) {
        expected.width = readI32(bytes.data + 4);
        expected.height = readI32(bytes.data + 8);
    }
    Picture picture;
    std::string error;
    if (!decodePicture(bytes, expected, picture, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    const Texture texture = pictureToTexture(picture);
    delete[] texture.pixels;
}
