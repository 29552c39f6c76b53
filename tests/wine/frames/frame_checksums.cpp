// Composes seeded runs of the Scene and prints a checksum of the frames every 1000 frames, after
// one of the trigonometry's results, so that the native and the Windows builds can be compared line
// by line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/image.h"
#include "render/trigonometry.h"
#include "scene/saver_run.h"
#include "scene/tests/frame_hash.h"

namespace {

constexpr int checkpoint = 1000;

std::uint64_t mixBits(std::uint64_t h, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 0x100000001B3ull;
}

// Every whole degree of the table and beyond, fractions, and atan2 over a grid of integer steps
// wider than any path's and over scaled copies of it across the exponent range.
std::uint64_t trigonometryChecksum() {
    std::uint64_t h = 14695981039346656037ull;
    for (int d = -2 * sineTableLimit; d <= 2 * sineTableLimit; ++d) {
        for (const double degrees : {static_cast<double>(d), d + 0.25}) {
            const SineCosine sc = sineCosineOfDegrees(degrees);
            h = mixBits(mixBits(h, sc.sine), sc.cosine);
        }
    }
    for (const double scale : {1.0, 0x1p-1060, 1e-300, 1e-9, 0.1, 3.0, 1e9, 1e300}) {
        for (int y = -200; y <= 200; ++y) {
            for (int x = -200; x <= 200; ++x) h = mixBits(h, arcTangent2(y * scale, x * scale));
        }
    }
    return h;
}

bool parseRun(const char* text, unsigned long& seed, long& frames) {
    char* end = nullptr;
    seed = std::strtoul(text, &end, 10);
    if (end == text || *end != ':') return false;
    const char* count = end + 1;
    frames = std::strtol(count, &end, 10);
    return end != count && *end == '\0' && frames > 0 && seed <= 0xFFFFFFFFul;
}

// The program has no pictures of its own: the folder named on the command line replaces them.
class NoPictures final : public PictureSource {
public:
    PictureBytes find(int) const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_checksums PICTURE_FOLDER SEED:FRAMES...\n");
        return 2;
    }
    std::printf("trigonometry checksum %016llx\n", static_cast<unsigned long long>(trigonometryChecksum()));
    for (int a = 2; a < argc; ++a) {
        unsigned long seed = 0;
        long frames = 0;
        if (!parseRun(argv[a], seed, frames)) {
            std::fprintf(stderr, "frame_checksums: '%s' is not SEED:FRAMES\n", argv[a]);
            return 2;
        }
        const NoPictures none;
        SaverRun run(none);
        std::string error;
        if (!run.start({static_cast<std::uint32_t>(seed), 20, argv[1]}, error)) {
            std::fprintf(stderr, "frame_checksums: %s\n", error.c_str());
            return 1;
        }
        Scene& scene = run.scene();
        std::uint64_t h = seed;
        for (long frame = 1; frame <= frames; ++frame) {
            scene.composeFrame();
            h = frameHash(scene.framePixels(), h);
            if (frame % checkpoint == 0 || frame == frames) {
                std::printf("seed %lu frame %ld insects %zu checksum %016llx\n", seed, frame,
                            scene.insects().size(), static_cast<unsigned long long>(h));
            }
        }
    }
    return 0;
}
