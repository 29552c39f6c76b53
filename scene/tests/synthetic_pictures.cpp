/*
 * Generates 8-bit bitmaps for the entries of the picture table and serves their bytes by picture
 * number. The constructor builds them all from two pure functions, one giving the palette index at
 * a position and one giving the colour of an index. Tests call the same two functions to predict
 * what a decoder must produce, so a change to either alters the pictures and the expectations
 * together.
 */
#include "scene/tests/synthetic_pictures.h"

#include <algorithm>

#include "bmp/bmp.h"
#include "pictures/picture_table.h"

namespace {

std::vector<std::uint8_t> makePicture(const PictureEntry& entry) {
    const int entries = entry.paletteEntries;
    BITMAPINFOHEADER header =
        bmp::infoHeader(entry.width, entry.height, 8, static_cast<std::uint32_t>(entries));
    if (entries == 256) header.biClrUsed = 0;  // the usual way a full palette is declared
    std::vector<std::uint8_t> out;
    bmp::appendInfoHeader(out, header);
    for (int i = 0; i < entries; ++i) {
        std::uint8_t bgr[3];
        SyntheticPictures::paletteColour(entry.number, i, bgr);
        out.insert(out.end(), {bgr[0], bgr[1], bgr[2], 0});
    }
    // Rows of indexes are padded to four bytes, so a width of 35 takes 36. The resize below fills
    // everything with zeros, and the loops then leave the padding untouched.
    const auto indexStride = static_cast<std::size_t>(bmp::rowStride(entry.width, 8));
    const std::size_t rowsAt = out.size();
    out.resize(rowsAt + indexStride * static_cast<std::size_t>(entry.height), 0);
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            out[rowsAt + y * indexStride + x] =
                static_cast<std::uint8_t>(SyntheticPictures::indexAt(entry.number, x, y));
        }
    }
    return out;
}

}  // namespace

SyntheticPictures::SyntheticPictures() {
    for (const PictureEntry& e : pictureTable) bytes[e.number] = makePicture(e);
}

PictureBytes SyntheticPictures::find(int number) const {
    const auto it = bytes.find(number);
    // A number that is not in the map yields an empty result, which is how a missing picture is
    // reported.
    if (it == bytes.end()) return {};
    return {it->second.data(), it->second.size()};
}

// The number must be in pictureTable, since the entry found is dereferenced at once.
int SyntheticPictures::indexAt(int number, int x, int y) {
    // Wings and bodies get the key blue (entry 0) in a frame two texels wide, like the real art.
    const PictureEntry& entry = *std::find_if(pictureTable.begin(), pictureTable.end(),
                                              [number](const PictureEntry& e) { return e.number == number; });
    if (entry.bank != PictureBank::background && (x < 2 || y < 2 || (x + y) % 11 == 0)) return 0;
    // The result lies between 1 and paletteEntries - 1, so index 0 appears only where the line
    // above puts it, and never in the background.
    return 1 + (x * 7 + y * 13 + number) % (entry.paletteEntries - 1);
}

void SyntheticPictures::paletteColour(int number, int i, std::uint8_t bgr[3]) {
    if (i == 0) {
        bgr[0] = 255, bgr[1] = 0, bgr[2] = 0;
        return;
    }
    // Blue stays below 128, so no entry but 0 passes the colour-key test.
    bgr[0] = static_cast<std::uint8_t>((i * 37 + number) & 0x7F);
    bgr[1] = static_cast<std::uint8_t>((i * 11 + number * 3) & 0xFF);
    bgr[2] = static_cast<std::uint8_t>((i * 71 + number * 7) & 0xFF);
}
