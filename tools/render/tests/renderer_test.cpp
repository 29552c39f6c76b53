/*
 * Runs the whole renderer in the test process through render() and checks its exit status, its two
 * text streams and the files it leaves in the scratch folder. The statuses seen here are 0 for
 * success, 2 for a bad command line and 1 for a path or picture that cannot be used. Picture
 * checks mostly compare two runs with the same seed, so they rely on a seed giving the same frames
 * each time. No reference images are stored.
 */
#include "tools/render/renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bmp/bmp.h"
#include "tools/render/tests/renderer_runs.h"
#include "tools/render/tests/scratch_folder.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

class RendererTest : public ScratchFolderTest {};

// A usage error puts both the specific message and the usage text on standard error, while help
// and version go to standard output and exit with 0.
TEST_F(RendererTest, BadCommandLineExitsWithUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--frames", "ten", "--out", "x.bmp"},
                                                 {"--max-insects", "0"}}) {
        const RendererOutcome run = render(args);
        EXPECT_EQ(2, run.status);
        EXPECT_NE(std::string::npos, run.err.find("zephyrine-render: ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("usage: zephyrine-render")) << run.err;
    }
    const RendererOutcome help = render({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("--export-pictures"));
    const RendererOutcome version = render({"-version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("zephyrine-render " ZEPHYRINE_VERSION "\n", version.out);
}

TEST_F(RendererTest, WritesTheLastFrameAsBmpAndAsTheSamePng) {
    ASSERT_EQ(0, render({"--seed", "7", "--frames", "300", "--out", at("last.bmp")}).status);
    // The upper-case extension also checks that the format is chosen without regard to case.
    ASSERT_EQ(0, render({"--seed", "7", "--frames", "300", "--out", at("last.PNG")}).status);

    const std::vector<std::uint8_t> file = readFile(dir / "last.bmp");
    // 640 x 480 pixels of 3 bytes make 921600. A row is 1920 bytes, already a multiple of 4, so
    // the BMP has no row padding. With 14 + 40 bytes of headers the file is 921654 bytes long.
    ASSERT_EQ(bmp::fileHeaderSize + bmp::infoHeaderSize + 921600u, file.size());
    bmp::FileHeader head;
    std::string fault;
    ASSERT_TRUE(bmp::readFileHeader(file.data(), file.size(), head, fault)) << fault;
    EXPECT_EQ(921654u, head.fileSize);
    EXPECT_EQ(54u, head.pixelOffset);
    const BITMAPINFOHEADER info = bmp::readInfoHeader(file.data() + bmp::fileHeaderSize);
    EXPECT_EQ(40u, info.biSize);
    EXPECT_EQ(640, info.biWidth);
    EXPECT_EQ(480, info.biHeight);
    EXPECT_EQ(24, info.biBitCount);

    // Read as BGR, the byte order of the BMP, so rows can be compared without swapping channels.
    const std::vector<std::uint8_t> png = readPng(dir / "last.PNG", PNG_FORMAT_BGR);
    ASSERT_EQ(921600u, png.size());
    for (int y = 0; y < 480; ++y) {  // the BMP is bottom-up, the PNG top-down
        // PNG row 0 is compared with the BMP row at 54 + 479 * 1920, the last one in the file.
        ASSERT_TRUE(std::equal(png.begin() + y * 1920, png.begin() + (y + 1) * 1920,
                               file.begin() + 54 + (479 - y) * 1920))
            << "row " << y;
    }
    // The two outputs must be the only entries, so a leftover temporary file would fail here.
    EXPECT_EQ(2, std::distance(fs::directory_iterator(dir), fs::directory_iterator{})) << "no stray files";
}

TEST_F(RendererTest, SequenceHoldsEveryKthFrame) {
    // Of 25 frames, 10 and 20 are multiples of the step. Frame 25 goes to --out alone and must not
    // appear in the sequence.
    ASSERT_EQ(0, render({"--seed", "7", "--frames", "25", "--every", "10", "--out-dir", at("seq"), "--out",
                         at("last.bmp")})
                     .status);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "seq")) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"frame-000010.png", "frame-000020.png"}), names);

    // A run that stops at frame 20 must end on the same picture the longer run wrote as its 20th,
    // so neither the frame count nor writing a sequence may affect what is drawn.
    ASSERT_EQ(0, render({"--seed", "7", "--frames", "20", "--out", at("twenty.png")}).status);
    EXPECT_EQ(readPng(dir / "twenty.png", PNG_FORMAT_BGR),
              readPng(dir / "seq" / "frame-000020.png", PNG_FORMAT_BGR));
}

TEST_F(RendererTest, ProgressOnlyOnATerminal) {
    const RendererOutcome quiet = render({"--seed", "1", "--frames", "400", "--out", at("a.bmp")});
    // With a seed given and progress off, standard error must be completely empty.
    EXPECT_EQ("", quiet.err);
    const RendererOutcome shown = render({"--seed", "1", "--frames", "400", "--out", at("a.bmp")}, true);
    // Each update starts with a carriage return to overwrite the previous one, and the newline
    // comes after the last.
    EXPECT_NE(std::string::npos, shown.err.find("\rframe 200 of 400")) << shown.err;
    EXPECT_TRUE(shown.err.ends_with("\rframe 400 of 400\n")) << shown.err;
    // One update of about 17 bytes for each of the 400 frames would come to over 6,600 bytes.
    EXPECT_LT(shown.err.size(), 4000u) << "sparse updates, not one a frame";

    const RendererOutcome unseeded = render({"--frames", "1", "--out", at("a.bmp")});
    EXPECT_NE(std::string::npos, unseeded.err.find("zephyrine-render: seed "))
        << "so the run can be repeated";
}

TEST_F(RendererTest, UnwritableOutputNamesThePathBeforeRendering) {
    const std::string missing = at("no-such-folder/frame.png");
    // The huge frame count is what proves the order: if the path were tried only after rendering,
    // this test would not finish in reasonable time.
    const RendererOutcome run = render({"--frames", "1000000000", "--out", missing});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("cannot write '" + missing + "': No such file or directory"))
        << run.err;

    const RendererOutcome onFolder = render({"--frames", "1", "--out", dir.string()});
    EXPECT_EQ(1, onFolder.status);
    EXPECT_NE(std::string::npos, onFolder.err.find("it is a directory")) << onFolder.err;

    // The temporary stream closes at the end of the statement, so the file exists before the
    // renderer tries to use its path as a folder.
    std::ofstream(at("file")) << "x";
    const RendererOutcome dirIsFile = render({"--frames", "1", "--out-dir", at("file")});
    EXPECT_EQ(1, dirIsFile.status);
    EXPECT_NE(std::string::npos, dirIsFile.err.find(at("file"))) << dirIsFile.err;
}

TEST_F(RendererTest, ExportedPicturesRenderTheSameFrames) {
    // The exported folder is fed back through --pictures, so export and import must together lose
    // nothing that affects the frame. The 48 counts every entry in the folder, so an extra file
    // fails too.
    ASSERT_EQ(0, render({"--export-pictures", at("art")}).status);
    EXPECT_EQ(48, std::distance(fs::directory_iterator(dir / "art"), fs::directory_iterator{}));
    ASSERT_EQ(0, render({"--seed", "3", "--frames", "200", "--out", at("builtin.bmp")}).status);
    const RendererOutcome fromFolder =
        render({"--seed", "3", "--frames", "200", "--pictures", at("art"), "--out", at("folder.bmp")});
    ASSERT_EQ(0, fromFolder.status) << fromFolder.err;
    EXPECT_EQ(readFile(dir / "builtin.bmp"), readFile(dir / "folder.bmp"));
}

// Each case damages one file in a fresh copy of a good export, and the error must give that
// picture's number.
TEST_F(RendererTest, ABrokenPictureInTheFolderIsNamed) {
    ASSERT_EQ(0, render({"--export-pictures", at("art")}).status);
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each case can
        // carry its own damage.
        void (*spoil)(const fs::path& art);
        const char* message;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& art) { fs::remove(art / "172.bmp"); }, "picture 172"},
        {"truncated", [](const fs::path& art) { fs::resize_file(art / "233.bmp", 600); }, "picture 233"},
        {"not a bitmap",
         [](const fs::path& art) { std::ofstream(art / "276.bmp", std::ios::binary) << "GIF89a and more"; },
         "picture 276"},
    };
    for (const Case& c : cases) {
        // The copy does not overwrite existing files, so the previous case's folder has to go
        // first. This also undoes its damage.
        fs::remove_all(dir / "spoilt");
        fs::copy(dir / "art", dir / "spoilt");
        c.spoil(dir / "spoilt");
        const RendererOutcome run = render({"--pictures", at("spoilt"), "--out", at("x.png")});
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.what << ": " << run.err;
        // A failed load must not leave an output file behind.
        EXPECT_FALSE(fs::exists(dir / "x.png")) << c.what;
    }
}

}  // namespace
