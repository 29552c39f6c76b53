/*
 * Checks the image headers of bmp/dib.h and the reading and writing of BMP files against sizes,
 * offsets and bytes worked out by hand. Most expectations are plain numbers rather than calls to
 * the code's own formulas, so a mistake in a formula cannot hide in the test as well. Files that
 * should be refused are made by changing one thing in a good file or call.
 */
#include "bmp/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <stdexcept>

#include "bmp/dib.h"
#include "render/image.h"

namespace {

TEST(ImageHeader, DescribesA24BitBottomUpImage) {
    const BITMAPINFOHEADER h = makeImageHeader(89, 87);
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(89, h.biWidth);
    EXPECT_EQ(87, h.biHeight);
    EXPECT_EQ(1, h.biPlanes);
    EXPECT_EQ(24, h.biBitCount);
    EXPECT_EQ(BI_RGB, h.biCompression);
    // 89 pixels take 267 bytes, padded to 268, and 268 * 87 = 23316.
    EXPECT_EQ(23316u, h.biSizeImage);
    EXPECT_EQ(0, h.biXPelsPerMeter);
    EXPECT_EQ(0, h.biYPelsPerMeter);
    EXPECT_EQ(0u, h.biClrUsed);
    EXPECT_EQ(0u, h.biClrImportant);
    // Ties the header's own size arithmetic to frameBytes, the size by which frame buffers are
    // allocated.
    EXPECT_EQ(static_cast<std::uint32_t>(frameBytes), makeImageHeader(frameWidth, frameHeight).biSizeImage);
}

TEST(FrameHeader, DescribesThe640x480Frame) {
    const BITMAPINFOHEADER& h = frameHeader();
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(640, h.biWidth);
    EXPECT_EQ(480, h.biHeight);
    EXPECT_EQ(1, h.biPlanes);
    EXPECT_EQ(24, h.biBitCount);
    EXPECT_EQ(BI_RGB, h.biCompression);
    // 640 * 3 = 1920 bytes a row needs no padding; 1920 * 480 = 921600.
    EXPECT_EQ(921600u, h.biSizeImage);
    EXPECT_EQ(0, h.biXPelsPerMeter + h.biYPelsPerMeter);
    EXPECT_EQ(0u, h.biClrUsed + h.biClrImportant);
}

TEST(Bmp, RejectsPicturesItCannotWrite) {
    const std::vector<bmp::PaletteEntry> palette{{0, 0, 0}};
    // Width 0 makes width * height 0, which the empty index list matches, so only the size check
    // can refuse this one.
    EXPECT_THROW(bmp::encode8(0, 1, palette, {}), std::invalid_argument);
    EXPECT_THROW(bmp::encode8(bmp::maxSide + 1, 1, palette, {}), std::invalid_argument);
    EXPECT_THROW(bmp::encode8(1, 1, {}, {0}), std::invalid_argument);
    EXPECT_THROW(bmp::encode8(2, 1, palette, {0}), std::invalid_argument);
    // The palette has one entry, so 0 is the only index allowed.
    EXPECT_THROW(bmp::encode8(1, 1, palette, {1}), std::invalid_argument);
}

// A 24-bit image written as it lies in memory reads back field by field, header and rows.
TEST(Bmp, TwentyFourBitFilesReadBack) {
    const BITMAPINFOHEADER header = makeImageHeader(3, 2);
    std::vector<std::uint8_t> pixels(header.biSizeImage);
    // Gives the 24 bytes different values, 1 to 162, so that swapped rows or a shifted copy would
    // show.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::vector<std::uint8_t> file = bmp::encode24(header, pixels.data());
    // Each row is 9 bytes of pixels padded to 12.
    ASSERT_EQ(file.size(), 14u + 40 + 2 * 12);

    bmp::FileHeader head;
    std::string fault;
    ASSERT_TRUE(bmp::readFileHeader(file.data(), file.size(), head, fault)) << fault;
    EXPECT_EQ(head.fileSize, file.size());
    EXPECT_EQ(head.pixelOffset, 54u);
    const BITMAPINFOHEADER read = bmp::readInfoHeader(file.data() + 14);
    EXPECT_EQ(read.biSize, 40u);
    EXPECT_EQ(read.biWidth, 3);
    EXPECT_EQ(read.biHeight, 2);
    EXPECT_EQ(read.biBitCount, 24);
    EXPECT_EQ(read.biSizeImage, 24u);
    // The rows follow the 54 header bytes in memory order; encode24 does not flip them.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 54));
}

TEST(Bmp, FieldsAreLittleEndianAndSigned) {
    const std::uint8_t minusTwo[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    const std::uint8_t lowest[4] = {0x00, 0x00, 0x00, 0x80};
    const std::uint8_t mixed[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(bmp::readI32(minusTwo), -2);
    // The edge case of readI32: negating 2^31 directly would overflow, so it goes through
    // -2147483647 - 1.
    EXPECT_EQ(bmp::readI32(lowest), INT32_MIN);
    EXPECT_EQ(bmp::readU32(mixed), 0x12345678u);
    EXPECT_EQ(bmp::readU16(mixed), 0x5678u);

    BITMAPINFOHEADER topDown = bmp::infoHeader(1, 1, 8, 2);
    // Set afterwards, because infoHeader refuses a height that is not positive. A negative height
    // marks a bitmap stored top row first.
    topDown.biHeight = -480;
    std::vector<std::uint8_t> bytes;
    bmp::appendInfoHeader(bytes, topDown);
    ASSERT_EQ(bytes.size(), bmp::infoHeaderSize);
    EXPECT_EQ(bmp::readInfoHeader(bytes.data()).biHeight, -480);
    EXPECT_EQ(bytes[32], 2);  // biClrUsed
}

TEST(Bmp, RowsArePaddedToFourBytes) {
    struct Case {
        int width;
        int bits;
        std::uint64_t stride;
    };
    // Pairs on either side of a boundary: 32 one-bit pixels fill one 4-byte word and 33 need a
    // second. A zero or negative width or bit count gives 0.
    const Case ordinary[] = {{1, 1, 4},  {32, 1, 4},  {33, 1, 8},      {32, 4, 16}, {5, 8, 8},  {4, 8, 4},
                             {1, 24, 4}, {3, 24, 12}, {640, 24, 1920}, {0, 8, 0},   {-1, 8, 0}, {1, -8, 0}};
    // The widest rows a hostile file can declare: none may wrap where std::size_t is 32 bits.
    const Case widest[] = {{1 << 30, 8, 1ull << 30},
                           {1 << 30, 32, 1ull << 32},
                           {INT32_MAX, 8, 1ull << 31},
                           {INT32_MAX, 32, (1ull << 33) - 4}};
    // The tables differ in length, so spans give them one type to loop over. In the last case
    // (2^31 - 1) * 32 bits is already whole words, hence 2^33 - 4 bytes.
    for (const auto& table : {std::span<const Case>(ordinary), std::span<const Case>(widest)}) {
        for (const Case& c : table) {
            EXPECT_EQ(bmp::rowStride(c.width, c.bits), c.stride) << c.width << " x " << c.bits << " bits";
        }
    }
}

TEST(Bmp, FileHeaderIsChecked) {
    const std::vector<bmp::PaletteEntry> palette{{0, 0, 0}};
    // 62 bytes: 54 of headers, one palette entry of 4 and one padded row of 4. Its pixel offset is
    // 58.
    const std::vector<std::uint8_t> good = bmp::encode8(1, 1, palette, {0});
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t at;  // byte to spoil, or SIZE_MAX
        std::uint8_t value;
        const char* fault;
    };
    // 53 is one byte less than both headers need. Bytes 10 and 11 are the low bytes of the pixel
    // offset: 20 in the first replaces 58, and 1 in the second adds 256, giving 314.
    const Case cases[] = {
        {"whole", good.size(), SIZE_MAX, 0, ""},
        {"short", 53, SIZE_MAX, 0, "file is truncated"},
        {"not BM", good.size(), 1, 'A', "not a BMP file"},
        {"offset inside the headers", good.size(), 10, 20, "pixel data offset 20 lies outside the file"},
        {"offset past the end", good.size(), 11, 1, "pixel data offset 314 lies outside the file"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = good;
        if (c.at != SIZE_MAX) file[c.at] = c.value;
        bmp::FileHeader header;
        std::string fault;
        // An empty expected fault means the header must be accepted, and `fault` must then stay
        // empty. The short case passes a smaller size while the vector stays whole.
        EXPECT_EQ(bmp::readFileHeader(file.data(), c.size, header, fault), *c.fault == 0) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
    }
}

}  // namespace
