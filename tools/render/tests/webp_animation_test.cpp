/*
 * Checks animated WebP output by decoding it again and comparing it with PNG sequences rendered
 * from the same seed. readWebp flattens a file into full RGB canvases with their end times, and
 * the tests look up which canvas is on show when each written frame is due. A second test covers
 * refused command lines and an unwritable path, and checks that they leave the folder empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/demux.h>

#include <filesystem>

#include "tools/render/renderer.h"
#include "tools/render/tests/renderer_runs.h"
#include "tools/render/tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct Animation {
    int width = 0;
    int height = 0;
    // -1 means the file was not decoded, since 0 is a real value that stands for endless looping.
    int loops = -1;
    std::vector<std::vector<std::uint8_t>> frames;  // RGB, top row first
    // Counted from the start of the animation, not as durations: three frames of 33 ms give 33,
    // 66, 99.
    std::vector<int> endsMs;                        // when each frame gives way to the next
    bool opaque = true;
};

// Decoded the way a viewer does: whole canvases, one per frame.
Animation readWebp(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = readFile(path);
    Animation a;
    // Only points at the bytes, so the vector must outlive the decoder.
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return a;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    // A file that cannot be decoded comes back with no frames, which the caller checks before
    // using front() or back().
    if (!decoder) return a;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        a.width = static_cast<int>(info.canvas_width);
        a.height = static_cast<int>(info.canvas_height);
        a.loops = static_cast<int>(info.loop_count);
    }
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        // The canvas belongs to the decoder and is reused by the next call, so its pixels are
        // copied out below.
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
        std::vector<std::uint8_t> rgb;
        const std::size_t pixels = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
        rgb.reserve(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i) {
            // Copies the three colour bytes and drops the fourth. Alpha is checked separately, and
            // one pixel below 255 clears opaque for the whole animation.
            rgb.insert(rgb.end(), rgba + 4 * i, rgba + 4 * i + 3);
            a.opaque = a.opaque && rgba[4 * i + 3] == 255;
        }
        a.frames.push_back(std::move(rgb));
        a.endsMs.push_back(timestamp);
    }
    WebPAnimDecoderDelete(decoder);
    return a;
}

class WebpOutput : public ScratchFolderTest {};

TEST_F(WebpOutput, HoldsEveryKthFrameExactlyAtTheSaversPace) {
    // The second case passes no --every and expects a step of 3. Its mixed-case extension must
    // select WebP as well.
    const struct {
        std::vector<std::string> every;  // empty: the default
        int k;
        const char* name;
    } cases[] = {{{"--every", "7"}, 7, "run.webp"}, {{}, 3, "run.WebP"}};
    for (const auto& c : cases) {
        // The last written frame is the last multiple of k, not the last composed.
        const int frames = 80;
        std::vector<std::string> webpArgs{"--seed", "11",      "--frames", std::to_string(frames),
                                          "--out",  at(c.name)};
        webpArgs.insert(webpArgs.end(), c.every.begin(), c.every.end());
        ASSERT_EQ(0, render(webpArgs).status) << c.name;
        // Both cases share the scratch folder, so the step in the name keeps their sequences
        // apart.
        const std::string seq = at("seq-" + std::to_string(c.k));
        ASSERT_EQ(0, render({"--seed", "11", "--frames", std::to_string(frames), "--every",
                             std::to_string(c.k), "--out-dir", seq})
                         .status);

        const Animation a = readWebp(dir / c.name);
        EXPECT_EQ(640, a.width);
        EXPECT_EQ(480, a.height);
        EXPECT_EQ(0, a.loops) << "loops for ever";
        EXPECT_TRUE(a.opaque);
        ASSERT_FALSE(a.frames.empty()) << c.name;
        // The encoder may merge identical neighbours into one longer frame, so frames are compared
        // by what shows when each written frame is due.
        const int written = frames / c.k;
        // A composed frame lasts 11 ms. With step 7, 80 / 7 gives 11 written frames 77 ms apart,
        // so the animation ends at 847 ms. With step 3 there are 26, ending at 858 ms.
        const int pace = 11 * c.k;
        EXPECT_EQ(a.endsMs.back(), written * pace) << c.name;
        // Index of the decoded frame on show, which only moves forward. With a pace of 77, if
        // written frames 1 and 2 were merged the first end time is 154, so at 77 ms the index
        // stays 0 and both are compared with that canvas.
        std::size_t shown = 0;
        for (int i = 0; i < written; ++i) {
            while (shown < a.endsMs.size() && a.endsMs[shown] <= i * pace) ++shown;
            ASSERT_LT(shown, a.frames.size()) << c.name;
            // Written frame 0 is composed frame k, as sequence numbers start at the first multiple
            // of the step.
            const int frame = (i + 1) * c.k;
            EXPECT_TRUE(a.frames[shown] == readPng(fs::path(seq) / sequenceFileName(frame), PNG_FORMAT_RGB))
                << c.name << " frame " << frame << " differs from its PNG";
        }
        // Guards against an animation that repeats one picture, which the comparisons above would
        // accept if the PNGs had the same fault.
        EXPECT_NE(a.frames.front(), a.frames.back()) << "the insects move";
    }
}

// Usage errors exit with 2 and a path that cannot be written with 1. The default step of 3 is
// checked against --frames as well, so two frames are refused even without --every.
TEST_F(WebpOutput, RefusesRunsThatWriteNothingAndNamesAnUnwritablePath) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--frames", "2", "--out", at("a.webp")}, 2, "--every 3 (the default) is larger than --frames 2"},
        {{"--frames", "9", "--every", "10", "--out", at("a.webp")},
         2,
         "--every 10 is larger than --frames 9"},
        {{"--frames", "9", "--every", "3", "--out", at("a.png")},
         2,
         "--every needs --out-dir or a .webp --out"},
        {{"--frames", "36001", "--out", at("a.webp")}, 2, "spans at most 36000 --frames"},
        {{"--frames", "3", "--out", at("missing/a.webp")}, 1, "missing/a.webp"},
    };
    for (const auto& c : cases) {
        const RendererOutcome run = render(c.args);
        EXPECT_EQ(c.status, run.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing is left behind";
}

}  // namespace
