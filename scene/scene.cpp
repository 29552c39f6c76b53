#include "scene/scene.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "insects/insect.h"
#include "insects/random.h"
#include "pictures/picture_table.h"
#include "render/image.h"
#include "scene/picture.h"

int maxInsects = 20;

static_assert(backgroundPicture.width == frameWidth && backgroundPicture.height == frameHeight,
              "the meadow is converted straight into the frame layout");

namespace {

void addTexture(const Picture& picture, std::vector<BITMAPINFOHEADER>& headers,
                std::vector<std::uint8_t*>& pixels) {
    const Texture texture = pictureToTexture(picture);
    headers.push_back(texture.header);
    pixels.push_back(texture.pixels);
}

}  // namespace

Scene::Scene(const PictureSource& pictures) : frameHeader{}, pictures_(pictures) {}

Scene::~Scene() {
    for (Insect* insect : insects) delete insect;
    for (std::uint8_t* p : wingPixels) delete[] p;
    for (std::uint8_t* p : bodyPixels) delete[] p;
    delete[] backgroundPixels;
    delete[] frameBufferPixels;
}

bool Scene::load(std::string& error) {
    frameHeader = makeImageHeader(frameWidth, frameHeight);
    backgroundPixels = new (std::nothrow) std::uint8_t[frameBytes];
    frameBufferPixels = new (std::nothrow) std::uint8_t[frameBytes];
    if (backgroundPixels == nullptr || frameBufferPixels == nullptr) {
        error = "not enough memory for the frame";
        return false;
    }
    // Insects keep pointers into the bank arrays, so they are sized once and never reallocated.
    wingHeaders.reserve(wingPictures.size());
    wingPixels.reserve(wingPictures.size());
    bodyHeaders.reserve(bodyPictures.size());
    bodyPixels.reserve(bodyPictures.size());

    for (const PictureEntry& entry : pictureTable) {
        Picture picture;
        if (!decodePicture(pictures_.find(entry.number), entry, picture, error)) return false;
        switch (entry.bank) {
            case PictureBank::background:
                convertPicture(picture, frameHeader, backgroundPixels);
                makeAttractors();
                break;
            case PictureBank::wing:
                addTexture(picture, wingHeaders, wingPixels);
                break;
            case PictureBank::body:
                addTexture(picture, bodyHeaders, bodyPixels);
                break;
        }
    }
    prepareTextures();
    return true;
}

void Scene::prepareTextures() {
    wingPrepared.reserve(wingPixels.size());
    bodyPrepared.reserve(bodyPixels.size());
    for (std::size_t i = 0; i < wingPixels.size(); ++i)
        wingPrepared.emplace_back(wingHeaders[i], wingPixels[i]);
    for (std::size_t i = 0; i < bodyPixels.size(); ++i)
        bodyPrepared.emplace_back(bodyHeaders[i], bodyPixels[i]);
}

void Scene::makeAttractors() {
    attractors.reserve(attractorCount);
    for (int i = 0; i < attractorCount; ++i) {
        const int x = nextRandom() % 1280 - 640;
        const int z = nextRandom() % 1500 + 50;
        attractors.emplace_back(x, 0, z);
    }
}

std::uint8_t* Scene::framePixels() const {
    return frameBufferPixels;
}

void Scene::invalidateFrame() {
    frameKnown_ = false;
}

void Scene::restoreBackground() {
    if (copyWholeBackground || !frameKnown_) {
        std::memcpy(frameBufferPixels, backgroundPixels, frameHeader.biSizeImage);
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
                std::copy_n(backgroundPixels + at, bytes, frameBufferPixels + at);
            }
        }
    }
    drawn_.clear();
}

// A quad writes only inside its bounding box clipped to the screen. A quad that was not drawn
// keeps an older box, which costs a needless copy and nothing else. The three boxes of an insect
// overlap mostly, so their union is copied once rather than each.
void Scene::noteDrawn(const Insect& insect) {
    Box box{insect.body.xMin, insect.body.xMax, insect.body.yMin, insect.body.yMax};
    for (const Quad* quad : {&insect.wing1, &insect.wing2}) {
        box.xMin = std::min(box.xMin, quad->xMin);
        box.xMax = std::max(box.xMax, quad->xMax);
        box.yMin = std::min(box.yMin, quad->yMin);
        box.yMax = std::max(box.yMax, quad->yMax);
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
    for (std::size_t i = 1; i < insects.size(); ++i) {
        Insect* moving = insects[i];
        const std::int32_t depth = moving->depth();
        std::size_t j = i;
        while (j > 0 && insects[j - 1]->depth() < depth) {
            insects[j] = insects[j - 1];
            --j;
        }
        insects[j] = moving;
    }

    for (Insect*& insect : insects) {
        const bool flying = insect->stepAndDraw(frameBufferPixels, *fills_) != 0;
        noteDrawn(*insect);
        if (!flying) {
            delete insect;
            insect = nullptr;
        }
    }

    updatePopulation();
}

void Scene::updatePopulation() {
    std::erase(insects, nullptr);

    const auto count = static_cast<std::int32_t>(insects.size());
    if (count == targetPopulation) {
        targetPopulation = nextRandom() % maxInsects;
        return;
    }
    if (count > targetPopulation) return;
    if (nextRandom() % 16 != 0) return;

    auto* insect = new Insect(attractors);
    insects.push_back(insect);
    const int w = nextRandom() % static_cast<int>(wingHeaders.size());
    insect->setWingTexture(&wingHeaders[w], wingPixels[w], wingPixels[w]);
    const int b = nextRandom() % static_cast<int>(bodyHeaders.size());
    insect->setBodyTexture(&bodyHeaders[b], bodyPixels[b]);
    if (!wingPrepared.empty() && !bodyPrepared.empty()) {
        for (Quad* wing : {&insect->wing1, &insect->wing2})
            wing->setPreparedTexture(&wingPrepared[w], &wingPrepared[w]);
        insect->body.setPreparedTexture(&bodyPrepared[b], &bodyPrepared[b]);
    }
}
