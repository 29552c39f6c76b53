#pragma once
// Owner of all pictures and insects; composes one frame at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture_source.h"
#include "render/fill_variants.h"
#include "render/geometry.h"
#include "render/image.h"
#include "render/prepared_texture.h"

class Insect;
class RandomSource;

constexpr int attractorCount = 40;

// One bank's pictures. Entry i of each array is one Texture; insects point into them, so none of
// them changes after load.
struct TextureBank {
    std::vector<ImageSize> sizes;
    std::vector<std::uint8_t*> pixels;
    // Each picture prepared for the fills once, at load; entry i describes pixels entry i.
    std::vector<PreparedTexture> prepared;

    int size() const { return static_cast<int>(pixels.size()); }
};

class Scene {
public:
    // Every draw the Scene and its insects make comes from `random`, the run's generator.
    Scene(const PictureSource& pictures, RandomSource& random);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Loads the Background, the Attractors and both banks, in that order, for a population
    // ceiling of `maxInsects` (at least 1: the Scene keeps at most maxInsects - 1 insects). False
    // when a picture is missing or malformed (only possible with pictures from outside the
    // program), with the decoder's sentence in `error`; whatever was loaded is still released by
    // the destructor. Call once, before the first frame.
    bool load(int maxInsects, std::string& error);

    void composeFrame();
    void updatePopulation();
    // A new insect, as updatePopulation makes one, dressed with picture `wing` of the wing bank
    // and `body` of the body bank; drawn last until the next frame orders it.
    Insect& addInsect(int wing, int body);

    std::uint8_t* framePixels() const;  // the FrameBuffer, 921600 bytes
    const std::uint8_t* backgroundPixels() const { return backgroundPixels_; }

    // A frame starts by restoring from the Background only the screen boxes of the quads drawn
    // in the frame before, which leaves the FrameBuffer as a whole copy would. Whoever writes
    // the FrameBuffer outside the Scene calls invalidateFrame, so the next frame copies it all.
    void invalidateFrame();
    // Copy the whole Background every frame, as the first frame does (for comparison).
    void setCopyWholeBackground(bool whole) { copyWholeBackground_ = whole; }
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

    int maxInsects() const { return maxInsects_; }
    std::int32_t targetPopulation() const { return targetPopulation_; }
    // For runs that keep the population at a chosen size (benchmarks, tests).
    void setTargetPopulation(std::int32_t target) { targetPopulation_ = target; }
    const std::vector<Point3>& attractors() const { return attractors_; }
    // Drawing order, farthest first.
    const std::vector<Insect*>& insects() const { return insects_; }
    const TextureBank& wings() const { return wings_; }
    const TextureBank& bodies() const { return bodies_; }

private:
    void makeAttractors();
    void prepareTextures();
    void restoreBackground();
    void noteDrawn(const Insect& insect);
    Insect& newInsect();
    void dress(Insect& insect, int wing, int body);

    const PictureSource& pictures_;
    RandomSource& random_;
    int maxInsects_ = 20;
    std::vector<Point3> attractors_;
    // Null entries exist only inside composeFrame.
    std::vector<Insect*> insects_;
    std::uint8_t* backgroundPixels_ = nullptr;
    std::uint8_t* frameBufferPixels_ = nullptr;
    TextureBank wings_;
    TextureBank bodies_;
    std::int32_t targetPopulation_ = 0;
    bool copyWholeBackground_ = false;
    const QuadFills* fills_ = &widestFills();
    // The unclipped screen boxes of the quads drawn since the last restore.
    std::vector<Box> drawn_;
    std::vector<Box> restored_;  // this frame's
    bool frameKnown_ = false;
    bool wholeChanged_ = true;
};
