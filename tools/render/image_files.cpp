/*
 * Writes 24-bit frames as BMP or PNG, and whole pictures as BMP. writeImage picks the format from
 * the name, and each writer hands writeOutputFile either a callback that streams the bytes or a
 * finished buffer. For PNG the callback runs encodePng, where a libpng failure passes through
 * pngError, which stores the text and jumps back to the clean-up.
 */
#include "tools/render/image_files.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

#include "bmp/bmp.h"
#include "render/image.h"
#include "tools/common/output_file.h"

namespace {

// Must not return, as libpng expects an error handler to leave by a jump. The text is copied
// first, into the string encodePng registered.
void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}

// Being empty, it keeps libpng from printing its warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp on failure.
bool encodePng(std::FILE* file, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
               std::string& message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // The jump target has to be set before the first call that can write. After a jump only png
    // and info are used, and neither is changed after setjmp, so their values still hold.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = header.biWidth;
    const int height = header.biHeight;
    // DIB rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes but occupy 12. libpng
    // reads just the 9, and the stride steps over the rest.
    const std::size_t stride = static_cast<std::size_t>(rowStride(width));
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // DIB pixels are stored blue first, while PNG wants red first.
    png_set_bgr(png);
    // Walks from the last stored row because the frame is bottom-up; biHeight must be positive.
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
    // The rows go out from the frame itself: a copy of the whole file would be another frame's
    // worth of memory at the renderer's peak.
    const std::vector<std::uint8_t> headers = bmp::headers24(header);
    return writeOutputFile(
        path,
        [&](std::FILE* file, std::string&) {
            // biSizeImage must hold the real byte count: the 0 that BMP permits for uncompressed
            // images would write headers alone.
            return std::fwrite(headers.data(), 1, headers.size(), file) == headers.size() &&
                   std::fwrite(pixels, 1, header.biSizeImage, file) == header.biSizeImage;
        },
        error);
}

bool writePng(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
              std::string& error) {
    return writeOutputFile(
        path,
        [&](std::FILE* file, std::string& why) {
            std::string message;
            // Cleared so that a value left by an earlier call is not taken for this write's
            // reason.
            errno = 0;
            // libpng's own words only when the system gave no reason (a write error sets errno).
            if (encodePng(file, header, pixels, message)) return true;
            if (errno == 0) why = message;
            return false;
        },
        error);
}

bool writeImage(const std::string& path, const BITMAPINFOHEADER& header, const std::uint8_t* pixels,
                std::string& error) {
    // Any other ending gets BMP bytes, so "a.jpg" holds a BMP.
    return endsWithPng(path) ? writePng(path, header, pixels, error) : writeBmp(path, header, pixels, error);
}

bool writePictureBmp(const std::string& path, const PictureBytes& picture, std::size_t rowsOffset,
                     std::string& error) {
    const std::vector<std::uint8_t> file = bmp::fileFromDib(picture.data, picture.size, rowsOffset);
    return writeOutputFile(path, file.data(), file.size(), error);
}
