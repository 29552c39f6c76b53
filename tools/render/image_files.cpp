#include "tools/render/image_files.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "render/image.h"

namespace {

constexpr std::size_t fileHeaderSize = 14;

std::string reason(int code) {
    return std::strerror(code);
}

bool failWrite(std::string& error, const std::string& path, const std::string& why) {
    error = "cannot write '" + path + "': " + why;
    return false;
}

// Regular files are written beside the target and renamed over it; anything else that exists
// there (a device such as /dev/stdout, a pipe) is written in place and never replaced.
struct Output {
    std::string path;
    std::string writing;
    std::FILE* file = nullptr;
};

bool open(const std::string& path, Output& out, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return failWrite(error, path, "it is a directory");
    const bool inPlace = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    out.path = path;
    out.writing = inPlace ? path : path + ".part-" + std::to_string(static_cast<long>(getpid()));
    out.file = std::fopen(out.writing.c_str(), "wb");
    if (out.file == nullptr) return failWrite(error, path, reason(errno));
    return true;
}

void discard(Output& out) {
    std::fclose(out.file);
    if (out.writing != out.path) std::remove(out.writing.c_str());
}

// Closes the file and moves it into place, or removes it when anything failed.
bool finish(Output& out, bool written, std::string& error) {
    int code = 0;
    if (!written || std::ferror(out.file)) code = errno != 0 ? errno : EIO;
    if (std::fclose(out.file) != 0 && code == 0) code = errno;
    if (code == 0 && out.writing != out.path && std::rename(out.writing.c_str(), out.path.c_str()) != 0)
        code = errno;
    if (code != 0) {
        if (out.writing != out.path) std::remove(out.writing.c_str());
        return failWrite(error, out.path, reason(code));
    }
    return true;
}

void putLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void fileHeader(std::uint8_t out[fileHeaderSize], std::size_t fileSize, std::size_t pixelOffset) {
    out[0] = 'B';
    out[1] = 'M';
    putLe(out + 2, static_cast<std::uint32_t>(fileSize), 4);
    putLe(out + 6, 0, 4);
    putLe(out + 10, static_cast<std::uint32_t>(pixelOffset), 4);
}

bool writeAll(std::FILE* file, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, file) == size;
}

void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp on failure.
bool encodePng(std::FILE* file, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
               std::string& message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = header.biWidth;
    const int height = header.biHeight;
    const std::size_t stride = static_cast<std::size_t>(rowStride(width));
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = height - 1; y >= 0; --y) png_write_row(png, pixels + static_cast<std::size_t>(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool endsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

}  // namespace

bool writeBmp(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
              std::string& error) {
    Output out;
    if (!open(path, out, error)) return false;
    std::uint8_t head[fileHeaderSize];
    const std::size_t offset = fileHeaderSize + sizeof header;
    fileHeader(head, offset + header.biSizeImage, offset);
    const bool written = writeAll(out.file, head, sizeof head) &&
                         writeAll(out.file, &header, sizeof header) &&
                         writeAll(out.file, pixels, header.biSizeImage);
    return finish(out, written, error);
}

bool writePng(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
              std::string& error) {
    Output out;
    if (!open(path, out, error)) return false;
    std::string message;
    errno = 0;
    const bool written = encodePng(out.file, header, pixels, message);
    if (!written && errno == 0 && !message.empty()) {
        discard(out);
        return failWrite(error, path, message);
    }
    return finish(out, written, error);
}

bool writeImage(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                std::string& error) {
    return endsWithPng(path) ? writePng(path, header, pixels, error) : writeBmp(path, header, pixels, error);
}

bool writePictureBmp(const std::string& path, const PictureBytes& picture, std::size_t rowsOffset,
                     std::string& error) {
    Output out;
    if (!open(path, out, error)) return false;
    std::uint8_t head[fileHeaderSize];
    fileHeader(head, fileHeaderSize + picture.size, fileHeaderSize + rowsOffset);
    const bool written =
        writeAll(out.file, head, sizeof head) && writeAll(out.file, picture.data, picture.size);
    return finish(out, written, error);
}

bool checkWritable(const std::string& path, std::string& error) {
    Output out;
    if (!open(path, out, error)) return false;
    discard(out);
    return true;
}
