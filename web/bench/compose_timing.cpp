// The native side of the page's benchmark: the milliseconds a composed frame takes in the run the
// page composes (the same seed and frame count), once with each fill variant this processor runs,
// so that the browser's figures stand next to the kernel its module holds.
//   compose_timing SEED FRAMES
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures/builtin_pictures.h"
#include "render/fill_variants.h"
#include "scene/saver_run.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compose_timing SEED FRAMES\n");
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const int frames = std::atoi(argv[2]);
    for (const FillVariant variant : fillVariants) {
        if (!processorRuns(variant)) continue;
        SaverRun run(builtinPictures());
        std::string error;
        if (!run.start({seed, 20, {}}, error)) {
            std::fprintf(stderr, "compose_timing: %s\n", error.c_str());
            return 1;
        }
        run.scene().useFills(fillsOf(variant));
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) run.scene().composeFrame();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%s %.5f\n", fillsOf(variant).name, took.count() / frames);
    }
    return 0;
}
