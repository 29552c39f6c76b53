#pragma once
// One flat four-cornered piece of an insect, posed and rasterised as two triangles.
#include <cstdint>
#include <optional>

#include "render/geometry.h"

// What every fill works out once per draw from the posed vertices: the two triangles T1 = (V0, V1, V3)
// and T2 = (V2, V1, V3), their determinants (0 replaced by 16384) and the haze factor h. The
// triangle coordinates of a pixel are in 128ths of the edges (the reference fills divide them out
// pixel by pixel, reference_fill.h). Everything is carried in 64 bits, which gives the 32-bit
// results wherever those do not overflow; Quad::draw keeps the posed coordinates small enough that
// 64 bits never overflow.
struct QuadRaster {
    explicit QuadRaster(const Point3 posed[4]);

    std::int64_t x0, y0, x2, y2;
    std::int64_t x10, y10, x30, y30;  // edges of T1 from V0
    std::int64_t x12, y12, x32, y32;  // edges of T2 from V2
    std::int64_t a1, a2;
    std::int32_t h;
};

class Quad;
class PreparedTexture;

// One face of a textured quad as the fills read it: width x height 24-bit texels, blue first, in
// bottom-up rows of `stride` bytes (0 for a width too large to store), and, when its owner made
// one, the same pixels prepared for the fills (prepared_texture.h).
struct QuadTexture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int stride = 0;
    const std::uint8_t* pixels = nullptr;
    const PreparedTexture* prepared = nullptr;
};

// The fills Quad::draw calls; fill_variants.h chooses the set the processor runs best.
struct QuadFills {
    const char* name;
    void (*flat)(const Quad& quad, std::uint8_t* frame);
    void (*textured)(const Quad& quad, std::uint8_t* frame, const QuadTexture& face);
};

// Magnitude of posed screen coordinates beyond which a quad is not drawn at all; such a quad
// would cover the screen from tens of millions of pixels away.
constexpr std::int32_t drawableCoordinateLimit = 1 << 26;

// Where a quad's last draw may have written: screen pixels, inclusive, unclipped.
struct ScreenBox {
    std::int32_t xMin, xMax, yMin, yMax;
};

class Quad {
public:
    using Corners = Point3[4];

    Quad();
    virtual ~Quad() = default;

    void setVertices(const Point3 vertices[4]);
    // Both faces width x height texels; no front pixels make a flat quad.
    void setTexture(std::int32_t width, std::int32_t height, const std::uint8_t* front,
                    const std::uint8_t* back, int mirrorFlag);
    // The prepared forms of the front and back pixels; they must describe exactly those pixels.
    void setPreparedTexture(const PreparedTexture* front, const PreparedTexture* back);
    void setRotation(int x, int y, int z);
    void setTranslation(int x, int y, int z);
    void pose();
    Point3 centre() const;
    std::int32_t depth() const;  // centre().z, the key of the drawing order
    // Sets the bounding box, chooses the face and fills it with `fills`.
    void draw(std::uint8_t* frame, const QuadFills& fills);

    // The colour of a quad without texture, 0x00BBGGRR.
    std::uint32_t flatColour() const { return flatColour_; }
    void setFlatColour(std::uint32_t colour) { flatColour_ = colour; }

    const Corners& model() const { return model_; }
    const Corners& posed() const { return posed_; }  // screen x, y and depth z, after pose()
    const Point3& angles() const { return angles_; }
    const Point3& translation() const { return translation_; }
    std::int32_t mirror() const { return mirror_; }
    const QuadTexture& frontTexture() const { return frontTexture_; }
    const QuadTexture& backTexture() const { return backTexture_; }
    const ScreenBox& box() const { return box_; }  // as the last draw set it

private:
    // The rasteriser's tests place quads on the screen directly.
    friend class QuadProbe;

    std::int32_t mirror_ = 0;
    Transform transform_;
    Corners model_;
    std::optional<AxisRectangle> rectangle_;  // the model as one, when it is
    Corners posed_;
    Point3 angles_;
    Point3 translation_;
    ScreenBox box_{};
    std::uint32_t flatColour_ = 0;
    QuadTexture frontTexture_;
    QuadTexture backTexture_;
};
