// The byte-shuffle conversion: sixteen pixels, 48 bytes, become four vectors of four 32-bit pixels
// with one shuffle each. Compiled for SSSE3 in this function alone and chosen only when the
// processor reports it, so the program still runs on any x86-64.
#include "host/frame_pixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <array>

namespace {

// The shuffle that takes four packed BGR pixels to four 32-bit pixels in `layout`.
std::array<std::uint8_t, 16> maskFor(const PixelLayout& layout) {
    std::array<std::uint8_t, 16> mask;
    // A shuffle index with its top bit set writes zero, so the byte no colour claims stays clear
    // for opaque to fill.
    mask.fill(0x80);  // a zero byte
    for (int pixel = 0; pixel < 4; ++pixel) {
        // On little-endian x86 a shift of 8 n is byte n of the pixel. With red at 16, green at 8
        // and blue at 0, pixel 1 gets mask bytes 4 to 7 as 3, 4, 5 and 0x80.
        const auto at = [&](int shift) { return static_cast<std::size_t>(4 * pixel + shift / 8); };
        mask[at(layout.blueShift)] = static_cast<std::uint8_t>(3 * pixel);
        mask[at(layout.greenShift)] = static_cast<std::uint8_t>(3 * pixel + 1);
        mask[at(layout.redShift)] = static_cast<std::uint8_t>(3 * pixel + 2);
    }
    return mask;
}

// Needs a layout that byteAligned accepts, since maskFor places whole bytes, and a processor with
// SSSE3; shuffleRowsFunction checks both before handing it out.
__attribute__((target("ssse3"))) void convertRowsShuffle(const std::uint8_t* bgr, std::ptrdiff_t bgrStep,
                                                         const PixelLayout& layout, std::uint32_t* out,
                                                         std::ptrdiff_t stride, int width, int rows) {
    const std::array<std::uint8_t, 16> mask = maskFor(layout);
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data()));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(layout.opaque));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = bgr + y * bgrStep;
        std::uint32_t* row = out + y * stride;
        int x = 0;
        // Each round reads exactly the 48 bytes of its sixteen pixels, so the loads never run past
        // the row. They are unaligned because a rectangle may start at any pixel.
        for (; x + 16 <= width; x += 16, in += 48) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
            auto* to = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(to, _mm_or_si128(_mm_shuffle_epi8(a, shuffle), opaque));
            // Pixels 4 to 7 start at byte 12: the last four bytes of a, then the first eight of b,
            // moved to the front where the mask expects them.
            _mm_storeu_si128(to + 1,
                             _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), shuffle), opaque));
            // Pixels 8 to 11 start at byte 24, which is byte 8 of b, and run into c.
            _mm_storeu_si128(to + 2,
                             _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), shuffle), opaque));
            // Pixels 12 to 15 start at byte 36, byte 4 of c, and end with it.
            _mm_storeu_si128(to + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), shuffle), opaque));
        }
        // A rectangle narrower than sixteen pixels is converted entirely here.
        for (; x < width; ++x, in += 3) {
            row[x] = layout.opaque | std::uint32_t{in[2]} << layout.redShift |
                     std::uint32_t{in[1]} << layout.greenShift | std::uint32_t{in[0]} << layout.blueShift;
        }
    }
}

bool byteAligned(const PixelLayout& layout) {
    if (!layout.eightBitChannels()) return false;
    const int shifts[] = {layout.redShift, layout.greenShift, layout.blueShift};
    for (const int shift : shifts) {
        if (shift % 8 != 0 || shift < 0 || shift > 24) return false;
    }
    // Two colours on one byte would overwrite each other's mask entry.
    return layout.redShift != layout.greenShift && layout.redShift != layout.blueShift &&
           layout.greenShift != layout.blueShift;
}

}  // namespace

FrameConverter::RowsFunction shuffleRowsFunction(const PixelLayout& layout) {
    if (!__builtin_cpu_supports("ssse3") || !byteAligned(layout)) return nullptr;
    return convertRowsShuffle;
}

#else

FrameConverter::RowsFunction shuffleRowsFunction(const PixelLayout&) {
    return nullptr;
}

#endif
