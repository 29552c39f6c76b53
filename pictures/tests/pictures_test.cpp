// Checks over the committed pictures: what the decoder, the renderer's colour key and the wing
// geometry need of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pictures/builtin_pictures.h"
#include "pictures/folder_pictures.h"
#include "pictures/picture.h"
#include "pictures/picture_table.h"
#include "render/image.h"

namespace {

// The wings and bodies: what the colour key applies to.
std::vector<PictureEntry> insectPictures() {
    std::vector<PictureEntry> insects;
    std::copy_if(pictureTable.begin(), pictureTable.end(), std::back_inserter(insects),
                 [](const PictureEntry& e) { return e.bank != PictureBank::background; });
    return insects;
}

struct OwnedTexture {
    BITMAPINFOHEADER header;
    std::unique_ptr<std::uint8_t[]> pixels;
};

OwnedTexture textureOf(const PictureEntry& entry) {
    Picture picture;
    std::string error;
    if (!decodePicture(builtinPictures().find(entry.number), entry, picture, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const Texture texture = pictureToTexture(picture);
    return {texture.header, std::unique_ptr<std::uint8_t[]>(texture.pixels)};
}

bool isGround(const std::uint8_t* texel) {
    return texel[0] == 255 && texel[1] == 0 && texel[2] == 0;
}

// The folder holds exactly the table's pictures, each of the table's size and palette size with
// its rows right after the palette, and the copies built into the programs are those files.
TEST(CommittedPictures, TheFolderHoldsExactlyTheTable) {
    std::set<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(ZEPHYRINE_PICTURE_FOLDER)) {
        if (item.path().extension() == ".bmp") files.insert(item.path().filename().string());
    }
    std::set<std::string> listed;
    for (const PictureEntry& entry : pictureTable) listed.insert(std::to_string(entry.number) + ".bmp");
    EXPECT_EQ(files, listed) << "every BMP file in pictures/ needs its line in pictures.txt, and back";

    FolderPictures folder;
    std::string error;
    ASSERT_TRUE(folder.load(ZEPHYRINE_PICTURE_FOLDER, error)) << error;
    for (const PictureEntry& entry : pictureTable) {
        const PictureBytes bytes = folder.find(entry.number);
        Picture picture;
        ASSERT_TRUE(decodePicture(bytes, entry, picture, error)) << error;
        EXPECT_EQ(picture.paletteEntries, entry.paletteEntries) << entry.number;
        const PictureBytes built = builtinPictures().find(entry.number);
        EXPECT_TRUE(built.size == bytes.size && std::equal(bytes.data, bytes.data + bytes.size, built.data))
            << "the built-in copy of " << entry.number << " is not the file's bitmap";
    }
}

// Every insect pixel must survive the colour key, and every ground pixel must be exactly the
// ground: a blend of the two at an edge would be kept by the key and show as a purple fringe.
TEST(CommittedPictures, InsectColoursSurviveTheKeyAndTheGroundIsExact) {
    for (const PictureEntry& entry : insectPictures()) {
        Picture picture;
        std::string error;
        ASSERT_TRUE(decodePicture(builtinPictures().find(entry.number), entry, picture, error)) << error;
        for (int i = 0; i < picture.paletteEntries; ++i) {
            const std::uint8_t* colour = picture.palette + 4 * i;
            EXPECT_TRUE(isGround(colour) || !isKeyTexel(colour))
                << "picture " << entry.number << ": palette entry " << i << " would be keyed out";
        }
        const OwnedTexture texture = textureOf(entry);
        for (int ty = 0; ty < entry.height; ++ty) {
            for (int tx = 0; tx < entry.width; ++tx) {
                const std::uint8_t* texel = texture.pixels.get() + texelOffset(tx, ty, entry.width);
                ASSERT_TRUE(isGround(texel) || !isKeyTexel(texel))
                    << "picture " << entry.number << " texel " << tx << "," << ty;
            }
        }
    }
}

TEST(CommittedPictures, InsectsReachEveryEdgeOfTheirPicture) {
    for (const PictureEntry& entry : insectPictures()) {
        const OwnedTexture texture = textureOf(entry);
        auto insectAt = [&](int tx, int ty) {
            return !isKeyTexel(texture.pixels.get() + texelOffset(tx, ty, entry.width));
        };
        bool bottom = false, top = false, left = false, right = false;
        for (int tx = 0; tx < entry.width; ++tx) {
            bottom = bottom || insectAt(tx, 0);
            top = top || insectAt(tx, entry.height - 1);
        }
        for (int ty = 0; ty < entry.height; ++ty) {
            left = left || insectAt(0, ty);
            right = right || insectAt(entry.width - 1, ty);
        }
        EXPECT_TRUE(bottom && top && left && right)
            << "picture " << entry.number << " edges (bottom, top, left, right): " << bottom << top << left
            << right;
    }
}

TEST(CommittedPictures, TextureSizes) {
    struct Case {
        PictureEntry entry;
        std::uint32_t sizeImage;
    };
    for (const Case& c :
         {Case{wingPictures[0], 6912}, Case{bodyPictures[3], 864}, Case{wingPictures[13], 15872}}) {
        const OwnedTexture texture = textureOf(c.entry);
        EXPECT_EQ(texture.header.biWidth, c.entry.width);
        EXPECT_EQ(texture.header.biHeight, c.entry.height);
        EXPECT_EQ(texture.header.biSizeImage, c.sizeImage) << c.entry.number;
    }
    // Body 279, 35 x 8: rows of 108 bytes, 105 of colour and 3 of zero padding.
    const OwnedTexture body = textureOf(bodyPictures[3]);
    for (int row = 0; row < 8; ++row) {
        for (int k = 105; k < 108; ++k) EXPECT_EQ(body.pixels[static_cast<std::size_t>(108 * row + k)], 0);
    }
}

}  // namespace
