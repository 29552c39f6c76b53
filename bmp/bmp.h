#pragma once
// Windows BMP files, byte by byte: the little-endian fields, the 14-byte file header, the 40-byte
// BITMAPINFOHEADER, palettes and padded rows. Portable; encoding is total over checked inputs and
// reading never looks past the bytes it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/dib.h"

namespace bmp {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t infoHeaderSize = 40;
constexpr std::size_t paletteEntryBytes = 4;  // blue, green, red, a reserved zero
constexpr std::uint32_t maxPaletteEntries = 256;
// Far above any picture of this program, and small enough that no size computed here overflows.
constexpr int maxSide = 16384;

inline std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::int32_t readI32(const std::uint8_t* p) {
    const std::uint32_t u = readU32(p);
    return u <= 0x7FFFFFFFu ? static_cast<std::int32_t>(u)
                            : -static_cast<std::int32_t>(~u) - 1;  // two's complement without overflow
}

inline void putU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void appendU16(std::vector<std::uint8_t>& out, std::uint32_t v);
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v);

// Bytes of one stored row of `width` pixels of `bitCount` bits: rows are padded to 4 bytes. 64-bit
// so that no width a file can declare wraps it where std::size_t is 32 bits; 0 for a negative width
// or bit count.
std::uint64_t rowStride(int width, int bitCount);

// The palette entries an 8-bit file stores for its biClrUsed: 0 means all 256. Callers check
// biClrUsed <= maxPaletteEntries first.
inline std::uint32_t storedPaletteEntries(std::uint32_t clrUsed) {
    return clrUsed == 0 ? maxPaletteEntries : clrUsed;
}

// One palette entry as BMP files store it (followed by a reserved zero byte).
struct PaletteEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
};

struct FileHeader {
    std::uint32_t fileSize = 0;
    std::uint32_t pixelOffset = 0;  // from the start of the file to the first row
};

// The 14 bytes "BM", file size, two reserved zeros, pixel offset.
void putFileHeader(std::uint8_t out[fileHeaderSize], const FileHeader& header);
// Checks that `data` holds both headers, starts with "BM" and that the pixel offset lies past the
// headers and inside the file. On failure `fault` says so in a few words ("file is truncated",
// "not a BMP file", "pixel data offset 5000 lies outside the file").
bool readFileHeader(const std::uint8_t* data, std::size_t size, FileHeader& header, std::string& fault);

// An uncompressed bottom-up header: biSizeImage = height * rowStride(width, bitCount), biClrUsed =
// paletteEntries. Sizes must be 1..maxSide.
BITMAPINFOHEADER infoHeader(int width, int height, int bitCount, std::uint32_t paletteEntries);
// The 40 bytes field by field, little-endian whatever the machine.
void appendInfoHeader(std::vector<std::uint8_t>& out, const BITMAPINFOHEADER& header);
// Reads the 40-byte header at `p` (at least infoHeaderSize bytes).
BITMAPINFOHEADER readInfoHeader(const std::uint8_t* p);

void appendPalette(std::vector<std::uint8_t>& out, const std::vector<PaletteEntry>& palette);

// A whole 8-bit file: `indices` holds width * height palette indices, top row first, each below
// palette.size(); the file declares exactly palette.size() entries (1..256). Throws
// std::invalid_argument on inputs that do not make a picture.
std::vector<std::uint8_t> encode8(int width, int height, const std::vector<PaletteEntry>& palette,
                                  const std::vector<std::uint8_t>& indices);

// A whole 24-bit file of an image as it lies in memory: `header` (24-bit, BI_RGB) and its
// header.biSizeImage bytes of bottom-up rows.
std::vector<std::uint8_t> encode24(const BITMAPINFOHEADER& header, const std::uint8_t* pixels);
// The bytes of that file before its rows, for a writer that sends the rows from where they lie.
std::vector<std::uint8_t> headers24(const BITMAPINFOHEADER& header);

// A file around a device-independent bitmap that has no file header (header, palette, rows),
// whose rows start `rowsOffset` bytes into it.
std::vector<std::uint8_t> fileFromDib(const std::uint8_t* dib, std::size_t size, std::size_t rowsOffset);

}  // namespace bmp
