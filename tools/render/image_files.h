#pragma once
// The renderer's images on disk: 24-bit frames as BMP or PNG, and 8-bit pictures as BMP. Every
// write goes through tools/common/output_file.h, which says how links, pipes and devices are
// treated; failures give a sentence naming the path and the reason.
#include <cstdint>
#include <string>

#include "bmp/dib.h"
#include "pictures/picture_source.h"

// The file header, `header`, then header.biSizeImage bytes of `pixels` (bottom-up rows).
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
