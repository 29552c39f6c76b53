/*
 * Writes and reads BMP files one byte at a time, so neither the machine's byte order nor its
 * struct padding reaches the file. The writers append to one vector, which makes the order of the
 * calls the layout of the file: file header, info header, palette if there is one, rows. The pixel
 * offset is therefore worked out before anything is appended. When reading, readFileHeader has to
 * succeed first, because it makes the length check that readInfoHeader relies on.
 */
#include "bmp/bmp.h"

#include <stdexcept>

namespace bmp {

namespace {

// Runs before any size arithmetic. With both sides at most 16384, even 32-bit pixels come to 2^30
// bytes, which fits the 32-bit size fields.
void requireSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        throw std::invalid_argument("BMP size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is out of range");
    }
}

void appendFileHeader(std::vector<std::uint8_t>& out, const FileHeader& header) {
    std::uint8_t bytes[fileHeaderSize];
    putFileHeader(bytes, header);
    out.insert(out.end(), bytes, bytes + fileHeaderSize);
}

}  // namespace

// Low byte first; bits above the 16th are dropped.
void appendU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t rowStride(int width, int bitCount) {
    // A negative value cast to unsigned would become an enormous width, so it is caught before the
    // casts.
    if (width < 0 || bitCount < 0) return 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount);
    // Rounds up to whole 32-bit words: 5 pixels of 8 bits are 40 bits, (40 + 31) / 32 = 2 words, 8
    // bytes.
    return (bits + 31) / 32 * 4;
}

void putFileHeader(std::uint8_t out[fileHeaderSize], const FileHeader& header) {
    out[0] = 'B';
    out[1] = 'M';
    putU32(out + 2, header.fileSize);
    // The two reserved 16-bit fields, written as one 32-bit zero.
    putU32(out + 6, 0);
    putU32(out + 10, header.pixelOffset);
}

// The declared file size is handed on without being compared with `size`. `header` stays untouched
// by the first two failures, but is already filled in when the offset is refused.
bool readFileHeader(const std::uint8_t* data, std::size_t size, FileHeader& header, std::string& fault) {
    // Covers all 54 bytes at once, so the reads below and a later readInfoHeader(data + 14) stay
    // within the data.
    if (size < fileHeaderSize + infoHeaderSize) {
        fault = "file is truncated";
        return false;
    }
    if (data[0] != 'B' || data[1] != 'M') {
        fault = "not a BMP file";
        return false;
    }
    header.fileSize = readU32(data + 2);
    header.pixelOffset = readU32(data + 10);
    // An offset equal to `size` passes, so success does not promise that any row bytes follow.
    if (header.pixelOffset < fileHeaderSize + infoHeaderSize || header.pixelOffset > size) {
        fault = "pixel data offset " + std::to_string(header.pixelOffset) + " lies outside the file";
        return false;
    }
    return true;
}

BITMAPINFOHEADER infoHeader(int width, int height, int bitCount, std::uint32_t paletteEntries) {
    requireSize(width, height);
    // Zeroes the fields not set below: both resolutions and biClrImportant.
    BITMAPINFOHEADER h{};
    h.biSize = infoHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(bitCount);
    h.biCompression = BI_RGB;
    h.biSizeImage =
        static_cast<std::uint32_t>(rowStride(width, bitCount) * static_cast<std::uint64_t>(height));
    h.biClrUsed = paletteEntries;
    return h;
}

// The order here must match the offsets in readInfoHeader. Signed fields keep their two's
// complement bits, so a height of -480 is stored as 0xFFFFFE20.
void appendInfoHeader(std::vector<std::uint8_t>& out, const BITMAPINFOHEADER& h) {
    appendU32(out, h.biSize);
    appendU32(out, static_cast<std::uint32_t>(h.biWidth));
    appendU32(out, static_cast<std::uint32_t>(h.biHeight));
    appendU16(out, h.biPlanes);
    appendU16(out, h.biBitCount);
    appendU32(out, h.biCompression);
    appendU32(out, h.biSizeImage);
    appendU32(out, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    appendU32(out, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    appendU32(out, h.biClrUsed);
    appendU32(out, h.biClrImportant);
}

// Takes the fields as they stand, a negative height included; judging them is left to the caller.
BITMAPINFOHEADER readInfoHeader(const std::uint8_t* p) {
    BITMAPINFOHEADER h{};
    h.biSize = readU32(p);
    h.biWidth = readI32(p + 4);
    h.biHeight = readI32(p + 8);
    h.biPlanes = readU16(p + 12);
    h.biBitCount = readU16(p + 14);
    h.biCompression = readU32(p + 16);
    h.biSizeImage = readU32(p + 20);
    h.biXPelsPerMeter = readI32(p + 24);
    h.biYPelsPerMeter = readI32(p + 28);
    h.biClrUsed = readU32(p + 32);
    h.biClrImportant = readU32(p + 36);
    return h;
}

void appendPalette(std::vector<std::uint8_t>& out, const std::vector<PaletteEntry>& palette) {
    for (const PaletteEntry& e : palette) {
        out.push_back(e.blue);
        out.push_back(e.green);
        out.push_back(e.red);
        out.push_back(0);
    }
}

// Checks every input before building any output, so a refused picture leaves nothing half written.
std::vector<std::uint8_t> encode8(int width, int height, const std::vector<PaletteEntry>& palette,
                                  const std::vector<std::uint8_t>& indices) {
    requireSize(width, height);
    if (palette.empty() || palette.size() > 256) throw std::invalid_argument("palette needs 1..256 entries");
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    if (indices.size() != w * h) throw std::invalid_argument("index count does not match the size");
    for (std::uint8_t i : indices) {
        if (i >= palette.size()) throw std::invalid_argument("index beyond the palette");
    }

    const BITMAPINFOHEADER info = infoHeader(width, height, 8, static_cast<std::uint32_t>(palette.size()));
    // With a two-entry palette the rows start at 14 + 40 + 8 = 62.
    const std::size_t offset = fileHeaderSize + infoHeaderSize + 4 * palette.size();
    std::vector<std::uint8_t> out;
    out.reserve(offset + info.biSizeImage);
    appendFileHeader(
        out, {static_cast<std::uint32_t>(offset + info.biSizeImage), static_cast<std::uint32_t>(offset)});
    appendInfoHeader(out, info);
    appendPalette(out, palette);
    const auto stride = static_cast<std::size_t>(rowStride(width, 8));  // at most 4 * maxSide
    // The input has its top row first and the file its bottom row first, so rows are taken from
    // the last to the first. Testing before the decrement lets the unsigned counter end after row
    // 0 without wrapping.
    for (std::size_t row = h; row-- > 0;) {
        out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(row * w),
                   indices.begin() + static_cast<std::ptrdiff_t>((row + 1) * w));
        // Zero padding of 0 to 3 bytes: a row of 5 indices gets 3.
        out.resize(out.size() + (stride - w), 0);
    }
    return out;
}

// The file size counts the rows although they are not appended here: for a 3 x 2 image it is 54 +
// 24 = 78. The caller must send exactly biSizeImage bytes afterwards.
std::vector<std::uint8_t> headers24(const BITMAPINFOHEADER& header) {
    const std::size_t offset = fileHeaderSize + infoHeaderSize;
    std::vector<std::uint8_t> out;
    out.reserve(offset);
    appendFileHeader(
        out, {static_cast<std::uint32_t>(offset + header.biSizeImage), static_cast<std::uint32_t>(offset)});
    appendInfoHeader(out, header);
    return out;
}

// `pixels` must hold biSizeImage bytes, already padded and bottom row first, as they are copied
// unchanged.
std::vector<std::uint8_t> encode24(const BITMAPINFOHEADER& header, const std::uint8_t* pixels) {
    std::vector<std::uint8_t> out = headers24(header);
    out.insert(out.end(), pixels, pixels + header.biSizeImage);
    return out;
}

// Both numbers grow by the 14 bytes put in front: rows 1064 bytes into the bitmap, after a 40-byte
// header and 256 palette entries, start at 1078 in the file.
std::vector<std::uint8_t> fileFromDib(const std::uint8_t* dib, std::size_t size, std::size_t rowsOffset) {
    std::vector<std::uint8_t> out;
    out.reserve(fileHeaderSize + size);
    appendFileHeader(out, {static_cast<std::uint32_t>(fileHeaderSize + size),
                           static_cast<std::uint32_t>(fileHeaderSize + rowsOffset)});
    out.insert(out.end(), dib, dib + size);
    return out;
}

}  // namespace bmp
