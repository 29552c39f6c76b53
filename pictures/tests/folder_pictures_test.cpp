/*
 * Checks how BMP files become the bitmaps without file header that the decoder takes, and what is
 * said when that fails. The first test spoils a small file in memory and passes it to
 * pictureFromFile; the others set up a temporary folder, run FolderPictures::load on it and
 * compare the error text. Where the rights of the test process would hide a permission failure,
 * the load runs in a forked child under another user, and its message comes back through a pipe.
 */
#include "pictures/folder_pictures.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "bmp/bmp.h"
#include "pictures/picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Offsets count from the start of the file, so a bitmap header field lies 14 bytes further on than
// in the bitmap alone: the palette count at 32 becomes 46. The four bytes must exist already, as
// nothing here grows the vector.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    bmp::putU32(b.data() + at, v);
}

// A 2x2 8-bit BMP file with `entries` declared palette entries (0 meaning 256), all its
// pixels colour 0.
Bytes makeFile(std::uint32_t entries) {
    // With 0 entries the palette takes 1024 bytes, so the rows begin at 14 + 40 + 1024 = 1078, the
    // number the cases below rely on.
    const std::uint32_t palette = 4 * (entries ? entries : 256);
    Bytes b(bmp::fileHeaderSize, 0);
    BITMAPINFOHEADER header = bmp::infoHeader(2, 2, 8, entries);
    bmp::appendInfoHeader(b, header);
    // The 8 bytes are two rows of 2 pixels, each padded to 4 bytes.
    b.resize(b.size() + palette + 8, 0);
    // Filled in last, because the file size it records is known only once the vector has its full
    // length.
    bmp::putFileHeader(b.data(),
                       {static_cast<std::uint32_t>(b.size()),
                        static_cast<std::uint32_t>(bmp::fileHeaderSize + bmp::infoHeaderSize + palette)});
    return b;
}

// Messages are compared in full, which also fixes the order of the checks. In the file cut inside
// the palette, the offset 1078 lies past the 554 bytes left as well, yet the palette has to be
// named.
TEST(PictureFromFile, ChecksTheFileHeaderAndWhereTheRowsBegin) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        const char* message;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"256 colours", [](Bytes&) {}, ""},
        {"241 colours", [](Bytes& b) { b = makeFile(241); }, ""},
        {"no file header", [](Bytes& b) { b.resize(13); }, "picture 233: ends inside its file header"},
        // The decoder, which reads the bitmap, says what is missing of it.
        {"no bitmap header", [](Bytes& b) { b.resize(20); }, ""},
        {"not a bmp", [](Bytes& b) { b[1] = 'A'; }, "picture 233: not a BMP file"},
        {"header larger than the file",
         [](Bytes& b) {
             // The header would end at 14 + 124 = 138, beyond the 100 bytes kept below. That is
             // accepted here and left to the decoder.
             putU32(b, 14, 124);
             b.resize(100);
         },
         ""},
        {"cut inside the palette", [](Bytes& b) { b.resize(14 + 40 + 500); },
         "picture 233: ends inside the palette"},
        {"offset past the end", [](Bytes& b) { putU32(b, 10, 5000); },
         "picture 233: pixel data offset 5000 lies past the end of the file"},
        {"offset inside the header", [](Bytes& b) { putU32(b, 10, 20); },
         "picture 233: pixel data offset 20 lies inside the header"},
        {"offset inside the palette", [](Bytes& b) { putU32(b, 10, 14 + 40 + 4 * 15); },
         "picture 233: pixel data offset 114 lies inside the palette, which ends at 1078"},
        {"gap before the rows",
         [](Bytes& b) {
             // The offset moves along with the rows, so it is true to the file and the gap alone
             // is refused. PictureBytes has no place for an offset, so the gap could not be passed
             // on.
             b.insert(b.begin() + 1078, 4, 0);
             putU32(b, 10, 1082);
         },
         "picture 233: pixel rows begin at offset 1082, not right after the palette at 1078"},
        // The palette is all there, but declared as 2 entries; the rows use colour 240.
        {"declared palette too short",
         [](Bytes& b) {
             putU32(b, 46, 2);
             // Rows are 4 bytes apart, so byte 5 is pixel 1 of the second stored row. Colour 240
             // needs entries 0 to 240, which makes 241.
             b[1078 + 5] = 240;
         },
         "picture 233: palette has 2 entries, the picture needs 241"},
        {"declared palette too short, colours within it", [](Bytes& b) { putU32(b, 46, 2); },
         "picture 233: pixel rows begin at offset 1078, not right after the palette at 62"},
        // 2^30 one-byte pixels a row: a row size wrapped to 32 bits would pass as fitting the file.
        {"rows far wider than the file",
         [](Bytes& b) {
             // At 8 bits a pixel such a row has 2^33 bits, which is 0 modulo 2^32.
             putU32(b, 18, 0x40000000u);
             putU32(b, 22, 1);
             b.insert(b.begin() + 1078, 4, 0);
             putU32(b, 10, 1082);
         },
         "picture 233: pixel rows begin at offset 1082, not right after the palette at 1078"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh file of 1086 bytes, so no damage carries over to the next.
        Bytes file = makeFile(0);
        c.spoil(file);
        PictureBytes picture;
        std::string error;
        const bool ok = pictureFromFile(file.data(), file.size(), 233, picture, error);
        EXPECT_EQ(ok, c.message[0] == '\0') << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        if (ok) {
            // The accepted bitmap points into the caller's buffer just behind the file header.
            // Nothing is copied, so the buffer must outlive the picture.
            EXPECT_EQ(picture.data, file.data() + 14) << c.name;
            EXPECT_EQ(picture.size, file.size() - 14) << c.name;
        }
    }
}

// Owns one folder below the test temp directory for the length of a scope.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) : path(std::filesystem::path(::testing::TempDir()) / name) {
        // A run that was broken off can leave its folder behind, and old files would change what
        // the loader finds.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // This remove_all throws on failure, and an exception leaving a destructor ends the program. A
    // test that locks the folder must therefore unlock it before the scope ends.
    ~TempFolder() { std::filesystem::remove_all(path); }
    void write(const std::string& name, const Bytes& bytes) const {
        // The stream is a temporary, closed at the end of the statement, so the bytes are written
        // out before a loader opens the file.
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path path;
};

// Tries a real open instead of looking at permission bits, since a privileged user gets through in
// spite of them.
bool canRead(const std::filesystem::path& path) {
    return static_cast<bool>(std::ifstream(path));
}

// What the loader says when an unprivileged user runs it, for the cases that a privileged user's
// rights would hide; nothing when this process cannot become another user.
std::optional<std::string> loadAsAnotherUser(const std::filesystem::path& folder) {
    constexpr uid_t nobody = 65534;
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The groups go first, because after setuid the process may no longer change them. A group
        // that was kept could still grant access to the file.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
        FolderPictures pictures;
        std::string error;
        pictures.load(folder.string(), error);
        const bool sent = write(fds[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
        // _exit skips the exit handlers and the stdio buffers inherited from the parent, which
        // could otherwise print test output twice.
        _exit(sent ? 0 : 1);
    }
    // read reports the end only when no write end is left open, so with this copy open the loop
    // below would wait forever.
    close(fds[1]);
    std::string error;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        error.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // The test for a failed fork comes first, as waitpid with -1 would wait for any child. An exit
    // status other than 0, such as 126 for a refused change of user, also gives nothing.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return error;
}

// What stands where the first picture, 129.bmp, should be, and what the loader says of it.
TEST(FolderPictures, SaysWhyAFileCannotBeRead) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& file)> make;
        std::string message;  // "{file}" and "{folder}" stand for the paths
    };
    const std::vector<Case> cases = {
        {"missing file", [](const fs::path&, const fs::path&) {}, "picture 129: missing file {file}"},
        {"dangling link", [](const fs::path&, const fs::path& file) { fs::create_symlink("gone.bmp", file); },
         "picture 129: {file} is a link to gone.bmp that does not exist"},
        {"link loop",
         [](const fs::path& folder, const fs::path& file) {
             // The two links name each other, relative to the folder that holds them.
             fs::create_symlink("other.bmp", file);
             fs::create_symlink("129.bmp", folder / "other.bmp");
         },
         "picture 129: {file} is a link in a loop of links"},
        {"a folder", [](const fs::path&, const fs::path& file) { fs::create_directory(file); },
         "picture 129: {file} is not a file"},
        {"link to a folder",
         [](const fs::path& folder, const fs::path& file) {
             fs::create_directory(folder / "art");
             fs::create_symlink("art", file);
         },
         "picture 129: {file} links to something that is not a file"},
        {"unreadable file",
         [](const fs::path&, const fs::path& file) {
             std::ofstream(file) << "BM";
             fs::permissions(file, fs::perms::none);
         },
         "picture 129: cannot open {file}: Permission denied"},
        {"unsearchable folder",
         [](const fs::path& folder, const fs::path& file) {
             std::ofstream(file) << "BM";
             // Without the execute right a folder can be listed but the files in it cannot be
             // reached, whatever their own permissions are.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_write);
         },
         "picture 129: cannot search the folder {folder}: Permission denied"},
        {"far too large",
         [](const fs::path&, const fs::path& file) {
             // resize_file needs an existing file, which it then extends to 5242880 bytes.
             std::ofstream(file) << "BM";
             fs::resize_file(file, 5u << 20);
         },
         "picture 129: {file} is far too large for a picture"},
    };
    for (const Case& c : cases) {
        TempFolder folder("zephyrine-why-not-a-file");
        const fs::path file = folder.path / "129.bmp";
        c.make(folder.path, file);
        std::string expected = c.message;
        // The paths are known only at run time. Just the first occurrence of a mark is replaced,
        // so a message may use each mark once.
        for (const auto& [mark, path] : {std::pair{"{file}", file}, std::pair{"{folder}", folder.path}}) {
            if (const auto at = expected.find(mark); at != std::string::npos) {
                expected.replace(at, std::string(mark).size(), path.string());
            }
        }
        // Permissions do not hold back a privileged user: another user meets them instead.
        const bool locked = c.message.find("Permission denied") != std::string::npos;
        // True only if the lock does not hold this process back; an ordinary user goes on to the
        // direct load below.
        if (locked && canRead(file)) {
            if (const std::optional<std::string> error = loadAsAnotherUser(folder.path)) {
                EXPECT_EQ(*error, expected) << c.name;
            } else {
                std::printf("skipped \"%s\": this process cannot become another user\n", c.name);
            }
            // The continue below passes by the reset at the end of the loop, so the folder is
            // unlocked here for its removal.
            fs::permissions(folder.path, fs::perms::owner_all);
            continue;
        }
        FolderPictures pictures;
        std::string error;
        EXPECT_FALSE(pictures.load(folder.path.string(), error)) << c.name;
        EXPECT_EQ(error, expected) << c.name;
        fs::permissions(folder.path, fs::perms::owner_all);
    }
}

TEST(FolderPictures, NamesTheFolderItself) {
    const std::string gone =
        (std::filesystem::path(::testing::TempDir()) / "zephyrine-no-such-folder").string();
    FolderPictures pictures;
    std::string error;
    EXPECT_FALSE(pictures.load(gone, error));
    EXPECT_EQ(error, "the picture folder " + gone + " does not exist");

    TempFolder folder("zephyrine-folder-itself");
    const std::string file = (folder.path / "129.bmp").string();
    folder.write("129.bmp", makeFile(0));
    EXPECT_FALSE(pictures.load(file, error));
    EXPECT_EQ(error, file + " is not a folder");

    // What was read before a failure stays; the bitmap itself is judged by the decoder.
    folder.write("163.bmp", Bytes{'B', 'M', 0});
    // Other pictures are missing from this folder too, so the loader must come to 163 before them
    // and stop there.
    EXPECT_FALSE(pictures.load(folder.path.string(), error));
    EXPECT_EQ(error, "picture 163: ends inside its file header");
    // The bitmap is the file without its 14 bytes of file header: 1086 - 14 = 1072.
    EXPECT_EQ(pictures.find(129).size, makeFile(0).size() - 14);
    EXPECT_EQ(pictures.find(163).data, nullptr);
}

}  // namespace
