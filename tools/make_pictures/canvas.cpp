/*
 * Turns colours held as doubles into 8-bit palette pictures. A sampled shape becomes a canvas with
 * a mask of insect and ground pixels; a canvas then goes through a histogram of rounded colours, a
 * median cut that picks the palette and a nearest-entry search that yields the indices. Scenes
 * spread the rounding error over neighbouring pixels, while insects keep entry 0 for the key
 * ground and map each pixel on its own.
 */
#include "tools/make_pictures/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace art {

namespace {

using Colour8 = std::array<int, 3>;  // r, g, b

// Rounds half up, so 254.5 gives 255, and clamps before the cast, so values outside the int range
// never reach the conversion.
int to8(double v) {
    const double rounded = std::floor(v + 0.5);
    return rounded < 0 ? 0 : rounded > 255 ? 255 : static_cast<int>(rounded);
}

Colour8 quantised(const Rgb& c) {
    return {to8(c.r), to8(c.g), to8(c.b)};
}

struct Weighted {
    Colour8 colour;
    std::uint64_t count;
};

// Median cut over a histogram. A box's claim to be split grows with its colour range and with the
// square root of its pixel count, so small bright details (flowers, spots) keep colours of their own.
std::vector<Colour8> medianCut(std::vector<Weighted> histogram, int wanted) {
    // Half-open range [begin, end) of the histogram. The boxes tile the whole histogram without
    // overlap, and a cut sorts just its own range, so the other boxes stay valid.
    struct Box {
        std::size_t begin;
        std::size_t end;
    };
    if (histogram.empty()) return {};
    std::vector<Box> boxes{{0, histogram.size()}};
    auto channelRange = [&](const Box& box, int c) {
        int lo = 255;
        int hi = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, histogram[i].colour[c]);
            hi = std::max(hi, histogram[i].colour[c]);
        }
        return hi - lo;
    };
    // Stops early once no box holds two colours, so a picture with 40 distinct colours gets 40
    // entries even if 256 are wanted.
    while (static_cast<int>(boxes.size()) < wanted) {
        double bestScore = 0;
        std::size_t best = boxes.size();
        int bestChannel = 0;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const Box& box = boxes[k];
            if (box.end - box.begin < 2) continue;
            std::uint64_t count = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) count += histogram[i].count;
            int channel = 0;
            int range = -1;
            // Green differences are the most visible, blue the least.
            const std::array<int, 3> weight{3, 4, 2};
            for (int c = 0; c < 3; ++c) {
                const int r = channelRange(box, c) * weight[c];
                if (r > range) {
                    range = r;
                    channel = c;
                }
            }
            // A green range of 10 over 100 pixels scores 40 * 10 = 400, while a green range of 40
            // over 9 pixels scores 160 * 3 = 480 and is split first.
            const double score = range * std::sqrt(static_cast<double>(count));
            if (score > bestScore) {
                bestScore = score;
                best = k;
                bestChannel = channel;
            }
        }
        if (best == boxes.size()) break;
        // A copy, because boxes[best] is overwritten below before the old end is used for the
        // second half.
        Box box = boxes[best];
        const int c = bestChannel;
        std::sort(histogram.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  histogram.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [c](const Weighted& a, const Weighted& b) {
                      // Ties on the cut channel fall back to the whole colour, which gives
                      // distinct colours one definite order; std::sort promises none for equal
                      // keys.
                      if (a.colour[c] != b.colour[c]) return a.colour[c] < b.colour[c];
                      return a.colour < b.colour;
                  });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += histogram[i].count;
        std::uint64_t running = 0;
        std::size_t split = box.begin + 1;
        // Cuts after the entry where the running count reaches half. The loop stops short of the
        // last entry so that both halves keep a colour: counts 1, 1, 8 split into {1, 1} and {8},
        // although half is not reached.
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += histogram[i].count;
            split = i + 1;
            if (2 * running >= total) break;
        }
        boxes[best] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    std::vector<Colour8> palette;
    for (const Box& box : boxes) {
        std::array<std::uint64_t, 3> sum{0, 0, 0};
        std::uint64_t count = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += static_cast<std::uint64_t>(histogram[i].colour[c]) * histogram[i].count;
            }
            count += histogram[i].count;
        }
        // Adding count / 2 rounds the mean: three pixels of 10 and one of 13 give (43 + 2) / 4 =
        // 11. No box is empty, so count is never 0.
        palette.push_back({static_cast<int>((sum[0] + count / 2) / count),
                           static_cast<int>((sum[1] + count / 2) / count),
                           static_cast<int>((sum[2] + count / 2) / count)});
    }
    return palette;
}

int distance(const Colour8& a, const Colour8& b) {
    const int dr = a[0] - b[0];
    const int dg = a[1] - b[1];
    const int db = a[2] - b[2];
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Searches from entry `first`, which must exist; a tie keeps the lower index. quantiseInsect
// passes 1 to keep the ground out of the search.
int nearest(const std::vector<Colour8>& palette, const Colour8& c, std::size_t first) {
    int best = static_cast<int>(first);
    int bestDistance = distance(palette[first], c);
    for (std::size_t i = first + 1; i < palette.size(); ++i) {
        const int d = distance(palette[i], c);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<Weighted> histogramOf(const Canvas& canvas, bool maskedOnly) {
    std::map<Colour8, std::uint64_t> counts;
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        if (!maskedOnly || canvas.inside[i]) ++counts[quantised(canvas.pixels[i])];
    }
    std::vector<Weighted> histogram;
    for (const auto& [colour, count] : counts) histogram.push_back({colour, count});
    return histogram;
}

bmp::PaletteEntry entry(const Colour8& c) {
    return {static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[1]),
            static_cast<std::uint8_t>(c[0])};
}

// Lifts red and green of a bluish colour until the key no longer takes it for the ground.
Colour8 opaque(Colour8 c) {
    // Blue stays as it is while red and green rise together, so the loop ends: (0, 0, 200) stops
    // at (60, 60, 200), where 5 * 320 < 8 * 200 no longer holds.
    while (isKeyColour(c[2], c[1], c[0])) {
        c[0] = std::min(255, c[0] + 1);
        c[1] = std::min(255, c[1] + 1);
    }
    return c;
}

// Marks at least one pixel of every border row and column as insect, the one with the most
// coverage, so that every picture reaches all four of its edges.
void reachEveryEdge(Canvas& canvas, const std::vector<double>& coverage, const std::vector<Rgb>& colours) {
    const int w = canvas.width;
    const int h = canvas.height;
    // Walks n pixels from (x0, y0) in steps of (dx, dy) and returns at the first one already
    // marked. An edge with no coverage at all is left as ground. Later calls see earlier marks, so
    // a corner pixel can serve two edges.
    auto ensure = [&](int x0, int y0, int dx, int dy, int n) {
        std::size_t best = 0;
        double bestCoverage = 0;
        for (int i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(y0 + dy * i) * w + (x0 + dx * i);
            if (canvas.inside[at]) return;
            if (coverage[at] > bestCoverage) {
                bestCoverage = coverage[at];
                best = at;
            }
        }
        if (bestCoverage > 0) {
            canvas.inside[best] = 1;
            canvas.pixels[best] = colours[best];
        }
    };
    ensure(0, 0, 1, 0, w);
    ensure(0, h - 1, 1, 0, w);
    ensure(0, 0, 0, 1, h);
    ensure(w - 1, 0, 0, 1, h);
}

}  // namespace

void Canvas::blend(int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    Rgb& p = at(x, y);
    p = mix(p, c, alpha > 1 ? 1 : alpha);
}

Canvas paintSubsampled(int width, int height, int subsamples,
                       const std::function<bool(double x, double y, Rgb& colour)>& sample) {
    Canvas canvas(width, height);
    std::vector<double> coverage(canvas.pixels.size(), 0);
    std::vector<Rgb> colours(canvas.pixels.size());
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            Rgb sum;
            int hits = 0;
            for (int j = 0; j < subsamples; ++j) {
                for (int i = 0; i < subsamples; ++i) {
                    Rgb c;
                    if (sample(px + (i + 0.5) / subsamples, py + (j + 0.5) / subsamples, c)) {
                        sum = sum + c;
                        ++hits;
                    }
                }
            }
            const std::size_t at = static_cast<std::size_t>(py) * width + px;
            coverage[at] = hits / double(subsamples * subsamples);
            // Averages the hits alone, so the blue ground never tints the insect's rim. The colour
            // is kept for pixels below half coverage too, since reachEveryEdge may promote them.
            if (hits > 0) colours[at] = sum * (1.0 / hits);
            // With 4 x 4 points, 8 hits make the pixel insect and 7 leave it ground.
            canvas.inside[at] = 2 * hits >= subsamples * subsamples;
            canvas.pixels[at] = canvas.inside[at] ? colours[at] : Rgb{0, 0, 255};
        }
    }
    reachEveryEdge(canvas, coverage, colours);
    return canvas;
}

IndexedPicture quantiseScene(const Canvas& canvas) {
    const std::vector<Colour8> palette = medianCut(histogramOf(canvas, false), 256);
    IndexedPicture out{canvas.width, canvas.height, {}, {}};
    for (const Colour8& c : palette) out.palette.push_back(entry(c));
    while (out.palette.size() < 256) out.palette.push_back(out.palette.back());

    // Floyd-Steinberg in integers, in sixteenths, serpentine.
    const int w = canvas.width;
    // One spare cell at each end takes the error pushed past the row's ends, so the neighbours of
    // x + 1 need no bounds test.
    std::vector<std::array<int, 3>> errorThis(static_cast<std::size_t>(w) + 2), errorNext(errorThis.size());
    out.indices.resize(canvas.pixels.size());
    for (int y = 0; y < canvas.height; ++y) {
        // After the swap this buffer holds the finished row's errors, which must be cleared before
        // new ones are added.
        std::fill(errorNext.begin(), errorNext.end(), std::array<int, 3>{0, 0, 0});
        const bool forward = y % 2 == 0;
        for (int step = 0; step < w; ++step) {
            const int x = forward ? step : w - 1 - step;
            const int dir = forward ? 1 : -1;
            const Colour8 base = quantised(canvas.pixels[static_cast<std::size_t>(y) * w + x]);
            Colour8 wanted;
            for (int c = 0; c < 3; ++c) wanted[c] = std::clamp(base[c] + errorThis[x + 1][c] / 16, 0, 255);
            const int index = nearest(palette, wanted, 0);
            out.indices[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(index);
            // The shares 7, 3, 5 and 1 add up to 16, so an error of 10 passes on 70 + 30 + 50 + 10
            // = 160 sixteenths. `dir` mirrors the pattern on rows walked right to left.
            for (int c = 0; c < 3; ++c) {
                const int e = wanted[c] - palette[index][c];
                errorThis[x + 1 + dir][c] += e * 7;
                errorNext[x + 1 - dir][c] += e * 3;
                errorNext[x + 1][c] += e * 5;
                errorNext[x + 1 + dir][c] += e * 1;
            }
        }
        std::swap(errorThis, errorNext);
    }
    return out;
}

IndexedPicture quantiseInsect(const Canvas& canvas, int paletteEntries) {
    if (paletteEntries < 2 || paletteEntries > 256) {
        throw std::invalid_argument("palette needs 2..256 entries");
    }
    std::vector<Colour8> palette{{0, 0, 255}};
    // Asks for one colour fewer because the ground has entry 0. A mask with no insect pixels
    // yields nothing here, and the index loop below then never searches.
    for (const Colour8& c : medianCut(histogramOf(canvas, true), paletteEntries - 1)) {
        palette.push_back(opaque(c));
    }
    IndexedPicture out{canvas.width, canvas.height, {}, {}};
    for (const Colour8& c : palette) out.palette.push_back(entry(c));
    // Unused entries repeat a dark insect colour, never the ground.
    while (static_cast<int>(out.palette.size()) < paletteEntries) out.palette.push_back(entry({20, 16, 12}));
    out.indices.resize(canvas.pixels.size());
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        out.indices[i] = canvas.inside[i]
                             ? static_cast<std::uint8_t>(nearest(palette, quantised(canvas.pixels[i]), 1))
                             : 0;
    }
    return out;
}

}  // namespace art
