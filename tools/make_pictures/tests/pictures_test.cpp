/*
 * Checks the picture generator from two sides. One test runs it into a temporary folder and
 * compares the result with the committed pictures, first by file count and then byte for byte,
 * taking the names from pictureTable. The other feeds a three-pixel canvas to the insect quantiser
 * and checks that palette entry 0 stays reserved for the blue ground.
 */
#include "tools/make_pictures/pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pictures/picture_table.h"
#include "tools/make_pictures/canvas.h"

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The committed pictures are exactly what the generator paints: anyone can rebuild them.
TEST(MakePictures, ReproducesTheCommittedFilesByteForByte) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "zephyrine-make-pictures";
    // Leftovers of an aborted run would upset the file count below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(art::writePictures(folder.string(), error)) << error;

    // The loop below looks up names from the table, so a surplus file shows up here alone.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                     std::filesystem::directory_iterator())),
              pictureTable.size());
    for (const PictureEntry& e : pictureTable) {
        const std::string name = std::to_string(e.number) + ".bmp";
        const auto made = readFile(folder / name);
        const auto committed = readFile(std::filesystem::path(ZEPHYRINE_PICTURE_FOLDER) / name);
        // readFile gives an empty vector for a file it can't open, so two absent files would
        // otherwise compare equal.
        ASSERT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == committed)
            << name << " differs from the committed file: run the regenerate_pictures target";
    }
    std::filesystem::remove_all(folder);
}

TEST(MakePictures, InsectPalettesKeepTheGroundApart) {
    art::Canvas canvas(3, 1);
    // Ground outside the insect, then a near-key blue and a red inside it.
    canvas.pixels = {art::rgb(0, 0, 255), art::rgb(40, 60, 250), art::rgb(200, 30, 20)};
    canvas.inside = {0, 1, 1};
    const art::IndexedPicture picture = art::quantiseInsect(canvas, 241);
    ASSERT_EQ(picture.palette.size(), 241u);
    EXPECT_EQ(picture.indices[0], 0);
    const bmp::PaletteEntry ground = picture.palette[0];
    EXPECT_EQ(ground.blue, 255);
    EXPECT_EQ(ground.green, 0);
    EXPECT_EQ(ground.red, 0);
    // A saturated blue of the insect itself is lifted until the key keeps it.
    for (std::size_t i = 1; i < picture.palette.size(); ++i) {
        const bmp::PaletteEntry& e = picture.palette[i];
        EXPECT_FALSE(art::isKeyColour(e.blue, e.green, e.red)) << i;
    }
    EXPECT_NE(picture.indices[1], 0);
    EXPECT_NE(picture.indices[2], 0);
}

}  // namespace
