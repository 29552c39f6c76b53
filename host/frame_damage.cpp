#include "host/frame_damage.h"

#include <algorithm>
#include <bit>

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

constexpr std::uint64_t allColumns =
    FrameDamage::columns == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << FrameDamage::columns) - 1;

}  // namespace

void FrameDamage::addBox(int xMin, int xMax, int yMin, int yMax) {
    xMin = std::max(xMin, 0);
    yMin = std::max(yMin, 0);
    xMax = std::min(xMax, frameWidth - 1);
    yMax = std::min(yMax, frameHeight - 1);
    if (xMin > xMax || yMin > yMax) return;
    const int first = xMin / tileWidth, last = xMax / tileWidth;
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

FrameDamage& FrameDamage::operator|=(const FrameDamage& other) {
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i] |= other.rows_[i];
    return *this;
}

void FrameDamage::rects(std::vector<PixelRect>& out) const {
    out.clear();
    // Runs of set tiles along each row; a run exactly under a rectangle ending on the row above
    // extends it. Only rectangles made before this row can be the one above.
    for (int row = 0; row < rows; ++row) {
        const auto made = static_cast<std::ptrdiff_t>(out.size());
        std::uint64_t bits = rows_[static_cast<std::size_t>(row)];
        while (bits) {
            const int first = std::countr_zero(bits);
            const int length = std::countr_one(bits >> first);
            bits &= first + length >= 64 ? 0 : ~std::uint64_t{0} << (first + length);
            const PixelRect run{first * tileWidth, row * tileHeight, length * tileWidth, tileHeight};
            const auto end = out.begin() + made;
            const auto above = std::find_if(out.begin(), end, [&](const PixelRect& r) {
                return r.x == run.x && r.width == run.width && r.y + r.height == run.y;
            });
            if (above != end) {
                above->height += tileHeight;
            } else {
                out.push_back(run);
            }
        }
    }
}

void subtract(const PixelRect& area, const PixelRect& hole, std::vector<PixelRect>& out) {
    out.clear();
    const PixelRect h = intersect(area, hole);
    if (h.empty()) {
        if (!area.empty()) out.push_back(area);
        return;
    }
    const PixelRect bands[] = {
        {area.x, area.y, area.width, h.y - area.y},                                     // above
        {area.x, h.y + h.height, area.width, area.y + area.height - (h.y + h.height)},  // below
        {area.x, h.y, h.x - area.x, h.height},                                          // left
        {h.x + h.width, h.y, area.x + area.width - (h.x + h.width), h.height},          // right
    };
    for (const PixelRect& band : bands) {
        if (!band.empty()) out.push_back(band);
    }
}
