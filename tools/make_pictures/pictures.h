#pragma once
// All 48 pictures of the saver, as the BMP files the program is built with.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace art {

// Picture number -> the bytes of its BMP file. The same bytes on every run and every machine.
std::map<int, std::vector<std::uint8_t>> makePictures();

// Writes <folder>/<number>.bmp for every picture; on failure `error` says which and why.
bool writePictures(const std::string& folder, std::string& error);

}  // namespace art
