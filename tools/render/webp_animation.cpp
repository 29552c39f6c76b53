/*
 * Collects 24-bit bottom-up frames into a lossless, endlessly looping WebP animation held in
 * memory, then writes it out in one go. The constructor sets up the encoder but reports no failure
 * itself; a missing encoder shows up as an error from add() or write(). Each add() places its
 * frame on the timeline by the number already added, and write() closes the last one, assembles
 * the file and hands it to writeOutputFile. So the calls go add() for each frame, then write().
 */
#include "tools/render/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <vector>

#include "render/image.h"
#include "tools/common/output_file.h"

struct WebpAnimation::Encoder {
    // Stays null if the encoder could not be created, which add() and write() both test for.
    WebPAnimEncoder* anim = nullptr;
    WebPConfig config{};
    ~Encoder() {
        if (anim) WebPAnimEncoderDelete(anim);
    }
};

bool isWebpName(const std::string& path) {
    // Keeps the subtraction below from wrapping on short names.
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 5);
    // Lowers ASCII letters only, whatever the locale, so "run.WebP" matches.
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".webp";
}

WebpAnimation::WebpAnimation(int width, int height, int frameMilliseconds)
    : encoder_(std::make_unique<Encoder>()),
      width_(width),
      height_(height),
      frameMilliseconds_(frameMilliseconds) {
    WebPAnimEncoderOptions options;
    if (WebPAnimEncoderOptionsInit(&options)) {
        // Zero means loop for ever.
        options.anim_params.loop_count = 0;
        options.allow_mixed = 0;  // every frame lossless
        encoder_->anim = WebPAnimEncoderNew(width, height, &options);
    }
    if (WebPConfigInit(&encoder_->config)) {
        encoder_->config.lossless = 1;
        // Effort, not quality, when lossless: a middle setting keeps a long run quick.
        encoder_->config.quality = 50;
        encoder_->config.method = 3;
        // Keeps colour values as they are even under fully transparent pixels.
        encoder_->config.exact = 1;
    }
}

// Defined here, where Encoder is a complete type, because unique_ptr needs that to delete it.
WebpAnimation::~WebpAnimation() = default;

bool WebpAnimation::add(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, std::string& error) {
    if (!encoder_->anim || header.biWidth != width_ || header.biHeight != height_ ||
        header.biBitCount != 24) {
        error = "the WebP encoder cannot take this frame";
        return false;
    }
    // WebP wants rows top first; the frame is stored bottom up.
    const std::size_t stride = static_cast<std::size_t>(rowStride(width_));
    // The packed row length, 1920 bytes at width 640. The stride steps through the source and may
    // include padding, which must not be copied.
    const std::size_t row = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> topDown(row * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        std::memcpy(topDown.data() + static_cast<std::size_t>(y) * row,
                    pixels + static_cast<std::size_t>(height_ - 1 - y) * stride, row);
    }

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        error = "the WebP encoder could not start";
        return false;
    }
    // Must be set before the import: it makes the picture hold ARGB, which lossless coding needs,
    // instead of converting to YUV.
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    bool good = WebPPictureImportBGR(&picture, topDown.data(), static_cast<int>(row)) != 0;
    // The timestamp is the frame's start. At 33 ms a frame, the third is added with frames_ at 2
    // and starts at 66.
    good =
        good && WebPAnimEncoderAdd(encoder_->anim, &picture, frames_ * frameMilliseconds_, &encoder_->config);
    // Releases the picture on success and failure alike, as the encoder does not take it over.
    WebPPictureFree(&picture);
    if (!good) {
        const char* why = WebPAnimEncoderGetError(encoder_->anim);
        error = std::string("the WebP encoder failed: ") + (why && *why ? why : "out of memory");
        return false;
    }
    // Counted only after success, so a refused frame leaves no gap in the timeline.
    ++frames_;
    return true;
}

bool WebpAnimation::write(const std::string& path, std::string& error) {
    WebPData data;
    // Empties the struct first, so the failure path can clear it even when nothing was assembled.
    WebPDataInit(&data);
    // A last, empty add closes the final frame's duration.
    if (!encoder_->anim || frames_ == 0 ||
        !WebPAnimEncoderAdd(encoder_->anim, nullptr, frames_ * frameMilliseconds_, nullptr) ||
        !WebPAnimEncoderAssemble(encoder_->anim, &data)) {
        error = "cannot write '" + path + "': the WebP encoder failed";
        WebPDataClear(&data);
        return false;
    }
    // The assembled bytes belong to data, so they are released only after the file has been
    // written.
    const bool written = writeOutputFile(path, data.bytes, data.size, error);
    WebPDataClear(&data);
    return written;
}
