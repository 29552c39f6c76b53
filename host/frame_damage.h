#pragma once
// Which parts of the 640x480 frame changed, kept as a mask of 10x2-pixel tiles: unions of many
// frames' boxes cost one OR a tile row, and the rectangles handed to the X server are disjoint
// and few, whatever the boxes were.
#include <array>
#include <cstdint>
#include <vector>

#include "render/image.h"

// A rectangle of pixels, top-left origin.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect intersect(const PixelRect& a, const PixelRect& b);

class FrameDamage {
public:
    // The narrowest tiles that keep a row of them in one word, and low ones, follow the boxes' edges
    // closely: the tiles a frame touches cover 1.3 times what its boxes do (16x8 tiles: 1.9), and
    // what they cover is what is converted, sent and rescaled.
    static constexpr int tileWidth = 10;
    static constexpr int tileHeight = 2;
    static constexpr int columns = frameWidth / tileWidth;
    static constexpr int rows = frameHeight / tileHeight;
    static_assert(columns * tileWidth == frameWidth && rows * tileHeight == frameHeight && columns <= 64);

    // The box of frame pixels xMin..xMax, yMin..yMax (inclusive, in any range; clipped to the frame).
    void addBox(int xMin, int xMax, int yMin, int yMax);
    void addAll();
    void clear() { rows_.fill(0); }
    bool empty() const;
    bool whole() const;
    FrameDamage& operator|=(const FrameDamage& other);
    // Clears the tiles where `frame` and `previous` (both whole frames in the frame layout) hold
    // the same bytes, and copies `frame` into `previous` on the others. A box covers a moving
    // insect's old and new places and a resting one's still body, so about half its tiles come
    // out unchanged, and each tile left out is one the host neither converts nor sends.
    void keepChanged(const std::uint8_t* frame, std::uint8_t* previous);

    // How many unchanged tiles a rectangle may take in to join the run below it. A rectangle costs
    // the host and the server a request or a clip box, a tile only its pixels: after narrowing to
    // what changed, runs of a few tiles are the rule, and taking in up to this many unchanged tiles
    // sends a third fewer rectangles than the boxes alone would, over two thirds of their area.
    static constexpr int mergeWaste = 3;

    // Disjoint rectangles, whole tiles, covering every changed tile, top to bottom. A run of
    // changed tiles extends the rectangle that ends on the row above, widened where need be, when
    // that takes in at most `waste` unchanged tiles and no other rectangle's or run's tiles.
    void rects(std::vector<PixelRect>& out, int waste = mergeWaste) const;

private:
    std::array<std::uint64_t, rows> rows_{};
};

// `area` without `hole`: at most four disjoint rectangles, into `out`.
void subtract(const PixelRect& area, const PixelRect& hole, std::vector<PixelRect>& out);
