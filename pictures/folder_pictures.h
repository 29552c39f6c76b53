#pragma once
// Pictures read from a folder of BMP files named by number (129.bmp, 163.bmp, ...).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pictures/picture_source.h"

// Checks the 14-byte file header of BMP file `data` and gives the bitmap after it. The pixel
// offset it declares must be where the rows follow the palette, as PictureBytes lays them out;
// when it is not, `error` says whether the file ends early, the palette is declared too short,
// or something lies between the palette and the rows.
bool pictureFromFile(const std::uint8_t* data, std::size_t size, int number, PictureBytes& picture,
                     std::string& error);

class FolderPictures : public PictureSource {
public:
    // Reads every picture of the table from `folder`, each file once. On failure `error` names
    // the first picture that is missing, unreadable or malformed, with the system's reason where
    // there is one; pictures read before it stay available.
    bool load(const std::string& folder, std::string& error);
    PictureBytes find(int number) const override;

private:
    std::map<int, std::vector<std::uint8_t>> files_;
    std::map<int, PictureBytes> pictures_;
};
