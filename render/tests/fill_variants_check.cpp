// A console program for the Windows build, run under Wine: every fill variant the processor runs
// draws seeded quads, with prepared textures, into frames that must equal the reference fills'.
// Prints one line per variant; exit status 1 on the first difference.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "render/fill_variants.h"
#include "render/image.h"
#include "render/prepared_texture.h"
#include "render/quad.h"
#include "render/reference_fill.h"
#include "render/tests/quad_probe.h"

namespace {

// One picture of random pixels, held in plain and in prepared form. The quads are given raw
// pointers into both, so the vector of textures has to be complete before the first quad takes
// one, and has to outlive the drawing.
struct CheckTexture {
    CheckTexture(int w, int h, std::mt19937& random)
        : width(w), height(h), pixels(static_cast<std::size_t>(h) * rowStride(w)) {
        for (int ty = 0; ty < height; ++ty) {
            for (int tx = 0; tx < width; ++tx) {
                std::uint8_t* t = pixels.data() + texelOffset(tx, ty, width);
                // About one texel in four becomes strong blue with little green and red, so the
                // fills meet transparent and opaque neighbours side by side.
                const bool key = random() % 4 == 0;
                t[0] = static_cast<std::uint8_t>(key ? 200 + random() % 56 : random() % 256);
                t[1] = static_cast<std::uint8_t>(key ? random() % 40 : random() % 256);
                t[2] = static_cast<std::uint8_t>(key ? random() % 40 : random() % 256);
            }
        }
        prepared.emplace_back(width, height, pixels.data());
    }
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    std::vector<PreparedTexture> prepared;
};

}  // namespace

int main() {
    std::mt19937 random(20261222);
    std::vector<CheckTexture> textures;
    for (const auto& [w, h] : {std::pair{64, 36}, {104, 57}, {47, 8}, {2, 2}, {3, 2}}) {
        textures.emplace_back(w, h, random);
    }
    // Both ends are included: between(-2, 2) takes a remainder of 5 and gives -2 to 2. Needs lo <=
    // hi.
    const auto between = [&](int lo, int hi) {
        return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
    };
    constexpr int quads = 20000;
    std::vector<Quad> cases(quads);
    for (Quad& q : cases) {
        // The size s is a power of two from 1 to 128, and corner 0 may lie up to 60 pixels off the
        // screen, so clipping at the edges is drawn too.
        const int cx = between(-60, 700), cy = between(-60, 540), s = 1 << between(0, 7);
        const int e1x = between(-s, s), e1y = between(-s, s), e3x = between(-s, s), e3y = between(-s, s);
        posedOf(q)[0] = Point3(cx, cy, between(-52, 3000));
        posedOf(q)[1] = Point3(cx + e1x + between(-2, 2), cy + e1y, between(-52, 3000));
        posedOf(q)[2] = Point3(cx + e1x + e3x, cy + e1y + e3y + between(-2, 2), between(-52, 3000));
        posedOf(q)[3] = Point3(cx + e3x, cy + e3y, between(-52, 3000));
        if (between(0, 5) == 0) {
            q.setFlatColour(static_cast<std::uint32_t>(random() & 0xFFFFFF));
        } else {
            const CheckTexture& t =
                textures[static_cast<std::size_t>(between(0, static_cast<int>(textures.size()) - 1))];
            q.setTexture(t.width, t.height, t.pixels.data(), t.pixels.data(), between(0, 1));
            q.setPreparedTexture(&t.prepared[0], &t.prepared[0]);
        }
    }
    std::vector<std::uint8_t> reference(frameBytes, 0x5A);
    // Each quad is drawn as a copy because draw takes it non-const. The order matters: quads
    // overlap, and every variant must paint over the same pixels as the reference did.
    for (Quad q : cases) {
        referenceDraw(q, reference.data());
    }
    int status = 0;
    for (const FillVariant variant : fillVariants) {
        const QuadFills& fills = fillsOf(variant);
        // Checked before any drawing, since the kernels may use instructions this processor lacks.
        // A skipped variant leaves the exit status as it was.
        if (!processorRuns(variant)) {
            std::printf("%s: not run by this processor\n", fills.name);
            continue;
        }
        std::vector<std::uint8_t> frame(frameBytes, 0x5A);
        for (Quad q : cases) {
            q.draw(frame.data(), fills);
        }
        const bool equal = std::memcmp(frame.data(), reference.data(), frameBytes) == 0;
        std::printf("%s: %d quads %s\n", fills.name, quads, equal ? "equal the reference" : "DIFFER");
        // One difference keeps the status at 1, while the remaining variants still run and report.
        status |= equal ? 0 : 1;
    }
    std::printf("widest: %s\n", widestFills().name);
    return status;
}
