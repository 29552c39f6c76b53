/*
 * Turns a short text into rectangles for a caller to fill, drawing nothing itself. The box and the
 * lit pixels are reckoned separately, so both need the same text, scale and corner for the
 * characters to land inside the box. They share the cell advance and the margin, so changing one
 * of those constants moves both together.
 */
#include "host/rate_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;
constexpr int advance = glyphWidth + 1;
constexpr int margin = 2;

struct Glyph {
    char character;
    std::array<std::uint8_t, glyphHeight> rows;  // bit 4 is the leftmost column
};

constexpr Glyph glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

const Glyph* find(char c) {
    for (const Glyph& g : glyphs) {
        if (g.character == c) return &g;
    }
    return nullptr;
}

}  // namespace

int textScale(int width, int height) {
    // The tighter side decides, and the scale never drops to 0: 1280x480 gives min(4, 2) = 2, and
    // 200x100 gives 1.
    return std::max(1, std::min(width / 320, height / 240));
}

PixelRect textBox(std::string_view text, int scale, int x, int y) {
    // The last character needs no blank column after it, hence the - 1. Two characters take 2 * 6
    // - 1 + 4 = 15 columns, so at scale 2 the box is 30x22.
    const int columns = static_cast<int>(text.size()) * advance - 1 + 2 * margin;
    return {x, y, columns * scale, (glyphHeight + 2 * margin) * scale};
}

void textPixels(std::string_view text, int scale, int x, int y, std::vector<PixelRect>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = find(text[i]);
        // A skipped character still takes up its cell, because positions come from the index.
        if (!glyph) continue;
        const int left = x + (margin + static_cast<int>(i) * advance) * scale;
        for (int row = 0; row < glyphHeight; ++row) {
            const int top = y + (margin + row) * scale;
            const unsigned bits = glyph->rows[static_cast<std::size_t>(row)];
            // The body does the stepping, past either one unlit column or a whole run. Row bits
            // 10011 give a run of 1 at column 0 and a run of 2 at column 3.
            for (int column = 0; column < glyphWidth;) {
                if (!(bits >> (glyphWidth - 1 - column) & 1)) {
                    ++column;
                    continue;
                }
                const int first = column;
                while (column < glyphWidth && (bits >> (glyphWidth - 1 - column) & 1)) ++column;
                out.push_back({left + first * scale, top, (column - first) * scale, scale});
            }
        }
    }
}
