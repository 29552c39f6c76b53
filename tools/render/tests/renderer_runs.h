#pragma once
// Runs of the renderer inside the test process, and the files it writes read back.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/tests/captured_file.h"
#include "tools/render/renderer.h"

struct RendererOutcome {
    int status;
    std::string out;
    std::string err;
};

inline RendererOutcome render(const std::vector<std::string>& args, bool progress = false) {
    CapturedFile out;
    CapturedFile err;
    const int status = rendererMain(args, out.file(), err.file(), progress);
    return {status, out.text(), err.text()};
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG's pixels in `format` (PNG_FORMAT_BGR, PNG_FORMAT_RGB, ...), top row first; empty if it
// cannot be read.
inline std::vector<std::uint8_t> readPng(const std::filesystem::path& path, std::uint32_t format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}
