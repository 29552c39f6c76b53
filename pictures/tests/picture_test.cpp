/*
 * Tests decodePicture and pictureToTexture on 8-bit bitmaps built in memory, whose colours follow
 * a formula so that an expected texel can be computed instead of stored. One group of tests
 * damages a valid bitmap, by hand or at random, and expects an exact message or at least one that
 * names the picture. The other follows good bitmaps from bytes to Picture to 24-bit Texture,
 * checking where palette and rows are found and how rows are padded. A last test reads back what
 * the BMP writer makes.
 */
#include "pictures/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bmp/bmp.h"
#include "pictures/folder_pictures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the lowest byte first, whatever the byte order of the machine. Offsets here count from
// the bitmap header, as these bytes have no file header.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void putU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Palette entry i is (blue i, green 255 - i, red i / 2); pixel (x, k), k in storage order,
// names entry (x + 3k) % entries. Row padding is filled with 0xEE so a converter that copies it
// shows up.
Bytes makePicture(int width, int height, int entries, std::uint32_t declaredEntries) {
    // Rounds a row up to a multiple of 4 bytes: width 35 gives 38 / 4 * 4 = 36, so one byte of
    // padding.
    const std::size_t stride = static_cast<std::size_t>((width + 3) / 4 * 4);
    Bytes b(40 + 4 * static_cast<std::size_t>(entries) + stride * static_cast<std::size_t>(height), 0xEE);
    std::fill(b.begin(), b.begin() + 40, 0);
    putU32(b, 0, 40);
    putU32(b, 4, static_cast<std::uint32_t>(width));
    putU32(b, 8, static_cast<std::uint32_t>(height));
    putU16(b, 12, 1);
    putU16(b, 14, 8);
    // The declared count is separate from the entries really written, because a header may say 0
    // for a full palette of 256.
    putU32(b, 32, declaredEntries);
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 40 + 4 * static_cast<std::size_t>(i);
        b[at] = static_cast<std::uint8_t>(i);
        b[at + 1] = static_cast<std::uint8_t>(255 - i);
        b[at + 2] = static_cast<std::uint8_t>(i / 2);
        b[at + 3] = 0;
    }
    const std::size_t rows = 40 + 4 * static_cast<std::size_t>(entries);
    for (int k = 0; k < height; ++k) {
        for (int x = 0; x < width; ++x) {
            b[rows + static_cast<std::size_t>(k) * stride + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((x + 3 * k) % entries);
        }
    }
    return b;
}

// A width of 35 is no multiple of 4, so both the stored rows and the texture rows need padding.
constexpr PictureEntry body279{279, PictureBank::body, 35, 8, 256};

// The starting point for most tests here: 40 + 1024 + 36 * 8 = 1352 bytes, with 0 declared for 256
// colours.
Bytes validBody() {
    return makePicture(35, 8, 256, 0);
}

// Expects a refusal and hands back its message. If the bytes are accepted after all, the test
// fails here but goes on.
std::string decodeError(const Bytes& bytes, const PictureEntry& entry) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(decodePicture({bytes.data(), bytes.size()}, entry, picture, error));
    return error;
}

// One way to damage a valid body, with the whole message expected for it.
struct HostileCase {
    const char* name;
    std::function<void(Bytes&)> corrupt;
    const char* message;
};

// The order of the checks shows in the messages. A width of 36 has the same 36-byte rows as 35, so
// the data still fits and only the comparison with the table can refuse it. Removing the last byte
// takes nothing but padding, yet the rows must be complete to their padded end. A count of
// 0x40000001 times 4 would wrap to 4 in 32 bits, so the count itself is limited.
TEST(DecodePicture, RejectsHostileInputWithAMessage) {
    const std::vector<HostileCase> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, "picture 279: not found"},
        {"short header", [](Bytes& b) { b.resize(39); }, "picture 279: ends inside its header"},
        {"core header size", [](Bytes& b) { putU32(b, 0, 12); }, "picture 279: unknown header size 12"},
        {"header past the end",
         [](Bytes& b) {
             putU32(b, 0, 124);
             b.resize(100);
         },
         "picture 279: ends inside its header"},
        {"zero width", [](Bytes& b) { putU32(b, 4, 0); }, "picture 279: has no pixels (0 x 8)"},
        {"negative width", [](Bytes& b) { putU32(b, 4, 0xFFFFFFF0u); },
         "picture 279: has no pixels (-16 x 8)"},
        {"zero height", [](Bytes& b) { putU32(b, 8, 0); }, "picture 279: has no pixels (35 x 0)"},
        {"top-down", [](Bytes& b) { putU32(b, 8, static_cast<std::uint32_t>(-8)); },
         "picture 279: is stored top-down; only bottom-up pictures are supported"},
        {"huge",
         [](Bytes& b) {
             // Both sides are positive, so this passes the test for empty pictures and is refused
             // by the comparison with the table, before the length of the data matters.
             putU32(b, 4, 0x7FFFFFFF);
             putU32(b, 8, 0x7FFFFFFF);
         },
         "picture 279: is 2147483647 x 2147483647 pixels, expected 35 x 8"},
        {"wrong size for the table", [](Bytes& b) { putU32(b, 4, 36); },
         "picture 279: is 36 x 8 pixels, expected 35 x 8"},
        {"two planes", [](Bytes& b) { putU16(b, 12, 2); }, "picture 279: has 2 planes, expected 1"},
        {"24 bits", [](Bytes& b) { putU16(b, 14, 24); }, "picture 279: has 24 bits per pixel, expected 8"},
        {"4 bits", [](Bytes& b) { putU16(b, 14, 4); }, "picture 279: has 4 bits per pixel, expected 8"},
        {"run-length compressed", [](Bytes& b) { putU32(b, 16, 1); },
         "picture 279: is compressed; only uncompressed pictures are supported"},
        {"257 colours", [](Bytes& b) { putU32(b, 32, 257); },
         "picture 279: declares 257 palette entries, at most 256 are allowed"},
        {"colour count that overflows", [](Bytes& b) { putU32(b, 32, 0x40000001u); },
         "picture 279: declares 1073741825 palette entries, at most 256 are allowed"},
        {"palette past the end", [](Bytes& b) { b.resize(40 + 4 * 255); },
         "picture 279: ends inside the palette"},
        {"rows past the end", [](Bytes& b) { b.pop_back(); }, "picture 279: ends inside the pixel rows"},
        {"palette of 16, index 16",
         [](Bytes& b) {
             putU32(b, 32, 16);
             // A palette of 16 ends at 40 + 64 = 104, so the rows are moved up to there and the
             // length is cut to 392.
             b.resize(40 + 4 * 16 + 36 * 8);
             std::fill(b.begin() + 40 + 4 * 16, b.end(), 15);
             // Stored row 2 counts from the bottom. The message counts from the top, so the pixel
             // is (5, 8 - 1 - 2) = (5, 5).
             b[40 + 4 * 16 + 36 * 2 + 5] = 16;
         },
         "picture 279: palette has 16 entries, the picture needs 17 (pixel (5, 5) uses colour 16)"},
        {"palette of 16, colours up to 200",
         [](Bytes& b) {
             putU32(b, 32, 16);
             b.resize(40 + 4 * 16 + 36 * 8);
             std::fill(b.begin() + 40 + 4 * 16, b.end(), 3);
             // The highest colour, 200, sets the 201 entries needed. It stands in the last stored
             // row, which is the top of the picture.
             b[40 + 4 * 16 + 36 * 7 + 1] = 200;
             // The message names the first offending pixel in storage order, not the worst one.
             // Stored row 0 is the bottom, so this is (2, 7).
             b[40 + 4 * 16 + 36 * 0 + 2] = 17;
         },
         "picture 279: palette has 16 entries, the picture needs 201 (pixel (2, 7) uses colour 17)"},
    };
    for (const HostileCase& c : cases) {
        Bytes bytes = validBody();
        c.corrupt(bytes);
        EXPECT_EQ(decodeError(bytes, body279), c.message) << c.name;
    }
}

// Seeded random damage to the header, the palette count and the length: every result is either
// a picture whose rows lie inside the bytes or a message, never a read outside them (the
// sanitizer build runs this).
TEST(DecodePicture, SurvivesRandomDamage) {
    const Bytes valid = validBody();
    std::uint32_t state = 12345;
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated. The shift
    // drops the low bits, which repeat after a short period in such a generator.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes = valid;
        const int damage = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < damage; ++k) {
            // Offsets 40 to 47 are the first two palette entries. Damage there changes colours
            // only, so such rounds can still be accepted.
            const std::size_t at = next() % 48;  // the header and the start of the palette
            bytes[at] = static_cast<std::uint8_t>(next());
        }
        // About a third of the rounds also get a new length between 0 and the full 1352 bytes.
        if (next() % 3 == 0) bytes.resize(next() % (bytes.size() + 1));
        // A copy of exactly the right length, so that any overread is outside the allocation.
        const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        Picture picture;
        std::string error;
        if (decodePicture({exact.get(), bytes.size()}, body279, picture, error)) {
            ++accepted;
            // The conversion runs as well, so that reads through the accepted row and palette
            // pointers are put to the test. The pixels come from new[] and belong to the caller.
            const Texture texture = pictureToTexture(picture);
            delete[] texture.pixels;
        } else {
            // rfind with position 0 matches only at the start, so this asks for the prefix.
            ASSERT_EQ(error.rfind("picture 279: ", 0), 0u) << error;
        }
    }
    // Without an accepted round the conversion above would never have run.
    EXPECT_GT(accepted, 0);
}

TEST(DecodePicture, SizeProductsDoNotOverflow) {
    // 2^30 x 2^30 one-byte pixels: 2^60 row bytes overflow any 32-bit product, and the check must
    // still see that they cannot fit in the 1 KB that follow the palette.
    Bytes bytes = validBody();
    putU32(bytes, 4, 0x40000000u);
    putU32(bytes, 8, 0x40000000u);
    bytes.resize(40 + 1024 + 64);
    // The entry repeats the huge size, so the comparison with the table passes and the check of
    // the row bytes is reached.
    EXPECT_EQ(decodeError(bytes, {1, PictureBank::wing, 0x40000000, 0x40000000, 256}),
              "picture 1: ends inside the pixel rows");
}

TEST(DecodePicture, ReadsThePaletteAfterALaterHeaderVersion) {
    Bytes v5 = validBody();
    // A header of 124 bytes is the first 40 and 84 more, inserted below as zeros, so palette and
    // rows both move on by 84.
    putU32(v5, 0, 124);
    v5.insert(v5.begin() + 40, 84, 0);
    Picture picture;
    std::string error;
    ASSERT_TRUE(decodePicture({v5.data(), v5.size()}, body279, picture, error)) << error;
    // Both pointers lead into the source bytes, which must therefore live as long as the Picture.
    EXPECT_EQ(picture.palette, v5.data() + 124);
    EXPECT_EQ(picture.rows, v5.data() + 124 + 1024);
}

TEST(PictureToTexture, ExactColoursZeroPaddingAndTheHeader) {
    const Bytes bytes = validBody();
    Picture picture;
    std::string error;
    ASSERT_TRUE(decodePicture({bytes.data(), bytes.size()}, body279, picture, error)) << error;
    const Texture texture = pictureToTexture(picture);
    // Takes over the array at once, so it is freed even when an ASSERT below leaves the test
    // early.
    std::unique_ptr<std::uint8_t[]> owned(texture.pixels);

    const BITMAPINFOHEADER& h = texture.header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 35);
    EXPECT_EQ(h.biHeight, 8);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, BI_RGB);
    // Three bytes a pixel give 105, padded to 108, and 8 rows of that make 864.
    EXPECT_EQ(h.biSizeImage, 864u);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biYPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);

    for (int k = 0; k < 8; ++k) {
        // Texture rows keep the storage order, bottom row first, so k means the same row as in
        // makePicture.
        const std::uint8_t* row = texture.pixels + 108 * k;
        for (int x = 0; x < 35; ++x) {
            const int i = (x + 3 * k) % 256;
            ASSERT_EQ(row[3 * x], i) << x << "," << k;
            ASSERT_EQ(row[3 * x + 1], 255 - i);
            ASSERT_EQ(row[3 * x + 2], i / 2);
        }
        // The source padding is 0xEE, so zeros here show that the converter writes its own
        // padding.
        EXPECT_EQ(row[105], 0);
        EXPECT_EQ(row[106], 0);
        EXPECT_EQ(row[107], 0);
    }
}

TEST(PictureToTexture, RowsFollowAShortPalette) {
    const Bytes bytes = makePicture(82, 64, 241, 241);
    Picture picture;
    std::string error;
    ASSERT_TRUE(
        decodePicture({bytes.data(), bytes.size()}, {233, PictureBank::wing, 82, 64, 241}, picture, error))
        << error;
    EXPECT_EQ(picture.paletteEntries, 241);
    // The rows start at 1004. Taking the palette as 256 entries long would read them 60 bytes too
    // late.
    EXPECT_EQ(picture.rows, bytes.data() + 40 + 4 * 241);
    const Texture texture = pictureToTexture(picture);
    std::unique_ptr<std::uint8_t[]> owned(texture.pixels);
    EXPECT_EQ(texture.header.biSizeImage, 15872u);
    const int stride = 248;
    // The last pixel of the last row, where an error in either row length would have added up. Its
    // colour is (81 + 189) % 241 = 29, so the bytes are 29, 226 and 14.
    const std::uint8_t* last = texture.pixels + stride * 63 + 3 * 81;
    const int i = (81 + 3 * 63) % 241;
    EXPECT_EQ(last[0], i);
    EXPECT_EQ(last[1], 255 - i);
    EXPECT_EQ(last[2], i / 2);
}

// What the writer makes, the program's own decoder reads back: rows bottom-up, padded, and the
// palette exactly as long as given.
TEST(DecodePicture, ReadsWhatTheBmpWriterWrites) {
    const std::vector<bmp::PaletteEntry> palette{{255, 0, 0}, {10, 20, 30}, {200, 100, 50}};
    // 5 x 2, top row first: the top row is all entry 1, the bottom row counts 0, 1, 2, 0, 1.
    const std::vector<std::uint8_t> indices{1, 1, 1, 1, 1, 0, 1, 2, 0, 1};
    const std::vector<std::uint8_t> file = bmp::encode8(5, 2, palette, indices);
    // Five pixels are padded to rows of 8 bytes, so the file has 14 + 40 + 12 + 16 = 82 bytes.
    ASSERT_EQ(file.size(), 14u + 40 + 3 * 4 + 2 * 8);

    PictureBytes bytes;
    std::string error;
    ASSERT_TRUE(pictureFromFile(file.data(), file.size(), 7, bytes, error)) << error;
    Picture picture;
    ASSERT_TRUE(decodePicture(bytes, {7, PictureBank::wing, 5, 2, 3}, picture, error)) << error;
    EXPECT_EQ(picture.paletteEntries, 3);
    EXPECT_EQ(picture.rows[0 * 8 + 2], 2);  // first stored row is the bottom row
    // The second stored row is the top one, given first to the writer and filled with entry 1.
    EXPECT_EQ(picture.rows[1 * 8 + 4], 1);
    EXPECT_EQ(picture.rows[5], 0);  // padding
    // Byte 2 of a stored entry is red, so the writer takes its entries as blue, green, red.
    EXPECT_EQ(picture.palette[4 * 2 + 2], 50);
}

}  // namespace
