#pragma once
// One winged insect: body and two wing Quads, its flight path and its flying or resting state.
// The Quads are kept posed as last placed (whatever sets their vertices or placement poses them),
// so their centres can be read at any time without posing again.
#include <cstdint>
#include <vector>

#include "insects/flight_path.h"
#include "insects/random.h"
#include "render/geometry.h"
#include "render/image.h"
#include "render/quad.h"

// What an insect is doing, by the names its flight rules give the fields.
struct FlightState {
    FlightPath path;
    std::int32_t segmentIndex = 0;
    std::int32_t sampleIndex = 0;
    std::int32_t flying = 1;
    std::int32_t restFrames = 0;
    Point3 restPosition;
    std::int32_t wingAngle = 0;
    std::int32_t wingSpeed = 0;
    std::int32_t wingOpening = 0;
    Point3 attitude;  // y: heading, z: bank
    Point3 restSpin;  // y: heading change per resting frame, z: bank change
};

// Every operation that draws takes the run's generator as `random`.
class Insect {
public:
    // Draws the wing state, then the waypoints and the whole path.
    Insect(const std::vector<Point3>& attractors, RandomSource& random);
    ~Insect();
    Insect(const Insect&) = delete;
    Insect& operator=(const Insect&) = delete;

    // Both must be called before the first stepAndDraw; the pixels must outlive the insect.
    void setWingTexture(ImageSize size, const std::uint8_t* frontPixels, const std::uint8_t* backPixels);
    void setBodyTexture(ImageSize size, const std::uint8_t* pixels);
    // The textures prepared for the fills, after setWingTexture and setBodyTexture.
    void setPreparedTextures(const PreparedTexture* wing, const PreparedTexture* body);

    // Poses the three Quads again.
    void pose();
    // Depth key: z of the body's centre, larger is farther.
    std::int32_t depth() const;
    // One frame of flight or rest, then the three Quads drawn farther wing first. 0 once the
    // flight is over; the insect is still drawn in that frame.
    std::int32_t stepAndDraw(std::uint8_t* frame, RandomSource& random, const QuadFills& fills);

    void placeQuads(const Point3& position, const Point3& orientation, std::int32_t wingTilt);
    std::int32_t flyStep(RandomSource& random);
    std::int32_t restStep(RandomSource& random);
    void beatWings();
    void restWings(RandomSource& random);
    std::int32_t targetHeading() const;
    void buildPath(const std::vector<Point3>& waypoints, RandomSource& random);

    const FlightState& flight() const { return flight_; }
    const Quad& body() const { return body_; }
    const Quad& wing1() const { return wing1_; }
    const Quad& wing2() const { return wing2_; }

private:
    // The tests of the flight rules set up states that a flight reaches only after many frames.
    friend class InsectProbe;

    FlightState flight_;
    Quad body_;
    Quad wing1_;
    Quad wing2_;
};
