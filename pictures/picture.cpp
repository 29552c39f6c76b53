/*
 * Turns the raw bytes of an 8-bit bitmap into a 24-bit texture in two stages. Decoding checks the
 * header, palette and rows against the byte count and the expected table entry, then fills a
 * Picture that merely points into those bytes. Conversion looks up each index in the palette
 * without checking anything again, so it must only be given a decoded Picture whose source bytes
 * are still alive. The order of the checks matters, because later ones rely on sizes that earlier
 * ones have bounded.
 */
#include "pictures/picture.h"

#include <algorithm>
#include <cstring>

#include "pictures/picture_fields.h"

namespace {

constexpr std::uint32_t coreHeaderSize = bmp::infoHeaderSize;
using bmp::maxPaletteEntries;
using bmp::paletteEntryBytes;

std::string sizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

bool decodePicture(const PictureBytes& bytes, const PictureEntry& expected, Picture& picture,
                   std::string& error) {
    const int n = expected.number;
    if (bytes.data == nullptr || bytes.size == 0) return pictureError(error, n, "not found");
    if (bytes.size < coreHeaderSize) return pictureError(error, n, "ends inside its header");

    const std::uint8_t* d = bytes.data;
    const BITMAPINFOHEADER header = bmp::readInfoHeader(d);
    const std::uint32_t headerSize = header.biSize;
    const std::int32_t width = header.biWidth;
    const std::int32_t height = header.biHeight;
    const std::uint16_t planes = header.biPlanes;
    const std::uint16_t bitCount = header.biBitCount;
    const std::uint32_t compression = header.biCompression;
    const std::uint32_t colours = header.biClrUsed;

    // The later header versions only append fields; the palette follows whichever is used.
    if (headerSize != coreHeaderSize && headerSize != 108 && headerSize != 124) {
        return pictureError(error, n, "unknown header size " + std::to_string(headerSize));
    }
    // Only the core header's length has been established so far; a declared size of 108 or 124
    // needs its own check before the palette is located after it.
    if (headerSize > bytes.size) return pictureError(error, n, "ends inside its header");
    if (width <= 0 || height == 0) {
        return pictureError(error, n, "has no pixels (" + sizeText(width, height) + ")");
    }
    if (height < 0) {
        return pictureError(error, n, "is stored top-down; only bottom-up pictures are supported");
    }
    if (width != expected.width || height != expected.height) {
        return pictureError(error, n,
                            "is " + sizeText(width, height) + " pixels, expected " +
                                sizeText(expected.width, expected.height));
    }
    if (planes != 1) return pictureError(error, n, "has " + std::to_string(planes) + " planes, expected 1");
    if (bitCount != 8) {
        return pictureError(error, n, "has " + std::to_string(bitCount) + " bits per pixel, expected 8");
    }
    if (compression != BI_RGB) {
        return pictureError(error, n, "is compressed; only uncompressed pictures are supported");
    }
    if (colours > maxPaletteEntries) {
        return pictureError(
            error, n, "declares " + std::to_string(colours) + " palette entries, at most 256 are allowed");
    }

    // In the BMP format a colour count of 0 stands for the full palette, so the raw field cannot
    // serve as the entry count.
    const std::uint64_t paletteEntries = bmp::storedPaletteEntries(colours);
    // With a 40-byte header and 16 stored entries of 4 bytes, the rows begin at byte 104.
    const std::uint64_t paletteEnd = headerSize + paletteEntries * paletteEntryBytes;
    if (paletteEnd > bytes.size) return pictureError(error, n, "ends inside the palette");

    // 64-bit arithmetic: a width and height below 2^31 each cannot overflow it.
    const std::uint64_t indexStride = bmp::rowStride(width, 8);
    const std::uint64_t rowsBytes = indexStride * static_cast<std::uint64_t>(height);
    // The palette check above keeps this unsigned subtraction from wrapping. Extra bytes after the
    // rows are accepted.
    if (rowsBytes > bytes.size - paletteEnd) return pictureError(error, n, "ends inside the pixel rows");

    const std::uint8_t* rows = d + paletteEnd;
    const int needed = paletteEntriesNeeded(rows, static_cast<std::size_t>(indexStride), width, height);
    if (static_cast<std::uint64_t>(needed) > paletteEntries) {
        // Name the first pixel at fault too: one stray pixel is the likely slip of a hand edit.
        const auto colourAt = [&](std::int32_t x, std::int32_t y) {
            return rows[static_cast<std::size_t>(y) * indexStride + static_cast<std::size_t>(x)];
        };
        // Scans in stored order, bottom row first. The loop needs no bound on y because needed >
        // paletteEntries proves that some pixel stops it: with 4 entries and a highest index of 6,
        // needed is 7. In a picture 10 rows high, a hit in stored row 0 is reported as row 9.
        std::int32_t x = 0, y = 0;
        while (colourAt(x, y) < paletteEntries) {
            if (++x < width) continue;
            x = 0;
            ++y;
        }
        // Rows are stored bottom-up; the position is given as a viewer counts it.
        return pictureError(error, n,
                            "palette has " + std::to_string(paletteEntries) + " entries, the picture needs " +
                                std::to_string(needed) + " (pixel (" + std::to_string(x) + ", " +
                                std::to_string(height - 1 - y) + ") uses colour " +
                                std::to_string(colourAt(x, y)) + ")");
    }

    // The output is written only after every check has passed, so a failed decode leaves the
    // caller's Picture unchanged.
    picture.number = n;
    picture.width = width;
    picture.height = height;
    picture.paletteEntries = static_cast<int>(paletteEntries);
    picture.palette = d + headerSize;
    picture.rows = rows;
    picture.indexStride = static_cast<std::size_t>(indexStride);
    return true;
}

BITMAPINFOHEADER textureHeaderFor(const Picture& picture) {
    return makeImageHeader(picture.width, picture.height);
}

void convertPicture(const Picture& picture, const BITMAPINFOHEADER& layout, std::uint8_t* pixels) {
    // The layout must have the picture's width: a narrower one could make the padding length below
    // wrap around to a huge value.
    const std::size_t stride = static_cast<std::size_t>(rowStride(layout.biWidth));
    const std::size_t colourBytes = 3 * static_cast<std::size_t>(picture.width);
    for (int k = 0; k < picture.height; ++k) {
        const std::uint8_t* source = picture.rows + static_cast<std::size_t>(k) * picture.indexStride;
        std::uint8_t* target = pixels + static_cast<std::size_t>(k) * stride;
        for (int x = 0; x < picture.width; ++x) {
            // Index 2 selects the entry at byte 8. The entry's fourth byte is reserved and is not
            // copied.
            const std::uint8_t* entry = picture.palette + paletteEntryBytes * source[x];
            target[3 * x] = entry[0];
            target[3 * x + 1] = entry[1];
            target[3 * x + 2] = entry[2];
        }
        // At width 5 the colours take 15 bytes of a 16-byte row, leaving one byte to clear.
        std::memset(target + colourBytes, 0, stride - colourBytes);
    }
}

Texture pictureToTexture(const Picture& picture) {
    Texture texture{textureHeaderFor(picture), nullptr};
    // The block starts uninitialised; the conversion fills it completely, since it writes whole
    // rows including their padding.
    texture.pixels = new std::uint8_t[texture.header.biSizeImage];
    convertPicture(picture, texture.header, texture.pixels);
    return texture;
}

int paletteEntriesNeeded(const std::uint8_t* rows, std::size_t indexStride, int width, int height) {
    // Starting at -1 makes an area without pixels need 0 entries, while rows using only index 0
    // need 1.
    int highest = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * indexStride;
        for (int x = 0; x < width; ++x) highest = std::max<int>(highest, row[x]);
    }
    return highest + 1;
}
