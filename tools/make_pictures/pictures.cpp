/*
 * Turns the picture table into finished BMP bytes: the bank of an entry picks the painter and the
 * quantiser, and encode packs the result. The table's size and palette count steer the insects,
 * while the background ignores them. writePictures then saves the whole map.
 */
#include "tools/make_pictures/pictures.h"

#include "bmp/bmp.h"
#include "pictures/picture_table.h"
#include "tools/common/output_file.h"
#include "tools/make_pictures/insect_art.h"
#include "tools/make_pictures/meadow.h"

namespace art {

namespace {

std::vector<std::uint8_t> encode(const IndexedPicture& picture) {
    return bmp::encode8(picture.width, picture.height, picture.palette, picture.indices);
}

}  // namespace

std::map<int, std::vector<std::uint8_t>> makePictures() {
    std::map<int, std::vector<std::uint8_t>> files;
    for (const PictureEntry& e : pictureTable) {
        switch (e.bank) {
            case PictureBank::background:
                files[e.number] = encode(quantiseScene(paintMeadow()));
                break;
            case PictureBank::wing:
                files[e.number] = encode(
                    quantiseInsect(paintWing(wingDesign(e.number), e.width, e.height), e.paletteEntries));
                break;
            case PictureBank::body:
                files[e.number] =
                    encode(quantiseInsect(paintBody(e.number, e.width, e.height), e.paletteEntries));
                break;
        }
    }
    return files;
}

bool writePictures(const std::string& folder, std::string& error) {
    // The map is complete before the first write, so an exception while painting leaves the folder
    // untouched. A failed write stops the loop, and files already written stay.
    for (const auto& [number, bytes] : makePictures()) {
        if (!writeOutputFile(folder + "/" + std::to_string(number) + ".bmp", bytes.data(), bytes.size(),
                             error)) {
            return false;
        }
    }
    return true;
}

}  // namespace art
