#pragma once
// Windows BMP files, uncompressed and bottom-up: 8-bit palette pictures and 24-bit images.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One palette entry as BMP files store it.
struct PaletteEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
};

// An 8-bit picture: `indices` holds width * height palette indices, top row first, each below
// palette.size(). The file declares exactly palette.size() entries (1..256) in biClrUsed.
std::vector<std::uint8_t> encodeBmp8(int width, int height, const std::vector<PaletteEntry>& palette,
                                     const std::vector<std::uint8_t>& indices);

// A 24-bit picture from rows laid out as the renderer keeps them: bottom-up, blue-green-red,
// each row padded to a multiple of 4 bytes.
std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint8_t* bottomUpRows);

// Writes `bytes` to `path`; on failure `error` says why.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
