#include "scene/scene.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "bmp/dib.h"
#include "insects/insect.h"
#include "insects/random.h"
#include "pictures/picture.h"
#include "pictures/picture_table.h"
#include "render/image.h"

static_assert(backgroundPicture.width == frameWidth && backgroundPicture.height == frameHeight,
              "the meadow is converted straight into the frame layout");

namespace {

void addTexture(const Picture& picture, TextureBank& bank) {
    const Texture texture = pictureToTexture(picture);
    bank.sizes.push_back({texture.header.biWidth, texture.header.biHeight});
    bank.pixels.push_back(texture.pixels);
}

}  // namespace

Scene::Scene(const PictureSource& pictures, RandomSource& random) : pictures_(pictures), random_(random) {}

Scene::~Scene() {
    for (Insect* insect : insects_) delete insect;
    for (std::uint8_t* p : wings_.pixels) delete[] p;
    for (std::uint8_t* p : bodies_.pixels) delete[] p;
    delete[] backgroundPixels_;
    delete[] frameBufferPixels_;
}

bool Scene::load(int maxInsects, std::string& error) {
    // A target is drawn as nextRandom() % maxInsects.
    if (maxInsects < 1) {
        error = "the population ceiling must be at least 1, not " + std::to_string(maxInsects);
        return false;
    }
    maxInsects_ = maxInsects;
    backgroundPixels_ = new (std::nothrow) std::uint8_t[frameBytes];
    frameBufferPixels_ = new (std::nothrow) std::uint8_t[frameBytes];
    if (backgroundPixels_ == nullptr || frameBufferPixels_ == nullptr) {
        error = "not enough memory for the frame";
        return false;
    }
    // Insects keep pointers into the bank arrays, so they are sized once and never reallocated.
    wings_.sizes.reserve(wingPictures.size());
    wings_.pixels.reserve(wingPictures.size());
    bodies_.sizes.reserve(bodyPictures.size());
    bodies_.pixels.reserve(bodyPictures.size());

    for (const PictureEntry& entry : pictureTable) {
        Picture picture;
        if (!decodePicture(pictures_.find(entry.number), entry, picture, error)) return false;
        switch (entry.bank) {
            case PictureBank::background:
                convertPicture(picture, frameHeader(), backgroundPixels_);
                makeAttractors();
                break;
            case PictureBank::wing:
                addTexture(picture, wings_);
                break;
            case PictureBank::body:
                addTexture(picture, bodies_);
                break;
        }
    }
    prepareTextures();
    return true;
}

void Scene::prepareTextures() {
    for (TextureBank* bank : {&wings_, &bodies_}) {
        bank->prepared.reserve(bank->pixels.size());
        for (std::size_t i = 0; i < bank->pixels.size(); ++i) {
            bank->prepared.emplace_back(bank->sizes[i].width, bank->sizes[i].height, bank->pixels[i]);
        }
    }
}

void Scene::makeAttractors() {
    attractors_.reserve(attractorCount);
    for (int i = 0; i < attractorCount; ++i) {
        const int x = random_.nextRandom() % 1280 - 640;
        const int z = random_.nextRandom() % 1500 + 50;
        attractors_.emplace_back(x, 0, z);
    }
}

std::uint8_t* Scene::framePixels() const {
    return frameBufferPixels_;
}

void Scene::invalidateFrame() {
    frameKnown_ = false;
}

void Scene::restoreBackground() {
    if (copyWholeBackground_ || !frameKnown_) {
        std::memcpy(frameBufferPixels_, backgroundPixels_, frameBytes);
        frameKnown_ = true;
    } else {
        for (const Box& box : drawn_) {
            const int xLo = std::max(box.xMin, 0);
            const int xHi = std::min(box.xMax, frameWidth - 1);
            if (xLo > xHi) continue;
            const std::size_t bytes = 3 * static_cast<std::size_t>(xHi - xLo + 1);
            // std::copy_n, which calls the library's copy: GCC expands a memcpy whose length it
            // can bound (here by a row) into a string instruction, about twice as slow on rows
            // this short.
            for (int y = std::max(box.yMin, 0); y <= std::min(box.yMax, frameHeight - 1); ++y) {
                const std::size_t at = framePixelOffset(xLo, y);
                std::copy_n(backgroundPixels_ + at, bytes, frameBufferPixels_ + at);
            }
        }
    }
    drawn_.clear();
}

// A quad writes only inside its bounding box clipped to the screen. A quad that was not drawn
// keeps an older box, which costs a needless copy and nothing else. The three boxes of an insect
// overlap mostly, so their union is copied once rather than each.
void Scene::noteDrawn(const Insect& insect) {
    const Quad& body = insect.body();
    Box box{body.box().xMin, body.box().xMax, body.box().yMin, body.box().yMax};
    for (const Quad* quad : {&insect.wing1(), &insect.wing2()}) {
        box.xMin = std::min(box.xMin, quad->box().xMin);
        box.xMax = std::max(box.xMax, quad->box().xMax);
        box.yMin = std::min(box.yMin, quad->box().yMin);
        box.yMax = std::max(box.yMax, quad->box().yMax);
    }
    drawn_.push_back(box);
}

bool Scene::changedBoxes(std::vector<Box>& boxes) const {
    boxes.assign(restored_.begin(), restored_.end());
    boxes.insert(boxes.end(), drawn_.begin(), drawn_.end());
    return !wholeChanged_;
}

void Scene::composeFrame() {
    restored_.assign(drawn_.begin(), drawn_.end());
    wholeChanged_ = !frameKnown_;
    restoreBackground();

    // Stable insertion sort, farthest first, by the depths the insects were drawn at last frame
    // (their quads stay posed as placed). The list keeps last frame's order, so it is nearly
    // sorted and this costs about one comparison per insect; it gives the same list as the
    // neighbour-exchange ordering.
    for (std::size_t i = 1; i < insects_.size(); ++i) {
        Insect* moving = insects_[i];
        const std::int32_t depth = moving->depth();
        std::size_t j = i;
        while (j > 0 && insects_[j - 1]->depth() < depth) {
            insects_[j] = insects_[j - 1];
            --j;
        }
        insects_[j] = moving;
    }

    for (Insect*& insect : insects_) {
        const bool flying = insect->stepAndDraw(frameBufferPixels_, random_, *fills_) != 0;
        noteDrawn(*insect);
        if (!flying) {
            delete insect;
            insect = nullptr;
        }
    }

    updatePopulation();
}

void Scene::updatePopulation() {
    std::erase(insects_, nullptr);

    const auto count = static_cast<std::int32_t>(insects_.size());
    if (count == targetPopulation_) {
        targetPopulation_ = random_.nextRandom() % maxInsects_;
        return;
    }
    if (count > targetPopulation_) return;
    if (random_.nextRandom() % 16 != 0) return;

    // The new insect draws its flight before the Scene draws its pictures.
    Insect& insect = newInsect();
    const int w = random_.nextRandom() % wings_.size();
    const int b = random_.nextRandom() % bodies_.size();
    dress(insect, w, b);
}

Insect& Scene::addInsect(int wing, int body) {
    Insect& insect = newInsect();
    dress(insect, wing, body);
    return insect;
}

Insect& Scene::newInsect() {
    auto* insect = new Insect(attractors_, random_);
    insects_.push_back(insect);
    return *insect;
}

void Scene::dress(Insect& insect, int wing, int body) {
    const auto w = static_cast<std::size_t>(wing);
    const auto b = static_cast<std::size_t>(body);
    insect.setWingTexture(wings_.sizes[w], wings_.pixels[w], wings_.pixels[w]);
    insect.setBodyTexture(bodies_.sizes[b], bodies_.pixels[b]);
    if (!wings_.prepared.empty() && !bodies_.prepared.empty()) {
        insect.setPreparedTextures(&wings_.prepared[w], &bodies_.prepared[b]);
    }
}
