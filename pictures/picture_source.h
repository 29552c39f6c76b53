#pragma once
// Where the Scene finds its 8-bit pictures by number. Each host supplies one: the Windows
// resources, the pictures built into a native program, or a folder of BMP files.
#include <cstddef>
#include <cstdint>

struct PictureBytes {
    // A device-independent bitmap without file header: BITMAPINFOHEADER, palette, rows.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The picture with this number, or empty bytes when there is none.
    virtual PictureBytes find(int number) const = 0;
};
