/*
 * Runs SaverRun from settings to loaded Scene and checks what a host can observe: the seed used,
 * the population ceiling, the order of random draws, how often pictures are fetched, the single
 * loop, and the error sentences. Most tests use synthetic pictures from memory. The folder tests
 * write the same pictures out as BMP files through PictureFolder, altering the bytes in memory
 * before write, so the result shows that the folder was read in place of the host's pictures.
 */
#include "scene/saver_run.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bmp/bmp.h"
#include "insects/random.h"
#include "pictures/picture_table.h"
#include "render/image.h"
#include "scene/tests/synthetic_pictures.h"

namespace {

namespace fs = std::filesystem;

class SaverRunTest : public testing::Test {
protected:
    // Lives in the fixture because a SaverRun keeps a reference to its source; each run is a local
    // of the test body and is gone before this.
    SyntheticPictures pictures;
};

TEST_F(SaverRunTest, SeedsSetsTheCeilingAndLoadsInThatOrder) {
    SaverRun run(pictures);
    std::string error;
    ASSERT_TRUE(run.start({7, 12, {}}, error)) << error;
    EXPECT_EQ(run.seed(), 7u);
    EXPECT_EQ(run.scene().maxInsects(), 12);
    // The Attractors are the first draws after the seed: nothing drew before the load.
    Random replayed(7);
    for (const Point3& a : run.scene().attractors()) {
        // Repeats the expressions of Scene::makeAttractors, x drawn before z; a change to the
        // draws there must be made here too.
        const int x = replayed.nextRandom() % 1280 - 640;
        const int z = replayed.nextRandom() % 1500 + 50;
        ASSERT_EQ(Point3(x, 0, z), a);
    }
    EXPECT_EQ(run.scene().wings().size(), static_cast<int>(wingPictures.size()));
    EXPECT_EQ(run.scene().bodies().size(), static_cast<int>(bodyPictures.size()));
}

TEST_F(SaverRunTest, WithoutASeedTheTimeSeedsAndIsReported) {
    // The seed is the time in whole seconds, so it is bracketed by two readings rather than
    // compared with one, which could fail when a second turns over.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    SaverRun run(pictures);
    std::string error;
    ASSERT_TRUE(run.start({}, error)) << error;
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(run.seed(), before);
    EXPECT_LE(run.seed(), after);
    EXPECT_EQ(run.scene().maxInsects(), 20);
}

TEST_F(SaverRunTest, RefusesACeilingBelowOne) {
    SaverRun run(pictures);
    std::string error;
    EXPECT_FALSE(run.start({1, 0, {}}, error));
    EXPECT_EQ(error, "the population ceiling must be at least 1, not 0");
    // The ceiling is checked before the frame buffers are allocated, so a refused load leaves no
    // frame.
    EXPECT_EQ(run.scene().framePixels(), nullptr);
}

TEST_F(SaverRunTest, FetchesEachPictureOnce) {
    class Counting final : public PictureSource {
    public:
        explicit Counting(const PictureSource& inner) : inner_(inner) {}
        PictureBytes find(int number) const override {
            ++calls[number];
            return inner_.find(number);
        }
        // Mutable because find is const in the interface, yet has to count.
        mutable std::map<int, int> calls;

    private:
        const PictureSource& inner_;
    };
    const Counting counting(pictures);
    SaverRun run(counting);
    std::string error;
    ASSERT_TRUE(run.start({1, 20, {}}, error)) << error;
    // With one entry per table row and a count of 1 for each number below, no picture outside the
    // table was requested either.
    ASSERT_EQ(counting.calls.size(), pictureTable.size());
    for (const PictureEntry& entry : pictureTable) EXPECT_EQ(counting.calls[entry.number], 1) << entry.number;
}

TEST_F(SaverRunTest, MakesOneLoop) {
    class NoPresenter final : public FramePresenter {
        void present(const Scene&) override {}
    } presenter;
    // The run is never started: making a loop only binds the Scene and the presenter, and nothing
    // is composed until the loop runs.
    SaverRun run(pictures);
    EXPECT_EQ(run.loop(), nullptr);
    RenderLoop& loop = run.makeLoop(presenter);
    EXPECT_EQ(&run.makeLoop(presenter), &loop);
    EXPECT_EQ(run.loop(), &loop);
}

// The synthetic pictures as a folder of BMP files, which a test may spoil before the run.
class PictureFolder {
public:
    // The folder is named after the running test, so different tests do not share one. Files are
    // built in memory only, and reach the disk when write is called.
    explicit PictureFolder(const SyntheticPictures& pictures)
        : path(fs::path(::testing::TempDir()) /
               ("zephyrine-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        fs::remove_all(path);
        fs::create_directories(path);
        for (const auto& [number, bitmap] : pictures.bytes) {
            std::vector<std::uint8_t>& file = files[number];
            // Bytes 32 and 33 of the bitmap header hold the low half of the palette entry count,
            // where 0 stands for 256. The pixel rows start after header and palette: 40 + 4 * 241
            // = 1004 for a count of 241.
            const std::uint32_t entries = bitmap[32] | bitmap[33] << 8;
            file = bmp::fileFromDib(bitmap.data(), bitmap.size(), 40 + 4 * (entries ? entries : 256));
        }
    }
    ~PictureFolder() { fs::remove_all(path); }
    void write() const {
        for (const auto& [number, bytes] : files) {
            std::ofstream(path / (std::to_string(number) + ".bmp"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    fs::path path;
    std::map<int, std::vector<std::uint8_t>> files;
};

TEST_F(SaverRunTest, AFolderReplacesTheHostsPictures) {
    PictureFolder folder(pictures);
    // Every colour of the meadow's palette red.
    for (std::size_t at = 14 + 40; at < 14 + 40 + 4 * 256; at += 4) {
        // Picture 129 is the background. Palette entries are four bytes, ordered blue, green, red
        // and a reserved byte, so only the third is set to full.
        std::uint8_t* entry = &folder.files[129][at];
        entry[0] = 0, entry[1] = 0, entry[2] = 255;
    }
    folder.write();
    SaverRun run(pictures);
    std::string error;
    ASSERT_TRUE(run.start({1, 20, folder.path.string()}, error)) << error;
    const std::uint8_t* pixel = run.scene().backgroundPixels() + framePixelOffset(320, 240);
    // Packs the three bytes in memory order with blue highest, so pure red reads as 0x0000FF. With
    // a red palette, the pixel is red whichever index it holds.
    EXPECT_EQ(pixel[0] << 16 | pixel[1] << 8 | pixel[2], 0x0000FF);
}

// What a user sees of a spoiled file in a folder: the picture, the fault, from whichever layer
// found it.
TEST_F(SaverRunTest, AFolderPictureAtFaultIsNamed) {
    struct Case {
        const char* name;
        int number;
        void (*spoil)(std::vector<std::uint8_t>&);
        const char* message;
    };
    // The first case keeps 400 palette bytes, 100 entries of the 241 needed. The second overwrites
    // the low byte of the entry count at file offset 46, which is 14 + 32. The third drops only
    // the last byte of the rows.
    const Case cases[] = {
        {"cut inside the palette", 233, [](std::vector<std::uint8_t>& f) { f.resize(14 + 40 + 400); },
         "picture 233: ends inside the palette"},
        {"palette declared too short", 233, [](std::vector<std::uint8_t>& f) { f[46] = 2; },
         "picture 233: palette has 2 entries, the picture needs 241"},
        {"cut inside the rows", 279, [](std::vector<std::uint8_t>& f) { f.pop_back(); },
         "picture 279: ends inside the pixel rows"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one fault does not carry over to the next; the destructor
        // removes the folder before the same path is used again.
        PictureFolder folder(pictures);
        c.spoil(folder.files[c.number]);
        folder.write();
        SaverRun run(pictures);
        std::string error;
        EXPECT_FALSE(run.start({1, 20, folder.path.string()}, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

}  // namespace
