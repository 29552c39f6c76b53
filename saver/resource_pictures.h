#pragma once
// The pictures built into the program as bitmap resources, found by number.
#include "pictures/picture_source.h"

class ResourcePictures final : public PictureSource {
public:
    PictureBytes find(int number) const override;
};
