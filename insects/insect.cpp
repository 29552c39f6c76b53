#include "insects/insect.h"

#include <algorithm>

#include "insects/random.h"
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
std::int32_t randomNudge() {
    return (nextRandom() % 2) * 2 - 1;
}

}  // namespace

Insect::Insect(const std::vector<Point3>& attractors) {
    wingAngle = nextRandom() % 180 - 90;
    wingSpeed = nextRandom() % 60 + 30;
    wingOpening = nextRandom() % 2 == 0 ? 1 : 0;
    buildPath(chooseWaypoints(attractors));
    body.setVertices(bodyVertices);
    body.pose();
}

Insect::~Insect() {
    path.clear();
}

void Insect::buildPath(const std::vector<Point3>& waypoints) {
    for (std::size_t i = 0; i + 1 < waypoints.size(); ++i)
        buildSegment(waypoints[i], waypoints[i + 1], path.append());
}

void Insect::setWingTexture(const BITMAPINFOHEADER* header, const std::uint8_t* frontPixels,
                            const std::uint8_t* backPixels) {
    const std::int32_t w = header->biWidth;
    const std::int32_t h = header->biHeight;
    // An odd width puts the extra unit on the +x side.
    const std::int32_t a = -(w / 2);
    const std::int32_t b = w + a;
    const Point3 wing1Vertices[4] = {Point3(a, 0, 0), Point3(b, 0, 0), Point3(b, 0, h), Point3(a, 0, h)};
    const Point3 wing2Vertices[4] = {Point3(a, 0, 0), Point3(b, 0, 0), Point3(b, 0, -h), Point3(a, 0, -h)};
    wing1.setTexture(header, frontPixels, backPixels, 0);
    wing1.setVertices(wing1Vertices);
    wing2.setTexture(header, frontPixels, backPixels, 1);
    wing2.setVertices(wing2Vertices);
    wing1.pose();
    wing2.pose();
}

void Insect::setBodyTexture(const BITMAPINFOHEADER* header, const std::uint8_t* pixels) {
    body.setTexture(header, pixels, pixels, 0);
}

void Insect::pose() {
    wing1.pose();
    wing2.pose();
    body.pose();
}

std::int32_t Insect::depth() const {
    return body.depth();
}

std::int32_t Insect::stepAndDraw(std::uint8_t* frame, const QuadFills& fills) {
    if (path.empty()) return 0;
    const std::int32_t result = flying ? flyStep() : restStep();
    // No depth buffer: the farther wing first, the nearer one last, over the body.
    if (wing1.depth() > wing2.depth()) {
        wing1.draw(frame, fills);
        body.draw(frame, fills);
        wing2.draw(frame, fills);
    } else {
        wing2.draw(frame, fills);
        body.draw(frame, fills);
        wing1.draw(frame, fills);
    }
    return result;
}

void Insect::placeQuads(const Point3& position, const Point3& orientation, std::int32_t wingTilt) {
    body.setRotation(0, orientation.y, orientation.z);
    body.setTranslation(position.x, position.y, position.z);
    wing1.setRotation(wingTilt, orientation.y, orientation.z);
    wing1.setTranslation(position.x, position.y, position.z);
    wing2.setRotation(-wingTilt, orientation.y, orientation.z);
    wing2.setTranslation(position.x, position.y, position.z);
    pose();
}

std::int32_t Insect::flyStep() {
    beatWings();

    const PathSegment& segment = path[segmentIndex];
    Point3 position = segment[sampleIndex];
    // Raised wings lower the body, lowered wings lift it.
    position.y -= wingAngle / 8;

    const std::int32_t target = targetHeading();
    std::int32_t& heading = attitude.y;
    const std::int32_t d = target - heading;
    if (d < turnStep || 360 - d < turnStep) {
        heading = target;
    } else if (d >= 180) {
        heading -= turnStep;
    } else {
        heading += turnStep;
    }

    std::int32_t& bank = attitude.z;
    if (bank > bankStep) {
        bank -= bankStep;
    } else if (bank < -bankStep) {
        bank += bankStep;
    } else {
        bank = 0;
    }

    placeQuads(position, attitude, wingAngle);

    if (sampleIndex < segment.size() - 1) {
        sampleIndex += 1;
        return 1;
    }
    // The rest length is drawn at the end of the last segment too, where no rest follows.
    sampleIndex = 0;
    flying = 0;
    restFrames = nextRandom() % 128 + 20;
    restPosition = position;
    restSpin = Point3(0, 0, 0);
    if (segmentIndex < path.size() - 1) {
        segmentIndex += 1;
        return 1;
    }
    segmentIndex = 0;
    return 0;
}

std::int32_t Insect::restStep() {
    const std::int32_t n = restFrames;
    restFrames -= 1;
    // The last frame of a rest only switches back to flying; the Quads keep their pose.
    if (n == 0) {
        flying = 1;
        return 1;
    }

    restWings();
    restSpin.y += randomNudge();
    restSpin.z += randomNudge();
    restSpin.y = std::clamp(restSpin.y, -restSpinLimit, restSpinLimit);
    restSpin.z = std::clamp(restSpin.z, -restSpinLimit, restSpinLimit);
    attitude.y += restSpin.y;
    attitude.z = std::clamp(attitude.z + restSpin.z, -restBankLimit, restBankLimit);

    placeQuads(restPosition, attitude, wingAngle);
    return 1;
}

void Insect::beatWings() {
    wingAngle += wingSpeed;
    if (wingAngle > wingLimit) {
        wingAngle = wingLimit;
        wingSpeed = -wingSpeed;
    } else if (wingAngle < -wingLimit) {
        wingAngle = -wingLimit;
        wingSpeed = -wingSpeed;
    }
}

void Insect::restWings() {
    if (wingOpening) {
        wingAngle = std::min(wingAngle + restWingStep, wingLimit);
    } else {
        wingAngle = std::max(wingAngle - restWingStep, 0);
    }
    if (nextRandom() % 10 == 0) wingOpening = 1 - wingOpening;
}

std::int32_t Insect::targetHeading() const {
    const PathSegment& s = path[segmentIndex];
    const std::int32_t i = std::min(sampleIndex, s.size() - 2);
    const std::int32_t dx = s[i + 1].x - s[i].x;
    const std::int32_t dz = s[i + 1].z - s[i].z;
    return static_cast<std::int32_t>(arcTangent2(static_cast<double>(dx), static_cast<double>(dz)) * 180 /
                                     literalPi);
}
