#pragma once
// Stand-in art for tests: every picture of the table as a valid 8-bit bitmap whose colours are
// a known function of picture number and position, so a test can predict every Texture byte.
#include <cstdint>
#include <map>
#include <vector>

#include "pictures/picture_source.h"

class SyntheticPictures : public PictureSource {
public:
    SyntheticPictures();
    PictureBytes find(int number) const override;

    // The colour index the picture stores at (x, y), y in storage order.
    static int indexAt(int number, int x, int y);
    // Blue, green, red of palette entry i of the picture.
    static void paletteColour(int number, int i, std::uint8_t bgr[3]);

    // Tests spoil pictures by editing or erasing these bytes.
    std::map<int, std::vector<std::uint8_t>> bytes;
};
