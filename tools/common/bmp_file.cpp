/*
 * Encodes an 8-bit BMP picture in memory and, as a separate step, stores bytes on disk. The
 * encoder checks all its input first and throws std::invalid_argument, then appends headers,
 * palette and rows to one vector in file order. Numbers go in byte by byte, lowest first, so
 * neither the host's byte order nor struct padding affects the result. A failed file write is
 * reported by false and a text.
 */
#include "tools/common/bmp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;

void putU16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// BMP rows fill whole groups of four bytes: 5 gives 8 / 4 * 4 = 8, and 8 gives 11 / 4 * 4 = 8.
std::uint32_t paddedRow(std::uint32_t bytes) {
    return (bytes + 3) / 4 * 4;
}

void putHeaders(std::vector<std::uint8_t>& b, int width, int height, std::uint16_t bitCount,
                std::uint32_t paletteEntries, std::uint32_t imageSize) {
    // Palette entries take four bytes each, so 256 of them put the pixels at 14 + 40 + 1024 =
    // 1078.
    const std::uint32_t offBits = fileHeaderSize + infoHeaderSize + 4 * paletteEntries;
    b.push_back('B');
    b.push_back('M');
    putU32(b, offBits + imageSize);
    putU32(b, 0);
    putU32(b, offBits);
    putU32(b, infoHeaderSize);
    putU32(b, static_cast<std::uint32_t>(width));
    // A positive height declares the bottom row first, the order in which encodeBmp8 must append
    // the rows.
    putU32(b, static_cast<std::uint32_t>(height));
    putU16(b, 1);
    putU16(b, bitCount);
    putU32(b, 0);  // BI_RGB
    putU32(b, imageSize);
    putU32(b, 0);
    putU32(b, 0);
    putU32(b, paletteEntries);
    putU32(b, 0);
}

void requireSize(int width, int height) {
    // Far above any picture of this program, and small enough that no size below overflows.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw std::invalid_argument("BMP size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is out of range");
}

}  // namespace

std::vector<std::uint8_t> encodeBmp8(int width, int height, const std::vector<PaletteEntry>& palette,
                                     const std::vector<std::uint8_t>& indices) {
    requireSize(width, height);
    if (palette.empty() || palette.size() > 256) throw std::invalid_argument("palette needs 1..256 entries");
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    if (indices.size() != w * h) throw std::invalid_argument("index count does not match the size");
    for (std::uint8_t i : indices)
        if (i >= palette.size()) throw std::invalid_argument("index beyond the palette");

    const std::uint32_t stride = paddedRow(static_cast<std::uint32_t>(width));
    std::vector<std::uint8_t> b;
    putHeaders(b, width, height, 8, static_cast<std::uint32_t>(palette.size()),
               stride * static_cast<std::uint32_t>(height));
    for (const PaletteEntry& e : palette) {
        b.push_back(e.blue);
        b.push_back(e.green);
        b.push_back(e.red);
        b.push_back(0);
    }
    // The test comes before the decrement, so the unsigned counter runs from h - 1 down to 0 and
    // stops.
    for (std::size_t row = h; row-- > 0;) {
        b.insert(b.end(), indices.begin() + static_cast<std::ptrdiff_t>(row * w),
                 indices.begin() + static_cast<std::ptrdiff_t>((row + 1) * w));
        b.resize(b.size() + (stride - w), 0);
    }
    return b;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write, to release the handle; buffered bytes may fail to reach the
    // disk only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
