#pragma once
// Windows BMP files for the picture generator: uncompressed, bottom-up 8-bit palette pictures.
// (The renderer writes its 24-bit frames with tools/render/image_files.h.)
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

// Writes `bytes` to `path`; on failure `error` says why.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
