#pragma once
// One flat four-cornered piece of an insect, posed and rasterised as two triangles.
#include <cstdint>

#include "render/dib.h"
#include "render/geometry.h"

class Quad {
public:
    Quad();
    virtual ~Quad();

    void setVertices(const Point3 vertices[4]);
    void setTexture(const BITMAPINFOHEADER* header, const std::uint8_t* front, const std::uint8_t* back,
                    int mirrorFlag);
    void setRotation(int x, int y, int z);
    void setTranslation(int x, int y, int z);
    void pose();
    Point3 centre() const;
    void draw(std::uint8_t* frame);

    void fillFlat(std::uint8_t* frame) const;
    void fillTextured(std::uint8_t* frame, const std::uint8_t* pixels) const;

    std::int32_t mirror;
    Transform transform;
    Point3 model[4];
    Point3 posed[4];
    Point3 angles;
    Point3 translation;
    std::int32_t yMax;
    std::int32_t yMin;
    std::int32_t xMin;
    std::int32_t xMax;
    COLORREF flatColour;
    BITMAPINFOHEADER textureHeader;
    const std::uint8_t* frontPixels;
    const std::uint8_t* backPixels;
};
