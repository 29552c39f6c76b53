#pragma once
// An animated, lossless WebP of composed frames, each shown for as long as the saver takes to
// compose the frames between it and the next written one.
#include <cstdint>
#include <memory>
#include <string>

#include "bmp/dib.h"

// The saver's pace: its 10 ms pause plus about 1 ms of work per composed frame.
constexpr int saverFrameMilliseconds = 11;
// With --out NAME.webp and no --every: every third frame, about 30 pictures a second.
constexpr int webpDefaultEvery = 3;

// Composed frames an animation may span: about 6.6 minutes at the saver's pace. Keeps the encoder's
// memory bounded and every timestamp well inside WebP's range.
constexpr int webpMaxFrames = 36000;

// Whether `path` names a WebP animation (ends in .webp, any case).
bool isWebpName(const std::string& path);

class WebpAnimation {
public:
    // Every frame added is shown for `frameMilliseconds`; the animation loops for ever.
    WebpAnimation(int width, int height, int frameMilliseconds);
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;

    // A 24-bit bottom-up frame of the size given above.
    bool add(const BITMAPINFOHEADER& header, const std::uint8_t* pixels, std::string& error);
    // Encodes what was added and writes it to `path` as tools/common/output_file.h writes files.
    bool write(const std::string& path, std::string& error);

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
    int width_;
    int height_;
    int frameMilliseconds_;
    int frames_ = 0;
};
