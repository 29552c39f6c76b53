/*
 * Finds a picture by number in the compiled-in table and has pictureFromFile() turn its BMP file
 * into PictureBytes. Callers share one source, constructed on the first call.
 */
#include "saver/pictures/builtin_pictures.h"

#include <string>

#include "saver/pictures/builtin_picture_files.h"
#include "scene/folder_pictures.h"

namespace {

class BuiltinPictures : public PictureSource {
public:
    PictureBytes find(int number) const override {
        for (std::size_t i = 0; i < builtinPictureFileCount; ++i) {
            const BuiltinPictureFile& file = builtinPictureFiles[i];
            // The first entry with the number decides: if it cannot be read, a later duplicate is
            // not tried.
            if (file.number != number) continue;
            PictureBytes picture;
            std::string error;
            // The files are checked by the tests; a bad one is treated as missing.
            if (!pictureFromFile(file.bytes, file.size, number, picture, error)) return {};
            return picture;
        }
        return {};
    }
};

}  // namespace

const PictureSource& builtinPictures() {
    static const BuiltinPictures pictures;
    return pictures;
}
