#include "insects/insect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "insects/random.h"
#include "insects/scripted_draws.h"
#include "render/fill_variants.h"
#include "render/image.h"
#include "render/trigonometry.h"

namespace {

constexpr int seq = fromSequence;
constexpr COLORREF red = 0x0000FF;
constexpr COLORREF green = 0x00FF00;
constexpr COLORREF blue = 0xFF0000;

// 40 ground points spread over the meadow like the Scene's.
std::vector<Point3> meadow() {
    std::vector<Point3> points;
    for (int i = 0; i < 40; ++i) points.push_back(Point3((i * 97) % 640, 0, 50 + (i * 389) % 1500));
    return points;
}

// A plain opaque grey picture: no key texels, so every covered pixel is drawn.
struct GreyTexture {
    GreyTexture(int width, int height)
        : header(makeImageHeader(width, height)),
          pixels(static_cast<std::size_t>(rowStride(width) * height), 128) {}
    BITMAPINFOHEADER header;
    std::vector<std::uint8_t> pixels;
};

std::vector<Point3> line(Point3 start, int dx, int dz, int count) {
    std::vector<Point3> samples;
    for (int i = 0; i < count; ++i) samples.push_back(Point3(start.x + i * dx, start.y, start.z + i * dz));
    return samples;
}

void replacePath(Insect& insect, const std::vector<std::vector<Point3>>& segments) {
    insect.path.clear();
    for (const auto& samples : segments) insect.path.append().samples = samples;
}

class InsectTest : public testing::Test {
protected:
    InsectTest() : wingPicture(20, 30), bodyPicture(16, 8), frame(frameBytes, 0) {}

    void dress(Insect& insect) {
        insect.setWingTexture(&wingPicture.header, wingPicture.pixels.data(), wingPicture.pixels.data());
        insect.setBodyTexture(&bodyPicture.header, bodyPicture.pixels.data());
    }

    // Untextured quads in three clear colours, so a pixel tells which quad was drawn last.
    void dressFlat(Insect& insect) {
        insect.setWingTexture(&wingPicture.header, nullptr, nullptr);
        insect.setBodyTexture(&bodyPicture.header, nullptr);
        insect.wing1.flatColour = red;
        insect.wing2.flatColour = green;
        insect.body.flatColour = blue;
    }

    // An insect that flies the given straight path without beating or bobbing.
    void flyStraight(Insect& insect, const std::vector<std::vector<Point3>>& segments) {
        replacePath(insect, segments);
        insect.segmentIndex = 0;
        insect.sampleIndex = 0;
        insect.flying = 1;
        insect.wingAngle = 0;
        insect.wingSpeed = 0;
    }

    bool frameTouched() const {
        for (std::uint8_t byte : frame)
            if (byte != 0) return true;
        return false;
    }

    GreyTexture wingPicture;
    GreyTexture bodyPicture;
    std::vector<std::uint8_t> frame;
};

TEST_F(InsectTest, ConstructionDrawsTheWingStateFirst) {
    struct Case {
        int draws[3];
        std::int32_t angle, speed, opening;
    };
    const Case cases[] = {
        {{0, 0, 0}, -90, 30, 1},
        {{179, 59, 1}, 89, 89, 0},
        {{180, 60, 32767}, -90, 30, 0},
        {{32767, 32767, 32766}, -83, 37, 1},
    };
    const std::vector<Point3> attractors = meadow();
    for (const Case& c : cases) {
        seedRandom(5);
        ScriptedDraws script({c.draws[0], c.draws[1], c.draws[2]});
        Insect insect(attractors);
        EXPECT_EQ(insect.wingAngle, c.angle);
        EXPECT_EQ(insect.wingSpeed, c.speed);
        EXPECT_EQ(insect.wingOpening, c.opening);
        EXPECT_EQ(insect.flying, 1);
        EXPECT_EQ(insect.segmentIndex, 0);
        EXPECT_EQ(insect.sampleIndex, 0);
        EXPECT_EQ(insect.attitude, Point3(0, 0, 0));
        EXPECT_EQ(insect.restSpin, Point3(0, 0, 0));
        EXPECT_GE(insect.path.size(), 1);
    }
}

TEST_F(InsectTest, PathDrawsFollowTheWingDraws) {
    // Entry (960, 9, 9), n = 0, exit (3, 720, 2): one segment starting at the entry.
    ScriptedDraws script({0, 0, 0, 2, 9, 9, 8, 1, 2, 3});
    Insect insect(meadow());
    ASSERT_EQ(insect.path.size(), 1);
    EXPECT_EQ(insect.path[0][0], Point3(960, 9, 9));
    const Point3& last = insect.path[0][insect.path[0].size() - 1];
    EXPECT_NEAR(last.x, 3, 1);
    EXPECT_NEAR(last.y, 720, 1);
    EXPECT_NEAR(last.z, 2, 1);
}

TEST_F(InsectTest, WingGeometryFollowsThePicture) {
    struct Case {
        int width;
        std::int32_t a, b;
    };
    const Case cases[] = {{89, -44, 45}, {88, -44, 44}, {2, -1, 1}, {1, 0, 1}};
    const std::vector<Point3> attractors = meadow();
    for (const Case& c : cases) {
        seedRandom(1);
        Insect insect(attractors);
        GreyTexture picture(c.width, 30);
        insect.setWingTexture(&picture.header, picture.pixels.data(), picture.pixels.data());
        const Point3 expected1[4] = {Point3(c.a, 0, 0), Point3(c.b, 0, 0), Point3(c.b, 0, 30),
                                     Point3(c.a, 0, 30)};
        const Point3 expected2[4] = {Point3(c.a, 0, 0), Point3(c.b, 0, 0), Point3(c.b, 0, -30),
                                     Point3(c.a, 0, -30)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(insect.wing1.model[i], expected1[i]) << "width " << c.width << " vertex " << i;
            EXPECT_EQ(insect.wing2.model[i], expected2[i]) << "width " << c.width << " vertex " << i;
        }
        EXPECT_EQ(insect.wing1.mirror, 0);
        EXPECT_EQ(insect.wing2.mirror, 1);
        EXPECT_EQ(insect.wing2.textureHeader.biWidth, c.width);
    }
}

TEST_F(InsectTest, EveryBodyPictureCoversTheSameRectangle) {
    const Point3 rectangle[4] = {Point3(-20, 5, 0), Point3(20, 5, 0), Point3(20, -5, 0), Point3(-20, -5, 0)};
    for (const GreyTexture& picture : {GreyTexture(2, 2), GreyTexture(64, 17)}) {
        seedRandom(1);
        Insect insect(meadow());
        insect.setBodyTexture(&picture.header, picture.pixels.data());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(insect.body.model[i], rectangle[i]);
        EXPECT_EQ(insect.body.mirror, 0);
        EXPECT_EQ(insect.body.frontPixels, picture.pixels.data());
        EXPECT_EQ(insect.body.backPixels, picture.pixels.data());
    }
}

TEST_F(InsectTest, WingBeatStopsAtEightyAndTurnsBack) {
    struct Case {
        std::int32_t angle, speed, nextAngle, nextSpeed;
    };
    const Case cases[] = {
        {-90, 30, -60, 30}, {-90, 89, -1, 89},   {60, 30, 80, -30},    {50, 30, 80, 30},
        {80, -89, -9, -89}, {-10, -89, -80, 89}, {-50, -30, -80, -30}, {89, 30, 80, -30},
    };
    seedRandom(1);
    Insect insect(meadow());
    for (const Case& c : cases) {
        insect.wingAngle = c.angle;
        insect.wingSpeed = c.speed;
        insect.beatWings();
        EXPECT_EQ(insect.wingAngle, c.nextAngle) << c.angle << " + " << c.speed;
        EXPECT_EQ(insect.wingSpeed, c.nextSpeed) << c.angle << " + " << c.speed;
    }
}

TEST_F(InsectTest, WingsBobTheBody) {
    struct Case {
        std::int32_t wingAngle, yOffset;
    };
    const Case cases[] = {{80, -10}, {-80, 10}, {-60, 7}, {15, -1}, {7, 0}, {-7, 0}};
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    for (const Case& c : cases) {
        flyStraight(insect, {line(Point3(100, 50, 300), 1, 0, 60)});
        insect.sampleIndex = 10;
        insect.attitude = Point3(0, 90, 0);
        insect.wingAngle = c.wingAngle;
        insect.flyStep();
        EXPECT_EQ(insect.body.translation, Point3(110, 50 + c.yOffset, 300)) << "wing angle " << c.wingAngle;
        EXPECT_EQ(insect.wing1.translation, insect.body.translation);
        EXPECT_EQ(insect.wing1.angles, Point3(c.wingAngle, 90, 0));
        EXPECT_EQ(insect.wing2.angles, Point3(-c.wingAngle, 90, 0));
    }
}

TEST_F(InsectTest, TargetHeadingIsTheHorizontalDirectionOfTheNextStep) {
    struct Case {
        int dx, dz;
        std::int32_t target;
    };
    const Case cases[] = {
        {0, 0, 0},      {0, 5, 0},        {7, 0, 90},       {-7, 0, -90},  {0, -5, 180},    {1, 1, 45},
        {-1, -1, -135}, {-119, 100, -49}, {-120, 100, -50}, {47, 100, 25}, {17, -100, 170}, {18, -100, 169},
    };
    seedRandom(1);
    Insect insect(meadow());
    for (const Case& c : cases) {
        // The step's vertical part does not count.
        std::vector<Point3> samples = {Point3(5, 5, 5), Point3(5 + c.dx, 40, 5 + c.dz), Point3(0, 0, 0)};
        replacePath(insect, {samples});
        insect.sampleIndex = 0;
        EXPECT_EQ(insect.targetHeading(), c.target) << c.dx << ", " << c.dz;
    }
}

TEST_F(InsectTest, TargetHeadingAtTheLastSampleUsesTheLastStep) {
    seedRandom(1);
    Insect insect(meadow());
    replacePath(insect, {{Point3(0, 0, 0), Point3(0, 0, 9), Point3(9, 0, 9)}});
    insect.sampleIndex = 2;
    EXPECT_EQ(insect.targetHeading(), 90);
}

TEST_F(InsectTest, TurnsTowardTheTarget) {
    struct Case {
        std::int32_t heading;
        int dx, dz;
        std::vector<std::int32_t> headings;
    };
    const Case cases[] = {
        {100, -120, 100, {-50}},
        {0, 47, 100, {10, 20, 25, 25}},
        {-170, 17, -100, {-180, -190, 170, 170}},
        {-89, 7, 0, {-79}},
        {-90, 7, 0, {-100}},
        {16, 47, 100, {25}},
        {700, 7, 0, {90}},
        {-700, 7, 0, {90}},
        {-270, 0, 5, {-280, -290}},
    };
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    for (const Case& c : cases) {
        flyStraight(insect, {line(Point3(300, 100, 400), c.dx, c.dz, 60)});
        insect.attitude.y = c.heading;
        std::vector<std::int32_t> headings;
        for (std::size_t i = 0; i < c.headings.size(); ++i) {
            insect.flyStep();
            headings.push_back(insect.attitude.y);
        }
        EXPECT_EQ(headings, c.headings) << "from heading " << c.heading;
    }
}

TEST_F(InsectTest, FlyingLevelsTheBank) {
    struct Case {
        std::int32_t bank;
        std::vector<std::int32_t> banks;
    };
    const Case cases[] = {{20, {10, 0}}, {-20, {-10, 0}}, {-15, {-5, 0}}, {11, {1, 0}}, {10, {0}}, {-7, {0}}};
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    for (const Case& c : cases) {
        flyStraight(insect, {line(Point3(300, 100, 400), 0, 1, 60)});
        insect.attitude.z = c.bank;
        std::vector<std::int32_t> banks;
        for (std::size_t i = 0; i < c.banks.size(); ++i) {
            insect.flyStep();
            banks.push_back(insect.attitude.z);
        }
        EXPECT_EQ(banks, c.banks) << "from bank " << c.bank;
    }
}

TEST_F(InsectTest, FlyingDrawsOnlyAtTheEndOfASegment) {
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    flyStraight(insect, {line(Point3(300, 100, 400), 0, 1, 50), line(Point3(300, 100, 450), 1, 0, 50)});
    insect.wingAngle = -60;  // bob +7
    const std::uint64_t before = drawsMade();
    for (int i = 0; i < 49; ++i) ASSERT_EQ(insect.flyStep(), 1);
    EXPECT_EQ(drawsMade(), before);
    EXPECT_EQ(insect.sampleIndex, 49);

    ScriptedDraws script({32767});
    EXPECT_EQ(insect.flyStep(), 1);
    EXPECT_EQ(drawsMade(), before + 1);
    EXPECT_EQ(insect.flying, 0);
    EXPECT_EQ(insect.restFrames, 32767 % 128 + 20);
    EXPECT_EQ(insect.restPosition, Point3(300, 107, 449));
    EXPECT_EQ(insect.restSpin, Point3(0, 0, 0));
    EXPECT_EQ(insect.segmentIndex, 1);
    EXPECT_EQ(insect.sampleIndex, 0);
}

TEST_F(InsectTest, TheLastSampleOfTheLastSegmentEndsTheFlight) {
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    flyStraight(insect, {line(Point3(0, 0, 100), 1, 0, 50), line(Point3(50, 0, 100), 1, 0, 50)});
    insect.segmentIndex = 1;
    insect.sampleIndex = 49;
    const std::uint64_t before = drawsMade();
    EXPECT_EQ(insect.flyStep(), 0);
    EXPECT_EQ(drawsMade(), before + 1) << "the rest length is drawn also where no rest follows";
    EXPECT_EQ(insect.segmentIndex, 0);
    EXPECT_EQ(insect.sampleIndex, 0);
    EXPECT_EQ(insect.flying, 0);
}

TEST_F(InsectTest, ARestMovesTheWingsSlowly) {
    struct Case {
        std::int32_t wingAngle, opening;
        std::vector<std::int32_t> angles;
    };
    const Case cases[] = {
        {-60, 0, {0, 0, 0}},
        {-60, 1, {-40, -20, 0, 20, 40, 60, 80, 80}},
        {75, 1, {80, 80}},
        {30, 0, {10, 0, 0}},
    };
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    for (const Case& c : cases) {
        insect.flying = 0;
        insect.restFrames = 100;
        insect.wingAngle = c.wingAngle;
        insect.wingOpening = c.opening;
        std::vector<std::int32_t> angles;
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            ScriptedDraws script({1, seq, seq});  // no reversal
            EXPECT_EQ(insect.restStep(), 1);
            angles.push_back(insect.wingAngle);
        }
        EXPECT_EQ(angles, c.angles) << "from " << c.wingAngle << (c.opening ? " opening" : " closing");
    }
}

TEST_F(InsectTest, ARestReversesTheWingsOnOneDrawInTen) {
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    insect.flying = 0;
    insect.restFrames = 100;
    insect.wingAngle = 40;
    insect.wingOpening = 1;
    ScriptedDraws script({10, 0, 0, 9, 0, 0, 20, 0, 0});
    insect.restStep();
    EXPECT_EQ(insect.wingAngle, 60);
    EXPECT_EQ(insect.wingOpening, 0);
    insect.restStep();
    EXPECT_EQ(insect.wingAngle, 40);
    EXPECT_EQ(insect.wingOpening, 0);
    insect.restStep();
    EXPECT_EQ(insect.wingAngle, 20);
    EXPECT_EQ(insect.wingOpening, 1);
}

TEST_F(InsectTest, ARestSpinsHeadingAndBankWithinLimits) {
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    insect.flying = 0;
    insect.restFrames = 100;
    insect.restPosition = Point3(200, 30, 600);
    insect.attitude = Point3(0, 45, 0);
    // Heading spin always +1, bank spin always -1, never a reversal.
    std::vector<std::int32_t> spins, headings, banks;
    for (int i = 0; i < 13; ++i) {
        ScriptedDraws script({1, 1, 0});
        insect.restStep();
        spins.push_back(insect.restSpin.y);
        headings.push_back(insect.attitude.y);
        banks.push_back(insect.attitude.z);
        EXPECT_EQ(insect.restSpin.z, -insect.restSpin.y);
        EXPECT_EQ(insect.body.translation, insect.restPosition);
    }
    EXPECT_EQ(spins, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
    EXPECT_EQ(headings, (std::vector<std::int32_t>{46, 48, 51, 55, 60, 66, 73, 81, 90, 100, 110, 120, 130}));
    EXPECT_EQ(banks,
              (std::vector<std::int32_t>{-1, -3, -6, -10, -15, -20, -20, -20, -20, -20, -20, -20, -20}));
}

TEST_F(InsectTest, TheLastFrameOfARestOnlySwitchesBackToFlying) {
    seedRandom(1);
    Insect insect(meadow());
    dress(insect);
    flyStraight(insect, {line(Point3(0, 0, 100), 1, 0, 50), line(Point3(50, 0, 100), 0, 1, 50)});
    insect.sampleIndex = 49;
    ScriptedDraws script({0});  // a rest of 20 resting frames
    insect.flyStep();
    ASSERT_EQ(insect.restFrames, 20);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(insect.restStep(), 1);
    ASSERT_EQ(insect.flying, 0);

    const Point3 posed = insect.wing1.posed[2];
    const Point3 angles = insect.wing1.angles;
    const std::uint64_t before = drawsMade();
    EXPECT_EQ(insect.stepAndDraw(frame.data(), widestFills()), 1);
    EXPECT_EQ(insect.flying, 1);
    EXPECT_EQ(drawsMade(), before);
    EXPECT_EQ(insect.wing1.posed[2], posed);
    EXPECT_EQ(insect.wing1.angles, angles);

    insect.wingAngle = 0;
    insect.stepAndDraw(frame.data(), widestFills());
    EXPECT_EQ(insect.body.translation, Point3(50, 0, 100)) << "the next segment starts at its first sample";
}

TEST_F(InsectTest, EqualWingDepthsDrawWing2ThenBodyThenWing1) {
    struct Case {
        std::int32_t heading, wingAngle;
        COLORREF onTop;
    };
    // At 90 both wings stand upright in the same place (at depth 0, where truncation cannot tell
    // them apart); at 80 the nearer wing is drawn last.
    const Case cases[] = {{0, 90, red}, {0, 80, green}, {180, 80, red}};
    for (const Case& c : cases) {
        seedRandom(1);
        Insect insect(meadow());
        dressFlat(insect);
        replacePath(insect, {line(Point3(320, 240, 0), 0, 1, 60)});
        // The last frame of a rest keeps the pose it is given.
        insect.flying = 0;
        insect.restFrames = 0;
        insect.placeQuads(Point3(320, 240, 0), Point3(0, c.heading, 0), c.wingAngle);
        if (c.wingAngle == 90) {
            ASSERT_EQ(insect.wing1.depth(), insect.wing2.depth());
        }
        std::fill(frame.begin(), frame.end(), 0);
        ASSERT_EQ(insect.stepAndDraw(frame.data(), widestFills()), 1);

        int x = 0, y = 0;
        for (const Point3& p : insect.wing2.posed) {
            x += p.x;
            y += p.y;
        }
        const std::uint8_t* pixel = frame.data() + framePixelOffset(x / 4, y / 4);
        const bool redOnTop = pixel[2] > 200 && pixel[1] < 50;
        const bool greenOnTop = pixel[1] > 200 && pixel[2] < 50;
        EXPECT_TRUE(c.onTop == red ? redOnTop : greenOnTop)
            << "heading " << c.heading << " wings " << c.wingAngle << ": pixel " << int(pixel[2]) << ", "
            << int(pixel[1]) << ", " << int(pixel[0]);
    }
}

TEST_F(InsectTest, TheFrameThatEndsTheFlightStillShowsTheInsect) {
    seedRandom(1);
    Insect insect(meadow());
    dressFlat(insect);
    flyStraight(insect, {line(Point3(300, 240, 100), 2, 0, 50)});
    insect.sampleIndex = 48;
    EXPECT_EQ(insect.stepAndDraw(frame.data(), widestFills()), 1);
    std::fill(frame.begin(), frame.end(), 0);
    EXPECT_EQ(insect.stepAndDraw(frame.data(), widestFills()), 0);
    EXPECT_EQ(insect.body.translation, Point3(398, 240, 100));
    EXPECT_TRUE(frameTouched());
}

TEST_F(InsectTest, AnEmptyPathEndsAtOnceAndDrawsNothing) {
    seedRandom(1);
    Insect insect(meadow());
    dressFlat(insect);
    insect.path.clear();
    const std::uint64_t before = drawsMade();
    EXPECT_EQ(insect.stepAndDraw(frame.data(), widestFills()), 0);
    EXPECT_FALSE(frameTouched());
    EXPECT_EQ(drawsMade(), before);
}

struct Flight {
    int frames = 0;
    int rests = 0;
    int restFrames = 0;  // the sum of R + 1 over the rests
    int lastResult = 1;
};

// Flies a dressed insect to the end, stepping and drawing it as the Scene does.
Flight flyToTheEnd(Insect& insect, std::uint8_t* frame) {
    Flight flight;
    while (flight.lastResult != 0 && flight.frames < 100000) {
        const std::int32_t wasFlying = insect.flying;
        flight.lastResult = insect.stepAndDraw(frame, widestFills());
        ++flight.frames;
        if (wasFlying && !insect.flying && flight.lastResult != 0) {
            ++flight.rests;
            flight.restFrames += insect.restFrames + 1;
        }
    }
    return flight;
}

TEST_F(InsectTest, AWholeFlightLastsItsSamplesPlusEveryRest) {
    const std::vector<Point3> attractors = meadow();
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        seedRandom(seed * 7919);
        Insect insect(attractors);
        dress(insect);
        const std::int32_t samples = insect.path.totalSamples();
        const std::int32_t segments = insect.path.size();
        const Flight flight = flyToTheEnd(insect, frame.data());
        EXPECT_EQ(flight.lastResult, 0) << "seed " << seed;
        EXPECT_EQ(flight.rests, segments - 1) << "seed " << seed;
        EXPECT_EQ(flight.frames, samples + flight.restFrames) << "seed " << seed;
    }
}

// The Scene orders insects by their quads as they stand, without posing them again: from the
// dressing on, through flights, rests and the frames between, the quads are posed as placed.
TEST_F(InsectTest, TheQuadsAreAlwaysPosedAsPlaced) {
    seedRandom(7);
    Insect insect(meadow());
    dress(insect);
    std::int32_t result = 1;
    for (int step = 0; result != 0 && step < 100000; ++step) {
        for (const Quad* quad : {&insect.body, &insect.wing1, &insect.wing2}) {
            Quad posedAgain = *quad;
            posedAgain.pose();
            ASSERT_TRUE(std::equal(quad->posed, quad->posed + 4, posedAgain.posed)) << "step " << step;
        }
        result = insect.stepAndDraw(frame.data(), widestFills());
    }
    EXPECT_EQ(result, 0);
}

TEST_F(InsectTest, WithoutAttractorsAnInsectNeverRests) {
    struct Case {
        const char* name;
        std::vector<Point3> attractors;
        std::vector<int> draws;
    };
    const Case cases[] = {
        {"n = 0", meadow(), {seq, seq, seq, seq, seq, seq, 8}},
        {"empty attractor array", {}, {seq, seq, seq, seq, seq, seq, 7}},
    };
    for (const Case& c : cases) {
        seedRandom(3);
        ScriptedDraws script({});
        for (int d : c.draws) script.append({d});
        Insect insect(c.attractors);
        dress(insect);
        ASSERT_EQ(insect.path.size(), 1) << c.name;
        const std::int32_t samples = insect.path.totalSamples();
        const Flight flight = flyToTheEnd(insect, frame.data());
        EXPECT_EQ(flight.rests, 0) << c.name;
        EXPECT_EQ(flight.frames, samples) << c.name;
    }
}

TEST_F(InsectTest, SevenAttractorsGiveEightSegmentsEachStartingOnItsWaypoint) {
    const std::vector<Point3> attractors = meadow();
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        seedRandom(seed);
        ScriptedDraws script({seq, seq, seq, seq, seq, seq, 7});
        Insect insect(attractors);
        ASSERT_EQ(insect.path.size(), 8);
        const Point3& entry = insect.path[0][0];
        EXPECT_TRUE(entry.x == -320 || entry.x == 960 || entry.y == 720) << "seed " << seed;
        for (std::int32_t s = 1; s < insect.path.size(); ++s) {
            const Point3& start = insect.path[s][0];
            EXPECT_EQ(start.y, 0) << "seed " << seed << " segment " << s;
            bool isAttractor = false;
            for (const Point3& a : attractors) isAttractor = isAttractor || a == start;
            EXPECT_TRUE(isAttractor) << "seed " << seed << " segment " << s;
            const PathSegment& before = insect.path[s - 1];
            const Point3& end = before[before.size() - 1];
            EXPECT_LE(std::abs(end.x - start.x) + std::abs(end.y - start.y) + std::abs(end.z - start.z), 3);
        }
    }
}

std::uint64_t mix(std::uint64_t h, std::int32_t v) {
    return h * 1000003u + static_cast<std::uint32_t>(v);
}

std::uint64_t pathChecksum(const FlightPath& path, std::uint64_t h = 0) {
    for (std::int32_t s = 0; s < path.size(); ++s) {
        h = mix(h, path[s].size());
        for (const Point3& p : path[s].samples) h = mix(mix(mix(h, p.x), p.y), p.z);
    }
    return h;
}

// Golden values from insects/tests/reference_flight.py, an independent model of the flight.
TEST_F(InsectTest, FlightsMatchTheReferenceModel) {
    struct Case {
        std::uint32_t seed;
        std::uint64_t pathSum, flightSum;
        int frames;
    };
    const Case cases[] = {
        {1u, 0xB43893F3EEA53DDBu, 0x1A3A0363DB1E1DCAu, 1167},
        {2u, 0xF2C68B7374DC3B98u, 0x3F3BA0F58A95AF90u, 1205},
        {1234u, 0x44801126E35D4D87u, 0xE5C5F4DDE2FC2CE4u, 441},
        {99991u, 0x32FAFD29E366C8D5u, 0x638E367B9C5A3743u, 1015},
        {4294967295u, 0x3E5700321A77B758u, 0x0A72AC323540DBCDu, 992},
    };
    const std::vector<Point3> attractors = meadow();
    for (const Case& c : cases) {
        seedRandom(c.seed);
        Insect insect(attractors);
        dress(insect);
        EXPECT_EQ(pathChecksum(insect.path), c.pathSum) << "seed " << c.seed;

        std::uint64_t flightSum = 0;
        int frames = 0;
        std::int32_t result = 1;
        while (result != 0 && frames < 100000) {
            result = insect.stepAndDraw(frame.data(), widestFills());
            ++frames;
            const Point3& at = insect.body.translation;
            for (std::int32_t v :
                 {at.x, at.y, at.z, insect.attitude.y, insect.attitude.z, insect.wingAngle, result})
                flightSum = mix(flightSum, v);
        }
        flightSum = mix(flightSum, nextRandom());
        EXPECT_EQ(frames, c.frames) << "seed " << c.seed;
        EXPECT_EQ(flightSum, c.flightSum) << "seed " << c.seed;
    }
}

// About a million samples: a weight or a sum evaluated in another order than the written one
// changes a few of them by one unit.
TEST_F(InsectTest, PathsOfManySeedsMatchTheReferenceModel) {
    const std::vector<Point3> attractors = meadow();
    std::uint64_t sum = 0;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        seedRandom(seed);
        const Insect insect(attractors);
        sum = pathChecksum(insect.path, sum);
    }
    EXPECT_EQ(sum, 0x8C216975B0AAD9FEu);
}

// The heading is computed with the project's own atan2 so that every platform flies alike; it
// must also fly as the C library's atan2 did. Every flying frame reads the heading at one sample,
// so visiting every sample of every path visits every frame's heading.
TEST_F(InsectTest, HeadingsOfManySeedsMatchTheCLibrarysArcTangent) {
    const std::vector<Point3> attractors = meadow();
    long differing = 0;
    long headings = 0;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        seedRandom(seed);
        Insect insect(attractors);
        for (std::int32_t s = 0; s < insect.path.size(); ++s) {
            const PathSegment& segment = insect.path[s];
            for (std::int32_t i = 0; i < segment.size(); ++i) {
                insect.segmentIndex = s;
                insect.sampleIndex = i;
                const std::int32_t j = std::min(i, segment.size() - 2);
                const double dx = segment[j + 1].x - segment[j].x;
                const double dz = segment[j + 1].z - segment[j].z;
                const auto glibc = static_cast<std::int32_t>(std::atan2(dx, dz) * 180 / literalPi);
                ++headings;
                if (insect.targetHeading() != glibc) {
                    ++differing;
                    ADD_FAILURE() << "seed " << seed << ", segment " << s << ", sample " << i << ": dx " << dx
                                  << ", dz " << dz;
                }
            }
        }
    }
    EXPECT_EQ(0, differing) << "of " << headings;
}

}  // namespace
