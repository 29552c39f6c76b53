#pragma once
// Owner of all pictures and insects; composes one frame at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "render/dib.h"
#include "render/fill_variants.h"
#include "render/geometry.h"
#include "render/prepared_texture.h"
#include "scene/picture_source.h"

class Insect;

// Population ceiling: the Scene keeps at most maxInsects - 1 insects. Set before Scene::load.
extern int maxInsects;

constexpr int attractorCount = 40;

class Scene {
public:
    explicit Scene(const PictureSource& pictures);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Loads the Background, the Attractors and both banks, in that order. False when a picture
    // is missing or malformed (only possible with pictures from outside the program), with the
    // decoder's sentence in `error`; whatever was loaded is still released by the destructor.
    // Call once, before the first frame.
    bool load(std::string& error);
    void makeAttractors();

    void composeFrame();
    void updatePopulation();

    std::uint8_t* framePixels() const;  // the FrameBuffer, 921600 bytes

    // A frame starts by restoring from the Background only the screen boxes of the quads drawn
    // in the frame before, which leaves the FrameBuffer as a whole copy would. Whoever writes
    // the FrameBuffer outside the Scene calls invalidateFrame, so the next frame copies it all.
    void invalidateFrame();
    // Copy the whole Background every frame, as the first frame does (for comparison).
    bool copyWholeBackground = false;
    // The fills the insects are drawn with: the widest the processor runs, unless a test or a
    // benchmark chose others, which must outlive the Scene.
    void useFills(const QuadFills& fills) { fills_ = &fills; }

    struct Box {
        std::int32_t xMin, xMax, yMin, yMax;  // screen pixels, inclusive, unclipped
    };
    // Where the frame just composed may differ from the one before: the boxes restored and the
    // boxes drawn, into `boxes`. False when any pixel may differ (the first frame, or the first
    // after invalidateFrame).
    bool changedBoxes(std::vector<Box>& boxes) const;

    std::vector<Point3> attractors;
    // Drawing order, farthest first. Null entries exist only inside composeFrame.
    std::vector<Insect*> insects;
    BITMAPINFOHEADER frameHeader;
    std::uint8_t* backgroundPixels = nullptr;
    std::uint8_t* frameBufferPixels = nullptr;
    // Entry i of a bank's header and pixel arrays is one Texture. Insects point into both, so
    // neither array changes after load.
    std::vector<BITMAPINFOHEADER> wingHeaders;
    std::vector<std::uint8_t*> wingPixels;
    std::vector<BITMAPINFOHEADER> bodyHeaders;
    std::vector<std::uint8_t*> bodyPixels;
    // Each bank picture prepared for the fills once, at load; entry i describes pixels entry i.
    std::vector<PreparedTexture> wingPrepared;
    std::vector<PreparedTexture> bodyPrepared;
    std::int32_t targetPopulation = 0;

private:
    void prepareTextures();
    void restoreBackground();
    void noteDrawn(const Insect& insect);

    const PictureSource& pictures_;
    // The unclipped screen boxes of the quads drawn since the last restore.
    std::vector<Box> drawn_;
    const QuadFills* fills_ = &widestFills();
    std::vector<Box> restored_;  // this frame's
    bool frameKnown_ = false;
    bool wholeChanged_ = true;
};
