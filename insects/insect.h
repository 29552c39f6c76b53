#pragma once
// One winged insect: body and two wing Quads, its flight path and its flying or resting state.
// The Quads are kept posed as last placed (whatever sets their vertices or placement poses them),
// so their centres can be read at any time without posing again.
#include <cstdint>
#include <vector>

#include "insects/flight_path.h"
#include "render/dib.h"
#include "render/geometry.h"
#include "render/quad.h"

class Insect {
public:
    // Draws the wing state, then the waypoints and the whole path.
    explicit Insect(const std::vector<Point3>& attractors);
    virtual ~Insect();
    Insect(const Insect&) = delete;
    Insect& operator=(const Insect&) = delete;

    // Both must be called before the first stepAndDraw; the pixels must outlive the insect.
    void setWingTexture(const BITMAPINFOHEADER* header, const std::uint8_t* frontPixels,
                        const std::uint8_t* backPixels);
    void setBodyTexture(const BITMAPINFOHEADER* header, const std::uint8_t* pixels);

    // Poses the three Quads again, for whoever changed one of them directly.
    void pose();
    // Depth key: z of the body's centre, larger is farther.
    std::int32_t depth() const;
    // One frame of flight or rest, then the three Quads drawn farther wing first. 0 once the
    // flight is over; the insect is still drawn in that frame.
    std::int32_t stepAndDraw(std::uint8_t* frame, const QuadFills& fills);

    void placeQuads(const Point3& position, const Point3& orientation, std::int32_t wingTilt);
    std::int32_t flyStep();
    std::int32_t restStep();
    void beatWings();
    void restWings();
    std::int32_t targetHeading() const;
    void buildPath(const std::vector<Point3>& waypoints);

    FlightPath path;
    std::int32_t segmentIndex = 0;
    std::int32_t sampleIndex = 0;
    std::int32_t flying = 1;
    std::int32_t restFrames = 0;
    Point3 restPosition;
    Quad body;
    Quad wing1;
    Quad wing2;
    std::int32_t wingAngle = 0;
    std::int32_t wingSpeed = 0;
    std::int32_t wingOpening = 0;
    Point3 attitude;  // y: heading, z: bank
    Point3 restSpin;  // y: heading change per resting frame, z: bank change
};
