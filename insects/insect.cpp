/*
 * Moves one winged insect along its path and draws it as three quads, a body and two wings. The
 * constructor lays out the whole flight up front; after that, each stepAndDraw call advances one
 * frame, through flyStep while a segment lasts or restStep where it ended. Both work on the shared
 * flight_ state, and new poses go through placeQuads before anything is drawn. A return of 0 tells
 * the caller that the path is finished or empty.
 */
#include "insects/insect.h"

#include <algorithm>

#include "render/trigonometry.h"

namespace {

constexpr std::int32_t wingLimit = 80;
constexpr std::int32_t restWingStep = 20;
constexpr std::int32_t turnStep = 10;
constexpr std::int32_t bankStep = 10;
constexpr std::int32_t restBankLimit = 20;
constexpr std::int32_t restSpinLimit = 10;

const Point3 bodyVertices[4] = {Point3(-20, 5, 0), Point3(20, 5, 0), Point3(20, -5, 0), Point3(-20, -5, 0)};

// One random step of +1 or -1.
std::int32_t randomNudge(RandomSource& random) {
    return (random.nextRandom() % 2) * 2 - 1;
}

}  // namespace

Insect::Insect(const std::vector<Point3>& attractors, RandomSource& random) {
    // Wing draws come first, then waypoints, then segments, and this order settles what a random
    // sequence produces. The angle starts at -90 to 89, so it can lie outside wingLimit until a
    // beat clamps it.
    flight_.wingAngle = random.nextRandom() % 180 - 90;
    flight_.wingSpeed = random.nextRandom() % 60 + 30;
    flight_.wingOpening = random.nextRandom() % 2 == 0 ? 1 : 0;
    buildPath(chooseWaypoints(attractors, random), random);
    body_.setVertices(bodyVertices);
    body_.pose();
}

Insect::~Insect() {
    flight_.path.clear();
}

void Insect::buildPath(const std::vector<Point3>& waypoints, RandomSource& random) {
    // Writing i + 1 on the left avoids size() - 1, which would wrap to a huge unsigned value for
    // an empty list.
    for (std::size_t i = 0; i + 1 < waypoints.size(); ++i) {
        buildSegment(waypoints[i], waypoints[i + 1], flight_.path.append(), random);
    }
}

void Insect::setWingTexture(ImageSize size, const std::uint8_t* frontPixels, const std::uint8_t* backPixels) {
    const std::int32_t w = size.width;
    const std::int32_t h = size.height;
    // An odd width puts the extra unit on the +x side.
    const std::int32_t a = -(w / 2);
    const std::int32_t b = w + a;
    // Both wings share the edge at z = 0 and spread to opposite sides, one unit per texture pixel.
    // For a width of 5, a is -2 and b is 3.
    const Point3 wing1Vertices[4] = {Point3(a, 0, 0), Point3(b, 0, 0), Point3(b, 0, h), Point3(a, 0, h)};
    const Point3 wing2Vertices[4] = {Point3(a, 0, 0), Point3(b, 0, 0), Point3(b, 0, -h), Point3(a, 0, -h)};
    wing1_.setTexture(w, h, frontPixels, backPixels, 0);
    wing1_.setVertices(wing1Vertices);
    wing2_.setTexture(w, h, frontPixels, backPixels, 1);
    wing2_.setVertices(wing2Vertices);
    wing1_.pose();
    wing2_.pose();
}

void Insect::setBodyTexture(ImageSize size, const std::uint8_t* pixels) {
    body_.setTexture(size.width, size.height, pixels, pixels, 0);
}

void Insect::setPreparedTextures(const PreparedTexture* wing, const PreparedTexture* body) {
    wing1_.setPreparedTexture(wing, wing);
    wing2_.setPreparedTexture(wing, wing);
    body_.setPreparedTexture(body, body);
}

void Insect::pose() {
    wing1_.pose();
    wing2_.pose();
    body_.pose();
}

std::int32_t Insect::depth() const {
    return body_.depth();
}

std::int32_t Insect::stepAndDraw(std::uint8_t* frame, RandomSource& random, const QuadFills& fills) {
    if (flight_.path.empty()) return 0;
    // The step must come first because it poses the quads whose depths are compared below. The
    // frame that ends the path is still drawn, although result is already 0.
    const std::int32_t result = flight_.flying ? flyStep(random) : restStep(random);
    // No depth buffer: the farther wing first, the nearer one last, over the body.
    if (wing1_.depth() > wing2_.depth()) {
        wing1_.draw(frame, fills);
        body_.draw(frame, fills);
        wing2_.draw(frame, fills);
    } else {
        wing2_.draw(frame, fills);
        body_.draw(frame, fills);
        wing1_.draw(frame, fills);
    }
    return result;
}

void Insect::placeQuads(const Point3& position, const Point3& orientation, std::int32_t wingTilt) {
    // The quads share position, heading and bank; the wings differ only in the sign of their tilt,
    // so they open symmetrically.
    body_.setRotation(0, orientation.y, orientation.z);
    body_.setTranslation(position.x, position.y, position.z);
    wing1_.setRotation(wingTilt, orientation.y, orientation.z);
    wing1_.setTranslation(position.x, position.y, position.z);
    wing2_.setRotation(-wingTilt, orientation.y, orientation.z);
    wing2_.setTranslation(position.x, position.y, position.z);
    pose();
}

std::int32_t Insect::flyStep(RandomSource& random) {
    beatWings();

    const PathSegment& segment = flight_.path[flight_.segmentIndex];
    // A copy, so the wing offset leaves the stored sample alone. beatWings keeps the angle within
    // 80 either way, which limits the offset to 10 units.
    Point3 position = segment[flight_.sampleIndex];
    // Raised wings lower the body, lowered wings lift it.
    position.y -= flight_.wingAngle / 8;

    const std::int32_t target = targetHeading();
    std::int32_t& heading = flight_.attitude.y;
    const std::int32_t d = target - heading;
    if (d < turnStep || 360 - d < turnStep) {
        heading = target;
    } else if (d >= 180) {
        heading -= turnStep;
    } else {
        heading += turnStep;
    }

    std::int32_t& bank = flight_.attitude.z;
    // Levels out whatever bank a rest left behind: 20 becomes 10, then 0. The last branch stops it
    // from swinging past level.
    if (bank > bankStep) {
        bank -= bankStep;
    } else if (bank < -bankStep) {
        bank += bankStep;
    } else {
        bank = 0;
    }

    placeQuads(position, flight_.attitude, flight_.wingAngle);

    // The index moves only after the sample is placed, so the last sample of a segment is shown
    // too.
    if (flight_.sampleIndex < segment.size() - 1) {
        flight_.sampleIndex += 1;
        return 1;
    }
    // The rest length is drawn at the end of the last segment too, where no rest follows.
    flight_.sampleIndex = 0;
    // The rest lasts 20 to 147 posed frames and keeps this position, wing offset included, so the
    // insect does not jump on landing.
    flight_.flying = 0;
    flight_.restFrames = random.nextRandom() % 128 + 20;
    flight_.restPosition = position;
    flight_.restSpin = Point3(0, 0, 0);
    // The index can move on before the rest, because resting reads restPosition and not the path.
    if (flight_.segmentIndex < flight_.path.size() - 1) {
        flight_.segmentIndex += 1;
        return 1;
    }
    // Rewound but now resting: further calls would rest here, then fly the same path again.
    flight_.segmentIndex = 0;
    return 0;
}

std::int32_t Insect::restStep(RandomSource& random) {
    const std::int32_t n = flight_.restFrames;
    // A count of 20 gives 20 posed frames, n = 20 down to 1, then one at n = 0 that makes no
    // random draws.
    flight_.restFrames -= 1;
    // The last frame of a rest only switches back to flying; the Quads keep their pose.
    if (n == 0) {
        flight_.flying = 1;
        return 1;
    }

    // Three draws per posed frame, in this order: wings, y, z. The spin is a rate that drifts by 1
    // a frame and is added to the attitude, so the turning speeds up and slows down gradually.
    restWings(random);
    flight_.restSpin.y += randomNudge(random);
    flight_.restSpin.z += randomNudge(random);
    flight_.restSpin.y = std::clamp(flight_.restSpin.y, -restSpinLimit, restSpinLimit);
    flight_.restSpin.z = std::clamp(flight_.restSpin.z, -restSpinLimit, restSpinLimit);
    flight_.attitude.y += flight_.restSpin.y;
    flight_.attitude.z = std::clamp(flight_.attitude.z + flight_.restSpin.z, -restBankLimit, restBankLimit);

    placeQuads(flight_.restPosition, flight_.attitude, flight_.wingAngle);
    return 1;
}

void Insect::beatWings() {
    flight_.wingAngle += flight_.wingSpeed;
    // Clamps at the limit and reverses: 70 with speed 45 gives 115, held at 80, and the next beat
    // at -45 gives 35.
    if (flight_.wingAngle > wingLimit) {
        flight_.wingAngle = wingLimit;
        flight_.wingSpeed = -flight_.wingSpeed;
    } else if (flight_.wingAngle < -wingLimit) {
        flight_.wingAngle = -wingLimit;
        flight_.wingSpeed = -flight_.wingSpeed;
    }
}

void Insect::restWings(RandomSource& random) {
    // Opening climbs to 80 and closing sinks to 0. A negative angle left over from flight goes
    // straight to 0 when closing, but climbs in steps of 20 when opening.
    if (flight_.wingOpening) {
        flight_.wingAngle = std::min(flight_.wingAngle + restWingStep, wingLimit);
    } else {
        flight_.wingAngle = std::max(flight_.wingAngle - restWingStep, 0);
    }
    // About one frame in ten switches direction, with effect from the next resting frame.
    if (random.nextRandom() % 10 == 0) flight_.wingOpening = 1 - flight_.wingOpening;
}

std::int32_t Insect::targetHeading() const {
    const PathSegment& s = flight_.path[flight_.segmentIndex];
    // The last sample has no successor, so it reuses the pair before it: with 50 samples, index 49
    // becomes 48. This needs at least two samples, which buildSegment provides.
    const std::int32_t i = std::min(flight_.sampleIndex, s.size() - 2);
    const std::int32_t dx = s[i + 1].x - s[i].x;
    const std::int32_t dz = s[i + 1].z - s[i].z;
    return arcTangent2Degrees(dx, dz);
}
