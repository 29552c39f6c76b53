/*
 * Reads numbered BMP files from a folder and hands out views of them that start at the info
 * header. For each number, load puts the file's bytes into files_, has pictureFromFile check the
 * file header, and stores the resulting view in pictures_, where find looks it up. The views point
 * into files_ and last only as long as those bytes. The first failure ends the loading, and
 * pictures loaded before it stay.
 */
#include "scene/folder_pictures.h"

#include <filesystem>
#include <fstream>

#include "scene/picture_fields.h"
#include "scene/picture_table.h"

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t coreHeaderSize = 40;
// The meadow, the largest picture, is about 300 KB; anything far beyond is not a picture.
constexpr std::uintmax_t maxFileSize = 4u << 20;

}  // namespace

bool pictureFromFile(const std::uint8_t* data, std::size_t size, int number, PictureBytes& picture,
                     std::string& error) {
    // Must come first: the fields read below reach up to byte 49, within the 54 bytes required
    // here.
    if (size < fileHeaderSize + coreHeaderSize) return pictureError(error, number, "file is truncated");
    if (data[0] != 'B' || data[1] != 'M') return pictureError(error, number, "not a BMP file");
    const std::uint32_t offset = readU32(data + 10);
    if (offset < fileHeaderSize + coreHeaderSize || offset > size)
        return pictureError(error, number,
                            "pixel data offset " + std::to_string(offset) + " lies outside the file");

    // Only an 8-bit picture's palette size is known here; the decoder rejects anything else.
    const std::uint8_t* info = data + fileHeaderSize;
    const std::uint32_t headerSize = readU32(info);
    const std::uint16_t bitCount = readU16(info + 14);
    const std::uint32_t colours = readU32(info + 32);
    if (bitCount == 8 && colours <= 256 && headerSize <= size) {
        // A colour count of 0 means the full 256. With a 40-byte header the pixels must then start
        // at 14 + 40 + 4 * 256 = 1078; with 16 colours, at 118.
        const std::uint64_t rowsStart =
            fileHeaderSize + std::uint64_t{headerSize} + 4u * (colours ? colours : 256u);
        if (offset != rowsStart)
            return pictureError(error, number,
                                "pixel data offset " + std::to_string(offset) +
                                    " does not match its header (expected " + std::to_string(rowsStart) +
                                    ")");
    }
    picture.data = info;
    picture.size = size - fileHeaderSize;
    return true;
}

bool FolderPictures::load(const std::string& folder, std::string& error) {
    std::vector<int> numbers{backgroundPicture};
    for (const PictureEntry& entry : wingPictures) numbers.push_back(entry.number);
    for (const PictureEntry& entry : bodyPictures) numbers.push_back(entry.number);

    for (int number : numbers) {
        const std::string path = folder + "/" + std::to_string(number) + ".bmp";
        std::error_code status;
        // Passing status keeps these queries from throwing; a path that can't be examined counts
        // as missing.
        if (!std::filesystem::exists(path, status))
            return pictureError(error, number, "missing file " + path);
        if (!std::filesystem::is_regular_file(path, status))
            return pictureError(error, number, path + " is not a file");
        std::ifstream file(path, std::ios::binary);
        if (!file) return pictureError(error, number, "cannot open " + path);
        file.seekg(0, std::ios::end);
        const std::streamoff length = file.tellg();
        if (length < 0) return pictureError(error, number, "cannot read " + path);
        // Checked before the buffer is allocated, so an oversized file costs no memory.
        if (static_cast<std::uintmax_t>(length) > maxFileSize)
            return pictureError(error, number, path + " is far too large for a picture");
        file.seekg(0, std::ios::beg);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        if (!file.read(reinterpret_cast<char*>(bytes.data()), length))
            return pictureError(error, number, "cannot read " + path);

        // The bytes move to their final place first, because the view made next points into them.
        const std::vector<std::uint8_t>& stored = files_[number] = std::move(bytes);
        PictureBytes picture;
        if (!pictureFromFile(stored.data(), stored.size(), number, picture, error)) return false;
        pictures_[number] = picture;
    }
    return true;
}

PictureBytes FolderPictures::find(int number) const {
    // An unknown number is no error here: the caller gets a default PictureBytes.
    auto it = pictures_.find(number);
    return it == pictures_.end() ? PictureBytes{} : it->second;
}
