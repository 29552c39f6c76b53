/*
 * Finds a built-in picture by a linear scan and returns a view of the table's own bytes, through
 * one shared source object.
 */
#include "pictures/builtin_pictures.h"

#include "pictures/builtin_picture_files.h"

namespace {

class BuiltinPictures final : public PictureSource {
public:
    PictureBytes find(int number) const override {
        for (std::size_t i = 0; i < builtinPictureFileCount; ++i) {
            const BuiltinPictureFile& file = builtinPictureFiles[i];
            if (file.number == number) return {file.bytes, file.size};
        }
        // An unknown number yields empty bytes, which decodePicture reports as "not found".
        return {};
    }
};

}  // namespace

const PictureSource& builtinPictures() {
    static const BuiltinPictures pictures;
    return pictures;
}
