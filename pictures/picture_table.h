#pragma once
// Every picture of the program, in the order the Scene loads them: the meadow, the wing bank, the
// body bank. The rows come from pictures/pictures.txt, from which the build also makes the
// embedded copies and the Windows resources.
#include <array>
#include <cstddef>
#include <span>

enum class PictureBank { background, wing, body };

struct PictureEntry {
    int number;
    PictureBank bank;
    int width;
    int height;
    int paletteEntries;  // as the committed file has it; a picture from a folder may have more
};

#include "pictures/picture_rows.h"

// The table keeps each bank's pictures together, so a bank is one run of it.
constexpr std::span<const PictureEntry> pictureBank(PictureBank bank) {
    std::size_t first = 0;
    while (first < pictureTable.size() && pictureTable[first].bank != bank) ++first;
    std::size_t end = first;
    while (end < pictureTable.size() && pictureTable[end].bank == bank) ++end;
    return {pictureTable.data() + first, end - first};
}

inline constexpr const PictureEntry& backgroundPicture = pictureTable[0];
inline constexpr std::span<const PictureEntry> wingPictures = pictureBank(PictureBank::wing);
inline constexpr std::span<const PictureEntry> bodyPictures = pictureBank(PictureBank::body);
