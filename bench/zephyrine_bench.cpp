// zephyrine-bench: what one frame costs, against the one copy of the Background that a frame
// used to begin with, and the saver's fills against the reference fills per covered pixel.
// After the table it prints the ratios that matter, all measured in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "insects/insect.h"
#include "insects/random.h"
#include "pictures/builtin_pictures.h"
#include "render/fill_variants.h"
#include "render/image.h"
#include "render/raster_math.h"
#include "render/reference_fill.h"
#include "scene/saver_run.h"

namespace {

constexpr std::uint32_t benchSeed = 20261222;
constexpr int warmUpFrames = 3000;
// Both compose benchmarks run exactly this many frames, so they compose the same frames.
constexpr benchmark::IterationCount composedFrames = 20000;
// Frames composed after the caches were emptied: fewer, as each emptying takes a millisecond or two.
constexpr benchmark::IterationCount coldFrames = 2000;
// More than the last-level cache of the processors measured, as the X server's scaling of a whole
// screen between two of the program's frames is.
constexpr std::size_t evictedBytes = 32u << 20;

// A run from the fixed seed, warmed up with its target held at the ceiling, so that 18 or 19
// insects are in flight and at rest all over the meadow.
std::unique_ptr<SaverRun> steadyRun() {
    auto run = std::make_unique<SaverRun>(builtinPictures());
    std::string error;
    if (!run->start({benchSeed, 20, {}}, error)) {
        std::fprintf(stderr, "zephyrine-bench: %s\n", error.c_str());
        std::exit(1);
    }
    for (int frame = 0; frame < warmUpFrames; ++frame) {
        run->scene().setTargetPopulation(run->scene().maxInsects() - 1);
        run->scene().composeFrame();
    }
    return run;
}

void frameCopy(benchmark::State& state) {
    const std::vector<std::uint8_t> background(frameBytes, 0x55);
    std::vector<std::uint8_t> frame(frameBytes);
    for (auto _ : state) {
        std::memcpy(frame.data(), background.data(), frameBytes);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frameBytes);
}

void composeFrames(benchmark::State& state, bool copyWholeBackground, bool coldCaches = false,
                   const QuadFills& fills = widestFills()) {
    const std::unique_ptr<SaverRun> run = steadyRun();
    Scene* const scene = &run->scene();
    scene->useFills(fills);
    scene->setCopyWholeBackground(copyWholeBackground);
    std::vector<std::uint8_t> other(coldCaches ? evictedBytes : 0);
    std::int64_t insects = 0;
    for (auto _ : state) {
        if (coldCaches) {
            state.PauseTiming();
            std::memset(other.data(), static_cast<int>(insects), other.size());
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        scene->setTargetPopulation(scene->maxInsects() - 1);
        scene->composeFrame();
        insects += static_cast<std::int64_t>(scene->insects().size());
        benchmark::ClobberMemory();
    }
    state.counters["insects"] =
        benchmark::Counter(static_cast<double>(insects), benchmark::Counter::kAvgIterations);
}

void composeFrame(benchmark::State& state) {
    composeFrames(state, false);
}

void composeFrameFullCopy(benchmark::State& state) {
    composeFrames(state, true);
}

// Each frame after other work has emptied the caches, as the program composes every 10 ms.
void composeFrameColdCaches(benchmark::State& state) {
    composeFrames(state, false, true);
}

// The same frames with fills that draw nothing: what a frame costs outside the fills (restore,
// flight, pose, order), though the restore finds more of the frame in the cache than it would.
void composeFrameWithoutFills(benchmark::State& state) {
    static const QuadFills noFills = {"none", [](const Quad&, std::uint8_t*) {},
                                      [](const Quad&, std::uint8_t*, const QuadTexture&) {}};
    composeFrames(state, false, false, noFills);
}

// Quads as the Scene drew them, every 50th frame of a steady run, and the pixels their fills cover.
struct QuadSet {
    std::unique_ptr<SaverRun> run;  // owns the textures the quads point into
    std::vector<Quad> quads;
    std::int64_t texturedPixels = 0;
    std::int64_t flatPixels = 0;
};

const QuadSet& realQuads() {
    static const QuadSet set = [] {
        QuadSet s;
        s.run = steadyRun();
        Scene& scene = s.run->scene();
        for (int frame = 0; frame < 2000; ++frame) {
            scene.setTargetPopulation(scene.maxInsects() - 1);
            scene.composeFrame();
            if (frame % 50 != 0) continue;
            for (const Insect* insect : scene.insects()) {
                for (const Quad* q : {&insect->wing1(), &insect->body(), &insect->wing2()}) {
                    s.quads.push_back(*q);
                }
            }
        }
        for (const Quad& q : s.quads) {
            const ReferenceRaster raster(q.posed());
            for (int y = std::max(q.box().yMin, 0); y <= std::min(q.box().yMax, frameHeight - 1); ++y) {
                for (int x = std::max(q.box().xMin, 0); x <= std::min(q.box().xMax, frameWidth - 1); ++x) {
                    const TextureSample t =
                        textureSample(raster, q.frontTexture().width, q.frontTexture().height, x, y);
                    s.texturedPixels += t.triangle != 0 ? 1 : 0;
                    s.flatPixels += coversFlat(raster.alpha(x, y), raster.beta(x, y)) ||
                                            coversFlat(raster.gamma(x, y), raster.delta(x, y))
                                        ? 1
                                        : 0;
                }
            }
        }
        return s;
    }();
    return set;
}

// Insect quads use one pixel block for both faces, so the face choice does not matter here.
template <typename Fill>
void fillQuads(benchmark::State& state, std::int64_t pixelsPerPass, Fill fill) {
    const QuadSet& set = realQuads();
    const std::uint8_t* background = set.run->scene().backgroundPixels();
    std::vector<std::uint8_t> frame(background, background + frameBytes);
    for (auto _ : state) {
        for (const Quad& q : set.quads) fill(q, frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixelsPerPass);
    state.counters["quads"] = static_cast<double>(set.quads.size());
}

void texturedFillReference(benchmark::State& state) {
    fillQuads(state, realQuads().texturedPixels, [](const Quad& q, std::uint8_t* frame) {
        QuadTexture plain = q.frontTexture();
        plain.prepared = nullptr;
        referenceFillTextured(q, frame, plain);
    });
}

void texturedFillFast(benchmark::State& state) {
    fillQuads(state, realQuads().texturedPixels,
              [](const Quad& q, std::uint8_t* frame) { widestFills().textured(q, frame, q.frontTexture()); });
}

// Each variant the processor runs, whichever Quad::draw chose.
void texturedFillVariant(benchmark::State& state, FillVariant variant) {
    if (!processorRuns(variant)) {
        state.SkipWithError("this processor does not run the variant");
        return;
    }
    const QuadFills& fills = fillsOf(variant);
    fillQuads(state, realQuads().texturedPixels,
              [&fills](const Quad& q, std::uint8_t* frame) { fills.textured(q, frame, q.frontTexture()); });
}

void flatFillReference(benchmark::State& state) {
    fillQuads(state, realQuads().flatPixels,
              [](const Quad& q, std::uint8_t* frame) { referenceFillFlat(q, frame); });
}

void flatFillFast(benchmark::State& state) {
    fillQuads(state, realQuads().flatPixels,
              [](const Quad& q, std::uint8_t* frame) { widestFills().flat(q, frame); });
}

void sceneLoad(benchmark::State& state) {
    for (auto _ : state) {
        SaverRun run(builtinPictures());
        std::string error;
        benchmark::DoNotOptimize(run.start({benchSeed, 20, {}}, error));
    }
}

BENCHMARK(frameCopy);
BENCHMARK(composeFrame)->Iterations(composedFrames);
BENCHMARK(composeFrameFullCopy)->Iterations(composedFrames);
BENCHMARK(composeFrameWithoutFills)->Iterations(composedFrames);
BENCHMARK(composeFrameColdCaches)->Iterations(coldFrames);
BENCHMARK(texturedFillReference);
BENCHMARK(texturedFillFast);
BENCHMARK_CAPTURE(texturedFillVariant, scalar, FillVariant::scalar);
BENCHMARK_CAPTURE(texturedFillVariant, ssse3, FillVariant::ssse3);
BENCHMARK_CAPTURE(texturedFillVariant, avx2, FillVariant::avx2);
BENCHMARK(flatFillReference);
BENCHMARK(flatFillFast);
BENCHMARK(sceneLoad);

// Keeps each benchmark's CPU time per iteration, the median when repetitions were asked for, from
// whichever reporter shows the runs (the console table, or --benchmark_format=json or csv). CPU
// time, because on a shared machine the wall time also counts the time others held the core.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(benchmark::BenchmarkReporter& shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override {
        shown_.SetOutputStream(&GetOutputStream());
        shown_.SetErrorStream(&GetErrorStream());
        return shown_.ReportContext(context);
    }
    void Finalize() override { shown_.Finalize(); }

    void ReportRuns(const std::vector<Run>& runs) override {
        shown_.ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedCPUTime();
            } else {
                single_[name] = run.GetAdjustedCPUTime();
            }
        }
    }

    // To standard error, so that the JSON or CSV on standard output stays well formed.
    void printRatios() const {
        std::fprintf(stderr, "\nFill variant: %s\n", widestFills().name);
        std::fprintf(stderr, "Ratios, from this run%s:\n", medians_.empty() ? "" : " (medians)");
        ratio("composeFrame / frameCopy", "composeFrame", "frameCopy", "goal <= 1.5");
        ratio("composeFrameFullCopy / frameCopy", "composeFrameFullCopy", "frameCopy", "");
        ratio("composeFrameWithoutFills / frameCopy", "composeFrameWithoutFills", "frameCopy",
              "outside the fills");
        ratio("composeFrameColdCaches / frameCopy", "composeFrameColdCaches", "frameCopy",
              "after the caches were emptied");
        ratio("texturedFillReference / texturedFillFast", "texturedFillReference", "texturedFillFast",
              "per covered pixel, goal >= 8");
        ratio("flatFillReference / flatFillFast", "flatFillReference", "flatFillFast", "per covered pixel");
        for (const char* variant : {"scalar", "ssse3", "avx2"}) {
            const std::string name = std::string("texturedFillVariant/") + variant;
            ratio(("texturedFillReference / " + name).c_str(), "texturedFillReference", name,
                  "per covered pixel");
        }
        for (const char* convert :
             {"frameConvert", "frameConvertScalar", "frameConvert16", "frameConvertChanged"}) {
            ratio((std::string(convert) + " / frameCopy").c_str(), convert, "frameCopy", "");
        }
    }

private:
    double time(const std::string& name) const {
        const auto& from = medians_.empty() ? single_ : medians_;
        const auto at = from.find(name);
        return at == from.end() ? 0 : at->second;
    }
    // Both times are in each benchmark's unit, nanoseconds unless a filter or flag changed it.
    void ratio(const char* label, const std::string& top, const std::string& bottom, const char* note) const {
        const double t = time(top);
        const double b = time(bottom);
        if (t <= 0 || b <= 0) return;
        std::fprintf(stderr, "  %-52s %7.2f  %s\n", label, t / b, note);
    }

    benchmark::BenchmarkReporter& shown_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The display reporter the flags ask for, wrapped so the ratios can be taken from its runs.
    std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
    RatioReporter reporter(*shown);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
