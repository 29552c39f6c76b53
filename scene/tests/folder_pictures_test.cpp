/*
 * Checks which picture files are accepted and the exact sentence given for each refusal, first for
 * one file in memory through pictureFromFile, then for a folder on disk through FolderPictures.
 * The header cases start from a valid file built by makeFile and spoil its length or one field.
 * The folder test changes the same folder between loads and reads each state with a fresh
 * FolderPictures.
 */
#include "scene/folder_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "scene/picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, whatever the byte order of the machine running the test.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 2x2 8-bit BMP file with `entries` declared palette entries (0 meaning 256).
Bytes makeFile(std::uint32_t entries) {
    const std::uint32_t palette = 4 * (entries ? entries : 256);
    // File header, info header, palette, then two rows of 2 pixels, each padded to 4 bytes. With
    // 256 entries that is 14 + 40 + 1024 + 8 = 1086 bytes.
    Bytes b(14 + 40 + palette + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    putU32(b, 2, static_cast<std::uint32_t>(b.size()));
    putU32(b, 10, 14 + 40 + palette);
    putU32(b, 14, 40);
    putU32(b, 18, 2);
    putU32(b, 22, 2);
    b[26] = 1;
    b[28] = 8;
    putU32(b, 46, entries);
    return b;
}

TEST(PictureFromFile, ChecksTheFileHeader) {
    struct Case {
        const char* name;
        Bytes file;
        const char* message;  // empty: accepted
    };
    Bytes shortFile = makeFile(0);
    // One byte less than the two headers together, 14 + 40 = 54.
    shortFile.resize(53);
    Bytes notBmp = makeFile(0);
    notBmp[1] = 'A';
    Bytes offsetPastEnd = makeFile(0);
    putU32(offsetPastEnd, 10, 5000);
    Bytes offsetInHeader = makeFile(0);
    putU32(offsetInHeader, 10, 20);
    Bytes offsetBeforeRows = makeFile(16);
    // The offset is inside the file but one palette entry short: 54 + 60 = 114, while 16 entries
    // put the rows at 54 + 64 = 118.
    putU32(offsetBeforeRows, 10, 14 + 40 + 4 * 15);
    const std::vector<Case> cases = {
        {"256 colours", makeFile(0), ""},
        {"241 colours", makeFile(241), ""},
        {"truncated", shortFile, "picture 233: file is truncated"},
        {"not a bmp", notBmp, "picture 233: not a BMP file"},
        {"offset past the end", offsetPastEnd, "picture 233: pixel data offset 5000 lies outside the file"},
        {"offset inside the header", offsetInHeader,
         "picture 233: pixel data offset 20 lies outside the file"},
        {"offset inside the palette", offsetBeforeRows,
         "picture 233: pixel data offset 114 does not match its header (expected 118)"},
    };
    for (const Case& c : cases) {
        PictureBytes picture;
        std::string error;
        const bool ok = pictureFromFile(c.file.data(), c.file.size(), 233, picture, error);
        EXPECT_EQ(ok, c.message[0] == '\0') << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        if (ok) {
            // An accepted picture is a view into the caller's buffer, starting after the 14-byte
            // file header, so the buffer must outlive it.
            EXPECT_EQ(picture.data, c.file.data() + 14) << c.name;
            EXPECT_EQ(picture.size, c.file.size() - 14) << c.name;
        }
    }
}

class TempFolder {
public:
    explicit TempFolder(const std::string& name) : path(std::filesystem::path(::testing::TempDir()) / name) {
        // Clears what an interrupted earlier run may have left, since a stale file would change
        // which picture is reported missing.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    void write(const std::string& name, const Bytes& bytes) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load reads it.
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path path;
};

TEST(FolderPictures, NamesTheMissingOrMalformedPicture) {
    TempFolder folder("zephyrine-folder-pictures-test");
    FolderPictures pictures;
    std::string error;
    EXPECT_FALSE(pictures.load(folder.path.string(), error));
    EXPECT_EQ(error, "picture 129: missing file " + (folder.path / "129.bmp").string());

    folder.write("129.bmp", makeFile(0));
    // Many other pictures are missing as well, but 163 follows 129 in load order and its fault
    // ends the load.
    folder.write("163.bmp", Bytes{'B', 'M', 0});
    FolderPictures again;
    EXPECT_FALSE(again.load(folder.path.string(), error));
    EXPECT_EQ(error, "picture 163: file is truncated");
    // What was read before the failure is still there; the bitmap itself is judged by the decoder.
    EXPECT_EQ(again.find(129).size, makeFile(0).size() - 14);
    EXPECT_EQ(again.find(163).data, nullptr);

    std::filesystem::remove(folder.path / "163.bmp");
    // The name now exists as a directory, which gets its own message rather than the one for a
    // missing file.
    std::filesystem::create_directory(folder.path / "163.bmp");
    FolderPictures third;
    EXPECT_FALSE(third.load(folder.path.string(), error));
    EXPECT_EQ(error, "picture 163: " + (folder.path / "163.bmp").string() + " is not a file");
}

}  // namespace
