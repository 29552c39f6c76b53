#include "tools/common/bmp_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "scene/folder_pictures.h"
#include "scene/picture.h"

namespace {

// What the writer makes, the program's own decoder reads back: rows bottom-up, padded, and the
// palette exactly as long as given.
TEST(BmpFile, EightBitPicturesReadBackThroughTheDecoder) {
    const std::vector<PaletteEntry> palette{{255, 0, 0}, {10, 20, 30}, {200, 100, 50}};
    // 5 x 2, top row first: the top row is all entry 1, the bottom row counts 0, 1, 2, 0, 1.
    const std::vector<std::uint8_t> indices{1, 1, 1, 1, 1, 0, 1, 2, 0, 1};
    const std::vector<std::uint8_t> file = encodeBmp8(5, 2, palette, indices);
    ASSERT_EQ(file.size(), 14u + 40 + 3 * 4 + 2 * 8);

    PictureBytes bytes;
    std::string error;
    ASSERT_TRUE(pictureFromFile(file.data(), file.size(), 7, bytes, error)) << error;
    Picture picture;
    ASSERT_TRUE(decodePicture(bytes, {7, PictureBank::wing, 5, 2, 3}, picture, error)) << error;
    EXPECT_EQ(picture.paletteEntries, 3);
    EXPECT_EQ(picture.rows[0 * 8 + 2], 2);  // first stored row is the bottom row
    EXPECT_EQ(picture.rows[1 * 8 + 4], 1);
    EXPECT_EQ(picture.rows[5], 0);  // padding
    EXPECT_EQ(picture.palette[4 * 2 + 2], 50);
}

TEST(BmpFile, RejectsWhatItCannotWrite) {
    const std::vector<PaletteEntry> palette{{0, 0, 0}};
    EXPECT_THROW(encodeBmp8(0, 1, palette, {}), std::invalid_argument);
    EXPECT_THROW(encodeBmp8(1, 1, {}, {0}), std::invalid_argument);
    EXPECT_THROW(encodeBmp8(2, 1, palette, {0}), std::invalid_argument);
    EXPECT_THROW(encodeBmp8(1, 1, palette, {1}), std::invalid_argument);
    std::string error;
    EXPECT_FALSE(writeFile("/nonexistent-folder/x.bmp", {1, 2}, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.bmp"), std::string::npos);
}

}  // namespace
