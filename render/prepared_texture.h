#pragma once
// A texture as the lane kernels read it when its owner prepared it once: for every pair of
// triangle coordinates that a covered pixel can have, what that pixel shows before the haze, so
// that a kernel needs no texture position, no range or key test and no filter per pixel.
//
// One 32-bit sample per pair: blue, green and red in the low three bytes (C00's for a raw block,
// the filtered values q for a filtered one) and the BlockKind in the top byte. Both triangles
// share one table of entries (quad_job.h has its layout): T1's pairs fill the entries whose row
// and column sum to at most 128, T2's those whose sum is at least 129, and every entry that no
// covered pixel reaches, entry 0 among them, is a skipped one. A texture has far fewer distinct
// samples than pairs, so an entry is the 16-bit index of its sample in a list of the distinct ones,
// which halves the table; the skipped sample, 0, is first, the others in the order first met.
#include <cstdint>
#include <vector>

#include "render/quad_job.h"

class PreparedTexture {
public:
    // For width x height texels in bottom-up rows of rowStride(width) bytes.
    PreparedTexture(std::int32_t width, std::int32_t height, const std::uint8_t* pixels);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    const std::uint16_t* sampleEntries() const { return entries_.data(); }
    const std::uint32_t* sampleValues() const { return values_.data(); }

    static constexpr int firstIndex(int alpha, int beta) { return (beta << sampleRowShift) + alpha; }
    static constexpr int secondIndex(int gamma, int delta) {
        return secondSampleBase - (gamma << sampleRowShift) - delta;
    }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint16_t> entries_;
    std::vector<std::uint32_t> values_;
};
