#pragma once
// A checksum of a whole 640x480 FrameBuffer, for tests that compare long runs frame by frame.
#include <cstdint>
#include <cstring>

#include "render/image.h"

// Four independent lanes, so the multiplications need not wait on one another; `h` chains frames.
inline std::uint64_t frameHash(const std::uint8_t* frame, std::uint64_t h = 1) {
    std::uint64_t lanes[4] = {h, h + 1, h + 2, h + 3};
    for (int i = 0; i < frameBytes; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, frame + i + 8 * k, sizeof word);
            lanes[k] = (lanes[k] ^ word) * 0x9E3779B97F4A7C15ull;
            lanes[k] ^= lanes[k] >> 29;
        }
    }
    return lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
}
