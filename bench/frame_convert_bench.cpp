// What the Linux programs' frame conversion costs: the whole 640x480 frame into 32-bit pixels,
// with the byte shuffle, the scalar form and into a 16-bit screen's layout, and only what a take
// of the frame step hands over at the steady state, one frame's changed tiles, packed one after
// another as the X11 program uploads them. Compared with frameCopy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_damage.h"
#include "host/frame_pixels.h"
#include "host/frame_step.h"
#include "pictures/builtin_pictures.h"
#include "render/image.h"
#include "scene/saver_run.h"

namespace {

constexpr int warmUpFrames = 3000;
constexpr int sampledFrames = 256;
constexpr PixelLayout layout{16, 8, 0, 0};

// The rectangles each take hands over, one take a frame, over sampledFrames frames of a steady
// scene, and its last frame.
struct ChangedFrames {
    std::unique_ptr<SaverRun> run;
    std::vector<std::vector<PixelRect>> rects;
    double changedShare = 0;
};

const ChangedFrames& changedFrames() {
    static const ChangedFrames frames = [] {
        ChangedFrames f;
        f.run = std::make_unique<SaverRun>(builtinPictures());
        std::string error;
        if (!f.run->start({20261222, 20, {}}, error)) {
            std::fprintf(stderr, "zephyrine-bench: %s\n", error.c_str());
            std::exit(1);
        }
        FrameStep step(f.run->scene(), layout);
        long pixels = 0;
        for (int frame = 0; frame < warmUpFrames + sampledFrames; ++frame) {
            f.run->scene().setTargetPopulation(f.run->scene().maxInsects() - 1);
            step.compose();
            const std::span<const PixelRect> taken = step.take();
            if (frame < warmUpFrames) continue;
            f.rects.emplace_back(taken.begin(), taken.end());
            for (const PixelRect& r : taken) pixels += static_cast<long>(r.width) * r.height;
        }
        f.changedShare = static_cast<double>(pixels) / sampledFrames / (frameWidth * frameHeight);
        return f;
    }();
    return frames;
}

void convertWhole(benchmark::State& state, FrameConverter::Variant variant, const PixelLayout& to = layout) {
    const ChangedFrames& f = changedFrames();
    const FrameConverter converter(to, variant);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(frameWidth) * frameHeight);
    for (auto _ : state) {
        converter.convert(frameHeader(), f.run->scene().framePixels(), out.data(), frameWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(converter.name());
}

void frameConvert(benchmark::State& state) {
    convertWhole(state, FrameConverter::Variant::shuffle);
}

void frameConvertScalar(benchmark::State& state) {
    convertWhole(state, FrameConverter::Variant::scalar);
}

// A 16-bit screen's layout (5, 6 and 5 bits): the per-pixel formula with channels of any width.
void frameConvert16(benchmark::State& state) {
    convertWhole(state, FrameConverter::Variant::shuffle, PixelLayout{11, 5, 0, 0, 5, 6, 5});
}

void frameConvertChanged(benchmark::State& state) {
    const ChangedFrames& f = changedFrames();
    const FrameConverter converter(layout);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(frameWidth) * frameHeight);
    std::size_t frame = 0;
    for (auto _ : state) {
        converter.convertPacked(frameHeader(), f.run->scene().framePixels(), f.rects[frame], out.data());
        frame = (frame + 1) % f.rects.size();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["changed"] = f.changedShare;
    state.SetLabel(converter.name());
}

}  // namespace

BENCHMARK(frameConvert);
BENCHMARK(frameConvertScalar);
BENCHMARK(frameConvert16);
BENCHMARK(frameConvertChanged);
