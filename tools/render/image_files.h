#pragma once
// Writing 24-bit bottom-up frames and 8-bit pictures to disk. Every write goes to a temporary
// file beside the target and is renamed over it only when complete, so a failed write never
// destroys an existing file. Failures give a sentence naming the path and the reason.
#include <cstdint>
#include <string>

#include "render/dib.h"
#include "scene/picture_source.h"

// The file header, `header` as it is in memory, then header.biSizeImage bytes of `pixels`.
bool writeBmp(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
              std::string& error);
// An 8-bit RGB PNG of the same image, top row first.
bool writePng(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
              std::string& error);
// PNG when the name ends in .png (any case), else BMP.
bool writeImage(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                std::string& error);

// A picture (header, palette, rows) as a BMP file; `rowsOffset` is where its rows begin.
bool writePictureBmp(const std::string& path, const PictureBytes& picture, std::size_t rowsOffset,
                     std::string& error);

// Checks, before a long run, that a file can be created at `path`; leaves nothing behind.
bool checkWritable(const std::string& path, std::string& error);
