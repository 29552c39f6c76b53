#include "tools/make_pictures/pictures.h"

#include "pictures/picture_table.h"
#include "tools/common/bmp_file.h"
#include "tools/make_pictures/insect_art.h"
#include "tools/make_pictures/meadow.h"

namespace art {

namespace {

std::vector<std::uint8_t> encode(const IndexedPicture& picture) {
    return encodeBmp8(picture.width, picture.height, picture.palette, picture.indices);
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
                files[e.number] = encode(quantiseInsect(paintBody(e.number, e.width, e.height), e.paletteEntries));
                break;
        }
    }
    return files;
}

bool writePictures(const std::string& folder, std::string& error) {
    for (const auto& [number, bytes] : makePictures())
        if (!writeFile(folder + "/" + std::to_string(number) + ".bmp", bytes, error)) return false;
    return true;
}

}  // namespace art
