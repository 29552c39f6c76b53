// Writes the saver's program icon (a small butterfly, 32x32 in 16 and 256 colours) and its
// four-headed arrow cursor (32x32, two colours, hot spot 15,15) as .ico and .cur files.
//   make_icons <icon.ico> <cursor.cur>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp/bmp.h"
#include "tools/common/output_file.h"

namespace {

// Width and height of each picture. It is stored as a single byte in a directory entry and doubled
// in the DIB header. The butterfly's ellipses and the arrow's centre are fixed numbers drawn for
// 32, so a new value here does not scale the art.
constexpr int side = 32;
using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

// Index 0 of every picture below is transparent; the rest index the picture's palette.
using Picture = std::vector<std::vector<int>>;

// A DIB for an icon or cursor directory entry: header with doubled height, palette, XOR rows
// bottom-up, then the 1-bit AND mask (1 = transparent).
Bytes iconImage(const Picture& picture, const std::vector<Rgb>& palette, int bits) {
    // Both strides are padded to four bytes: at 32 pixels a row takes 16 bytes in 4-bit colour, 32
    // in 8-bit and 4 in the mask.
    const auto xorStride = static_cast<std::size_t>(bmp::rowStride(side, bits));
    const auto andStride = static_cast<std::size_t>(bmp::rowStride(side, 1));
    BITMAPINFOHEADER header =
        bmp::infoHeader(side, side * 2, bits, static_cast<std::uint32_t>(palette.size()));
    // The size counts both bitmaps, for 4-bit colour (16 + 4) * 32 = 640 bytes.
    header.biSizeImage = static_cast<std::uint32_t>((xorStride + andStride) * side);
    Bytes b;
    bmp::appendInfoHeader(b, header);
    std::vector<bmp::PaletteEntry> entries;
    for (const Rgb& c : palette) entries.push_back({c.b, c.g, c.r});
    bmp::appendPalette(b, entries);
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(xorStride, 0);
        for (int x = 0; x < side; ++x) {
            int index = picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // A negative index means transparent, while 0 is an ordinary palette entry, used by
            // the arrow's outline. Transparent pixels store 0, which is black in each palette used
            // here, because where the mask bit is 1 the colour is XORed onto the screen and
            // anything but black would tint it.
            int value = index < 0 ? 0 : index;
            int bit = x * bits;
            // The leftmost pixel takes the highest bits of its byte. With 4 bits, x = 5 starts at
            // bit 20, so it lands in byte 2 with shift 0, the low half. The value must fit in
            // `bits`, or it spills into its neighbour.
            row[static_cast<std::size_t>(bit / 8)] |=
                static_cast<std::uint8_t>(value << (8 - bits - bit % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(andStride, 0);
        for (int x = 0; x < side; ++x) {
            if (picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] < 0) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

struct Entry {
    Bytes image;
    int colours;      // 0 for 256
    unsigned field1;  // icon: planes; cursor: hot spot x
    unsigned field2;  // icon: bit count; cursor: hot spot y
};

// Builds the whole file: a 6-byte header, one 16-byte entry per image, then the images. `type` is
// 1 for an icon and 2 for a cursor, and decides how field1 and field2 are read.
Bytes directory(int type, const std::vector<Entry>& entries) {
    Bytes b;
    bmp::appendU16(b, 0);
    bmp::appendU16(b, static_cast<unsigned>(type));
    bmp::appendU16(b, static_cast<unsigned>(entries.size()));
    // The first image follows the last entry. With two entries it starts at 6 + 32 = 38, and a
    // 744-byte first image puts the second at 782.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (const Entry& e : entries) {
        b.push_back(side);
        b.push_back(side);
        b.push_back(static_cast<std::uint8_t>(e.colours));
        b.push_back(0);
        bmp::appendU16(b, e.field1);
        bmp::appendU16(b, e.field2);
        bmp::appendU32(b, static_cast<std::uint32_t>(e.image.size()));
        bmp::appendU32(b, offset);
        offset += static_cast<std::uint32_t>(e.image.size());
    }
    // The images must follow in the order of the entries, since the offsets above were summed that
    // way.
    for (const Entry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

// Butterfly roles; each palette maps them to its own colours.
enum Role { clear = -1, outline, body, upperWing, lowerWing, spot, edge };

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Picks the role of one pixel from its centre. The tests run front to back: the body hides the
// wing roots, and the upper wing wins where the two wings overlap.
Role butterflyRole(int x, int y) {
    // Symmetric about the column between 15 and 16.
    double u = x < 16 ? 15.5 - x : x - 15.5;
    double v = y + 0.5;
    if (u < 1.5 && v > 7 && v < 26) return body;
    // The antennae. At pixel centres only u = 1.5 passes, which paints columns 14 and 17 in rows 4
    // to 7.
    if ((u > 1 && u < 2.2 && v > 3 && v < 8 && std::abs(u - 1 - (8 - v) * 0.3) < 0.6)) return body;
    bool upper = inEllipse(u, v, 8.5, 11, 7, 7.5);
    bool lower = inEllipse(u, v, 6.5, 21, 5.5, 5.5);
    if (upper) {
        if (inEllipse(u, v, 9.5, 10, 2, 2)) return spot;
        if (!inEllipse(u, v, 8.5, 11, 5.8, 6.3)) return edge;
        return upperWing;
    }
    if (lower) {
        if (!inEllipse(u, v, 6.5, 21, 4.4, 4.4)) return edge;
        return lowerWing;
    }
    return clear;
}

Picture butterfly(const int (&colourOf)[6]) {
    Picture roles(side, std::vector<int>(side, clear));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            roles[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = butterflyRole(x, y);
        }
    }
    // A dark outline around every painted pixel.
    Picture out = roles;
    // Neighbours are read from `roles` and the result goes to `out`. Working in one grid would let
    // fresh outline pixels count as painted and spread the outline further.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (roles[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != clear) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < side && ny < side &&
                        roles[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] != clear) {
                        out[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = outline;
                    }
                }
            }
        }
    }
    for (auto& row : out) {
        for (int& p : row) {
            // Clear is -1, so it must be skipped before indexing. `colourOf` follows the order of
            // Role, starting at outline.
            if (p != clear) p = colourOf[p];
        }
    }
    return out;
}

// Folds the four arms into one by distance from (15, 15), the hot spot given in main. A head
// narrows from 9 pixels at along = 10 to a single pixel at 14, so (15, 1) is a tip.
bool arrowInside(int x, int y) {
    int dx = std::abs(x - 15), dy = std::abs(y - 15);
    int along = dx > dy ? dx : dy, across = dx > dy ? dy : dx;
    if (across <= 1 && along <= 10) return true;                // the two shafts
    return along >= 10 && along <= 14 && across <= 14 - along;  // a head, apex 14 from the centre
}

Picture arrow() {
    Picture p(side, std::vector<int>(side, -1));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (arrowInside(x, y)) {
                p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 1;
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Neighbours may lie outside the picture, which is harmless because
                    // arrowInside only computes and reads no pixels.
                    if (arrowInside(x + dx, y + dy)) {
                        p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 0;
                    }
                }
            }
        }
    }
    return p;
}

bool writeFile(const char* path, const Bytes& bytes) {
    std::string error;
    if (writeOutputFile(path, bytes.data(), bytes.size(), error)) return true;
    std::fprintf(stderr, "make_icons: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <icon.ico> <cursor.cur>\n");
        return 2;
    }
    // The system's 16 standard colours.
    std::vector<Rgb> vga{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                         {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                         {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                         {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Palette indices in Role order: outline 0, body 8, upper wing 11, lower wing 9, spot 15, edge
    // 1.
    const int vgaRoles[6] = {0, 8, 11, 9, 15, 1};
    std::vector<Rgb> rich = vga;
    // Fills up to 256 entries with black, matching the 0 that stands for 256 colours in the
    // directory entry.
    rich.resize(256, Rgb{0, 0, 0});
    rich[16] = {40, 24, 16};     // outline
    rich[17] = {70, 50, 40};     // body
    rich[18] = {250, 170, 40};   // upper wings
    rich[19] = {235, 110, 30};   // lower wings
    rich[20] = {255, 250, 235};  // spots
    rich[21] = {120, 40, 20};    // wing edges
    const int richRoles[6] = {16, 17, 18, 19, 20, 21};

    Bytes icon = directory(1, {{iconImage(butterfly(vgaRoles), vga, 4), 16, 1, 4},
                               {iconImage(butterfly(richRoles), rich, 8), 0, 1, 8}});
    Bytes cursor = directory(2, {{iconImage(arrow(), {{0, 0, 0}, {255, 255, 255}}, 1), 2, 15, 15}});
    // The icon goes first, and if it fails the cursor is not attempted. If only the cursor fails,
    // the new icon stays in place and the exit code is still 1.
    if (!writeFile(argv[1], icon) || !writeFile(argv[2], cursor)) return 1;
    return 0;
}
