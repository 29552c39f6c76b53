#pragma once
// Owner of all pictures and insects; composes one frame at a time.
// (Interface sketch: the implementation may add members; the names below are fixed.)
#include <cstdint>
#include <vector>

#include "render/dib.h"
#include "render/geometry.h"
#include "scene/picture_source.h"

class Insect;

// Population ceiling: the Scene keeps at most maxInsects - 1 insects. Set before Scene::load.
extern int maxInsects;

class Scene {
public:
    explicit Scene(const PictureSource& pictures);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Loads the Background, the Attractors and both banks. False when a picture is missing
    // or malformed (only possible with pictures from outside the program).
    bool load();
    void composeFrame();

    BITMAPINFOHEADER frameHeader;
    std::uint8_t* framePixels() const;   // the FrameBuffer, 921600 bytes
    // ... the rest as the implementation needs
};
