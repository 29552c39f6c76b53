#include "pictures/folder_pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "pictures/picture.h"
#include "pictures/picture_fields.h"
#include "pictures/picture_table.h"

namespace {

namespace fs = std::filesystem;

using bmp::fileHeaderSize;
using bmp::paletteEntryBytes;
constexpr std::size_t coreHeaderSize = bmp::infoHeaderSize;
// The meadow, the largest picture, is about 300 KB; anything far beyond is not a picture.
constexpr std::size_t maxFileSize = 4u << 20;
constexpr std::size_t readChunk = 64u << 10;

// The 14-byte file header: the signature "BM" and, at byte 10, where the pixel rows begin. The
// checks of bmp::readFileHeader come later here, after the palette, so each fault gets its own words.
bool readFileHeader(const std::uint8_t* data, std::size_t size, std::uint32_t& pixelOffset) {
    if (size < fileHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
    pixelOffset = readU32(data + 10);
    return true;
}

std::string text(std::uint64_t value) {
    return std::to_string(value);
}

// The decoder reads the rows right after the palette, so the file's pixel offset must point
// there. Only an 8-bit picture's palette size is known here; the decoder judges anything else.
bool rowsFollowPalette(const std::uint8_t* data, std::size_t size, std::uint32_t offset, int picture,
                       std::string& error) {
    const std::uint8_t* info = data + fileHeaderSize;
    if (size < fileHeaderSize + coreHeaderSize) return true;
    const BITMAPINFOHEADER header = bmp::readInfoHeader(info);
    const std::uint32_t headerSize = header.biSize;
    if (header.biBitCount != 8 || header.biClrUsed > bmp::maxPaletteEntries || headerSize < coreHeaderSize ||
        headerSize > size - fileHeaderSize) {
        return true;
    }
    const std::uint64_t entries = bmp::storedPaletteEntries(header.biClrUsed);
    const std::uint64_t paletteEnd = fileHeaderSize + std::uint64_t{headerSize} + paletteEntryBytes * entries;
    if (paletteEnd > size) return pictureError(error, picture, "ends inside the palette");
    if (offset == paletteEnd) return true;

    const std::string at = "pixel data offset " + text(offset);
    if (offset < fileHeaderSize + headerSize) {
        return pictureError(error, picture, at + " lies inside the header");
    }
    if (offset < paletteEnd) {
        return pictureError(error, picture,
                            at + " lies inside the palette, which ends at " + text(paletteEnd));
    }
    if (offset > size) return pictureError(error, picture, at + " lies past the end of the file");

    // A palette declared shorter than the one stored is the usual cause of a gap: say so when the
    // rows where the offset points use colours beyond the declared palette.
    const std::int32_t width = header.biWidth;
    const std::int32_t height = header.biHeight;
    if (width > 0 && height > 0) {
        const std::uint64_t stride = bmp::rowStride(width, 8);
        if (stride * static_cast<std::uint64_t>(height) <= size - offset) {
            const int needed =
                paletteEntriesNeeded(data + offset, static_cast<std::size_t>(stride), width, height);
            if (static_cast<std::uint64_t>(needed) > entries) {
                return pictureError(error, picture,
                                    "palette has " + text(entries) + " entries, the picture needs " +
                                        text(static_cast<std::uint64_t>(needed)));
            }
        }
    }
    return pictureError(error, picture,
                        "pixel rows begin at offset " + text(offset) + ", not right after the palette at " +
                            text(paletteEnd));
}

// Why `path` cannot be opened as a picture file; empty when nothing is known to be wrong.
std::string whyNotAFile(const fs::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (ec == std::errc::no_such_file_or_directory) return "missing file " + name;
    if (ec == std::errc::permission_denied) {
        return "cannot search the folder " + path.parent_path().string() + ": " + ec.message();
    }
    if (ec) return "cannot reach " + name + ": " + ec.message();
    if (!fs::is_symlink(link)) return fs::is_regular_file(link) ? "" : name + " is not a file";

    const fs::file_status target = fs::status(path, ec);
    if (ec == std::errc::too_many_symbolic_link_levels) return name + " is a link in a loop of links";
    if (ec == std::errc::no_such_file_or_directory) {
        const fs::path to = fs::read_symlink(path, ec);
        return name + " is a link to " + (ec ? std::string("a file") : to.string()) + " that does not exist";
    }
    if (ec) return "cannot follow the link " + name + ": " + ec.message();
    return fs::is_regular_file(target) ? "" : name + " links to something that is not a file";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool pictureFromFile(const std::uint8_t* data, std::size_t size, int number, PictureBytes& picture,
                     std::string& error) {
    if (size < fileHeaderSize) return pictureError(error, number, "ends inside its file header");
    std::uint32_t offset = 0;
    if (!readFileHeader(data, size, offset)) return pictureError(error, number, "not a BMP file");
    if (!rowsFollowPalette(data, size, offset, number, error)) return false;
    picture.data = data + fileHeaderSize;
    picture.size = size - fileHeaderSize;
    return true;
}

bool FolderPictures::load(const std::string& folder, std::string& error) {
    std::error_code ec;
    const fs::file_status where = fs::status(folder, ec);
    if (ec == std::errc::no_such_file_or_directory) {
        error = "the picture folder " + folder + " does not exist";
        return false;
    }
    if (!ec && !fs::is_directory(where)) {
        error = folder + " is not a folder";
        return false;
    }

    for (const PictureEntry& entry : pictureTable) {
        const fs::path path = fs::path(folder) / (std::to_string(entry.number) + ".bmp");
        if (std::string why = whyNotAFile(path); !why.empty()) return pictureError(error, entry.number, why);

        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
        if (!file) {
            return pictureError(error, entry.number,
                                "cannot open " + path.string() + ": " + std::strerror(errno));
        }
        // Read to the end rather than trust a size taken beforehand; stop once past any picture.
        std::vector<std::uint8_t> bytes;
        for (std::size_t got = readChunk; got == readChunk && bytes.size() <= maxFileSize;) {
            const std::size_t at = bytes.size();
            bytes.resize(at + readChunk);
            got = std::fread(bytes.data() + at, 1, readChunk, file.get());
            bytes.resize(at + got);
        }
        if (std::ferror(file.get())) {
            return pictureError(error, entry.number,
                                "cannot read " + path.string() + ": " + std::strerror(errno));
        }
        if (bytes.size() > maxFileSize) {
            return pictureError(error, entry.number, path.string() + " is far too large for a picture");
        }

        const std::vector<std::uint8_t>& stored = files_[entry.number] = std::move(bytes);
        PictureBytes picture;
        if (!pictureFromFile(stored.data(), stored.size(), entry.number, picture, error)) return false;
        pictures_[entry.number] = picture;
    }
    return true;
}

PictureBytes FolderPictures::find(int number) const {
    auto it = pictures_.find(number);
    return it == pictures_.end() ? PictureBytes{} : it->second;
}
