// Compares a screenshot of the outputs (binary PPM, as grim writes it) with a frame of the headless
// renderer (its 24-bit BMP) placed and scaled on each output by the Linux hosts' rule.
// Usage: shot_check FRAME.bmp SHOT.ppm SCALING X,Y,WIDTH,HEIGHT...   (one box per output, in shot pixels)
// Prints how many pixels of each output differ; the status is 0 only when none does.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/frame_pixels.h"
#include "host/picture_placement.h"
#include "host/placed_picture.h"
#include "render/image.h"

namespace {

std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first: 80 02 00 00 gives 0x280, which is 640. The caller must have
// checked that at + 3 is inside the vector. The top byte is made unsigned before its shift, as 24
// places would push it into the sign bit of an int.
std::uint32_t little(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The frame as 0xRRGGBB, top row first; empty unless a 640x480 24-bit bottom-up BMP.
std::vector<std::uint32_t> readFrame(const char* path) {
    const std::vector<std::uint8_t> b = readFile(path);
    // The size test stands first, so the fixed offsets after it can be read. 54 bytes are the
    // 14-byte file header and the 40-byte info header. A top-down BMP stores its height as a
    // negative number, which read as unsigned is not 480, so it is refused here too.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || little(b, 18) != frameWidth ||
        little(b, 22) != frameHeight || (b[28] | b[29] << 8) != 24) {
        return {};
    }
    const std::size_t offset = little(b, 10);
    const auto stride = static_cast<std::size_t>(rowStride(frameWidth));
    // The offset comes from the file itself, so the whole pixel array is measured against the
    // file's size before the loop indexes it.
    if (b.size() < offset + stride * frameHeight) return {};
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frameWidth) * frameHeight);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            // The file's last row is the top one: y = 0 reads stored row 479. Each pixel is stored
            // blue, green, red, hence p[2] goes to the high byte.
            const std::uint8_t* p =
                &b[offset + (frameHeight - 1 - y) * stride + 3 * static_cast<std::size_t>(x)];
            frame[static_cast<std::size_t>(y) * frameWidth + x] =
                static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        }
    }
    return frame;
}

// Pixels run row by row from the top and number width times height once readShot has returned
// true. After a false return the sizes may be set while the pixels are empty.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
};

// A binary PPM with a maximum of 255 and no comments, as grim writes it.
bool readShot(const char* path, Shot& shot) {
    const std::vector<std::uint8_t> b = readFile(path);
    // sscanf needs a terminated string, so the first 64 bytes at most are copied into one; the
    // header fits well within them.
    const std::string head(b.begin(),
                           b.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(b.size(), 64)));
    int maximum = 0, used = 0;
    // %n stores how many characters were used and does not count in the result, so three is full
    // success. "P6 1920 1080 255" sets used to 16.
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &maximum, &used) != 3 ||
        maximum != 255 || shot.width <= 0 || shot.height <= 0) {
        return false;
    }
    // One whitespace byte parts the header from the pixels, so with 16 characters used they start
    // at byte 17. It is skipped by count, since a pixel byte may itself look like whitespace.
    const std::size_t start = static_cast<std::size_t>(used) + 1;
    const std::size_t count = static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height);
    if (b.size() < start + 3 * count) return false;
    shot.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        shot.pixels[i] = static_cast<std::uint32_t>(b[start + 3 * i]) << 16 | b[start + 3 * i + 1] << 8 |
                         b[start + 3 * i + 2];
    }
    return true;
}

}  // namespace

// Ends with 0 when every box matches, 1 when some pixel differs, and 2 when the arguments or files
// cannot be used, so a caller can tell a wrong picture from a failed check.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: shot_check FRAME.bmp SHOT.ppm SCALING X,Y,WIDTH,HEIGHT...\n");
        return 2;
    }
    const std::vector<std::uint32_t> frame = readFrame(argv[1]);
    Shot shot;
    const auto scaling = scalingNamed(argv[3]);
    if (frame.empty() || !readShot(argv[2], shot) || !scaling) {
        std::fprintf(stderr, "shot_check: cannot read %s or %s, or no scaling '%s'\n", argv[1], argv[2],
                     argv[3]);
        return 2;
    }
    // A difference does not stop the loop: the boxes after it are still compared and printed.
    bool same = true;
    for (int i = 4; i < argc; ++i) {
        PixelRect box;
        // All four numbers must be read and the box must lie within the shot, because the
        // comparison below indexes the shot's pixels without further checks.
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &box.x, &box.y, &box.width, &box.height) != 4 ||
            box.empty() || box.x < 0 || box.y < 0 || box.x + box.width > shot.width ||
            box.y + box.height > shot.height) {
            std::fprintf(stderr, "shot_check: the box %s is not inside the %dx%d shot\n", argv[i], shot.width,
                         shot.height);
            return 2;
        }
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(box.width) *
                                            static_cast<std::size_t>(box.height));
        // The expected picture is laid out from the box's own corner, so box.x and box.y are added
        // only when indexing the shot. The surround is 0 and not the host's 0xFF000000, since
        // pixels read from the PPM have an empty top byte.
        paintPlaced(frame.data(), placePicture(box.width, box.height, *scaling),
                    PixelRect{0, 0, box.width, box.height}, expected.data(), box.width, 0);
        std::size_t differ = 0;
        for (int y = 0; y < box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                differ +=
                    shot.pixels[static_cast<std::size_t>(box.y + y) * static_cast<std::size_t>(shot.width) +
                                static_cast<std::size_t>(box.x + x)] !=
                    expected[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width) +
                             static_cast<std::size_t>(x)];
            }
        }
        std::printf("%dx%d at %d,%d: %zu of %zu pixels differ\n", box.width, box.height, box.x, box.y, differ,
                    expected.size());
        same = same && differ == 0;
    }
    return same ? 0 : 1;
}
