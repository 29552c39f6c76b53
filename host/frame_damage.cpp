/*
 * Damage is kept as one 64-bit word for each row of tiles, with bit n standing for column n. Boxes
 * mark tiles, keepChanged drops the marked tiles whose pixels are the same as before, and rects
 * turns what is left into a short list of rectangles that do not overlap. Only marked tiles are
 * compared, so a change outside every added box goes unseen. The two free functions do the plain
 * rectangle arithmetic.
 */
#include "host/frame_damage.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Right and lower edges are exclusive, so rectangles that merely touch have no common part: x 0
// with width 10 and x 10 with width 5 give x0 = x1 = 10.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Shifting a 64-bit value by 64 is undefined, so a full word needs its own case.
constexpr std::uint64_t allColumns =
    FrameDamage::columns == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << FrameDamage::columns) - 1;

}  // namespace

// All four bounds are inclusive pixels. A box wholly outside the frame ends up with a minimum
// above its maximum after clipping and marks nothing.
void FrameDamage::addBox(int xMin, int xMax, int yMin, int yMax) {
    xMin = std::max(xMin, 0);
    yMin = std::max(yMin, 0);
    xMax = std::min(xMax, frameWidth - 1);
    yMax = std::min(yMax, frameHeight - 1);
    if (xMin > xMax || yMin > yMax) return;
    const int first = xMin / tileWidth, last = xMax / tileWidth;
    // For columns 2 to 4 the right shift leaves three ones, 0b111, and the left shift moves them
    // to 0b11100. Cutting down allColumns avoids a shift by the full word width.
    const std::uint64_t bits = (allColumns >> (columns - 1 - (last - first))) << first;
    for (int row = yMin / tileHeight; row <= yMax / tileHeight; ++row) {
        rows_[static_cast<std::size_t>(row)] |= bits;
    }
}

void FrameDamage::addAll() {
    rows_.fill(allColumns);
}

bool FrameDamage::empty() const {
    return std::all_of(rows_.begin(), rows_.end(), [](std::uint64_t r) { return r == 0; });
}

bool FrameDamage::whole() const {
    return std::all_of(rows_.begin(), rows_.end(), [](std::uint64_t r) { return r == allColumns; });
}

namespace {

constexpr int tileBytes = 3 * FrameDamage::tileWidth;
static_assert(tileBytes >= 8 && tileBytes <= 32, "a tile row is compared in four words");

// Copying the bytes allows any alignment, which pixels of three bytes need.
std::uint64_t word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether one tile row differs: four words, the last overlapping the third, so that no read
// leaves the tile.
bool rowDiffers(const std::uint8_t* a, const std::uint8_t* b) {
    constexpr int last = tileBytes - 8;
    // Equal words give zero under XOR, so the joined result is zero only when all four pairs
    // match.
    return ((word(a) ^ word(b)) | (word(a + 8) ^ word(b + 8)) | (word(a + 16) ^ word(b + 16)) |
            (word(a + last) ^ word(b + last))) != 0;
}

}  // namespace

// Afterwards previous equals frame in every tile that was marked, ready for the next comparison,
// and the marks can only have become fewer.
void FrameDamage::keepChanged(const std::uint8_t* frame, std::uint8_t* previous) {
    for (int row = 0; row < rows; ++row) {
        std::uint64_t& tiles = rows_[static_cast<std::size_t>(row)];
        std::uint64_t kept = 0;
        // bits & (bits - 1) clears the lowest set bit, so the loop visits just the marked tiles.
        for (std::uint64_t bits = tiles; bits != 0; bits &= bits - 1) {
            const int column = std::countr_zero(bits);
            bool differs = false;
            // The loop goes on after the first difference, because later lines of the tile must be
            // copied into previous too.
            for (int y = row * tileHeight; y < (row + 1) * tileHeight; ++y) {
                const std::size_t at = framePixelOffset(column * tileWidth, y);
                if (rowDiffers(frame + at, previous + at)) {
                    differs = true;
                    std::memcpy(previous + at, frame + at, tileBytes);
                }
            }
            if (differs) kept |= std::uint64_t{1} << column;
        }
        tiles = kept;
    }
}

FrameDamage& FrameDamage::operator|=(const FrameDamage& other) {
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i] |= other.rows_[i];
    return *this;
}

// Works greedily from the top: each run of changed tiles either extends a rectangle ending just
// above it or starts a new one. waste is how many unchanged tiles one such merge may add. Together
// the rectangles cover every changed tile.
void FrameDamage::rects(std::vector<PixelRect>& out, int waste) const {
    out.clear();
    const int wastePixels = waste * tileWidth * tileHeight;
    for (int row = 0; row < rows; ++row) {
        const int y = row * tileHeight;
        const std::uint64_t rowBits = rows_[static_cast<std::size_t>(row)];
        // Only rectangles made before this row can end on the row above.
        const std::size_t made = out.size();
        for (std::uint64_t bits = rowBits; bits != 0;) {
            const int first = std::countr_zero(bits);
            // With bits 0b1101100, first is 2 and length is 2, so run is 0b1100 and 0b1100000 is
            // left for the next turn.
            const int length = std::countr_one(bits >> first);
            const std::uint64_t run = (allColumns >> (columns - length)) << first;
            bits &= ~run;
            const int runX = first * tileWidth, runWidth = length * tileWidth;
            // The size of out means that no rectangle was chosen, and starting one above the limit
            // lets a merge that wastes exactly the limit through.
            std::size_t best = out.size();
            int bestWaste = wastePixels + 1;
            for (std::size_t i = 0; i < made; ++i) {
                const PixelRect& above = out[i];
                // A rectangle already extended in this row now ends lower, so a second run of the
                // row cannot extend it again.
                if (above.y + above.height != y) continue;
                const int x0 = std::min(above.x, runX);
                const int x1 = std::max(above.x + above.width, runX + runWidth);
                // Counted in tiles, a rectangle over columns 0 to 1 and three rows high, joined
                // with a run over columns 1 to 3, becomes 4 by 4: 16 - 6 - 3 = 7 wasted. A run
                // with the same columns wastes none.
                const int taken = (x1 - x0) * (above.height + tileHeight) - above.width * above.height -
                                  runWidth * tileHeight;
                if (taken >= bestWaste) continue;
                // No other changed tile of this row in the widened rectangle's columns...
                const int c0 = x0 / tileWidth, c1 = x1 / tileWidth;
                // c1 is exclusive, so span covers columns c0 to c1 - 1.
                const std::uint64_t span = (allColumns >> (columns - (c1 - c0))) << c0;
                if ((rowBits & span & ~run) != 0) continue;
                // ...and no other rectangle in its rows: every changed tile above belongs to one.
                const auto clashes = [&](const PixelRect& r) {
                    // No rectangle starts below the current row, so ending below the top of above
                    // is enough to share rows with it. Those made or extended in this row are
                    // tested too.
                    return &r != &above && r.y + r.height > above.y && r.x < x1 && x0 < r.x + r.width;
                };
                if (std::any_of(out.begin(), out.end(), clashes)) continue;
                best = i;
                bestWaste = taken;
            }
            if (best == out.size()) {
                out.push_back({runX, y, runWidth, tileHeight});
                continue;
            }
            PixelRect& grown = out[best];
            // The right edge is worked out before x moves, since it depends on the old x.
            const int x1 = std::max(grown.x + grown.width, runX + runWidth);
            grown.x = std::min(grown.x, runX);
            grown.width = x1 - grown.x;
            grown.height += tileHeight;
        }
    }
}

// out is cleared first, so area and hole must not be elements of it.
void subtract(const PixelRect& area, const PixelRect& hole, std::vector<PixelRect>& out) {
    out.clear();
    const PixelRect h = intersect(area, hole);
    if (h.empty()) {
        if (!area.empty()) out.push_back(area);
        return;
    }
    // The bands above and below take the full width and the side bands only the hole's height, so
    // none overlap. A 10 by 10 area at 0,0 with a 4 by 5 hole at 2,3 gives 30 + 20 + 10 + 20 = 80
    // pixels, which is 100 less the hole's 20.
    const PixelRect bands[] = {
        {area.x, area.y, area.width, h.y - area.y},                                     // above
        {area.x, h.y + h.height, area.width, area.y + area.height - (h.y + h.height)},  // below
        {area.x, h.y, h.x - area.x, h.height},                                          // left
        {h.x + h.width, h.y, area.x + area.width - (h.x + h.width), h.height},          // right
    };
    // A hole that reaches an edge of the area leaves a band with no width or height there, which
    // is dropped.
    for (const PixelRect& band : bands) {
        if (!band.empty()) out.push_back(band);
    }
}
