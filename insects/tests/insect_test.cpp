/*
 * Checks an insect from its construction to the frame that ends its flight. The fixture owns the
 * draws, the pictures and the frame buffer, and the helpers use InsectProbe to put an insect into
 * a chosen state or onto a hand-made path. The first tests call single steps such as beatWings,
 * flyStep and restStep and compare the state with worked values; others go through stepAndDraw to
 * check the drawing order and the switch between rest and flight. The last tests fly or build
 * paths from many seeds and compare frame counts, checksums and headings with independent results.
 */
#include "insects/insect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "insects/random.h"
#include "insects/tests/insect_probe.h"
#include "insects/tests/scripted_draws.h"
#include "render/fill_variants.h"
#include "render/image.h"
#include "render/trigonometry.h"

namespace {

FlightState& state(Insect& insect) {
    return InsectProbe::flight(insect);
}
Quad& body(Insect& insect) {
    return InsectProbe::body(insect);
}
Quad& wing1(Insect& insect) {
    return InsectProbe::wing1(insect);
}
Quad& wing2(Insect& insect) {
    return InsectProbe::wing2(insect);
}

constexpr int seq = fromSequence;
// Colour values hold red in the lowest byte, while a pixel in the frame starts with blue, so red
// is read back from pixel[2] and green from pixel[1].
constexpr std::uint32_t red = 0x0000FF;
constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t blue = 0xFF0000;

// 40 ground points spread over the meadow like the Scene's.
std::vector<Point3> meadow() {
    // The points depend on the index alone and take no draws, so they leave the random sequence
    // untouched. All lie on the ground at y 0, with x in 0..639 and z in 50..1549; index 7, for
    // example, gives 679 % 640 = 39 and 50 + 2723 % 1500 = 1273. No two of the 40 coincide, so a
    // waypoint can be matched to its attractor.
    std::vector<Point3> points;
    for (int i = 0; i < 40; ++i) points.push_back(Point3((i * 97) % 640, 0, 50 + (i * 389) % 1500));
    return points;
}

// A plain opaque grey picture: no key texels, so every covered pixel is drawn.
struct GreyTexture {
    // The buffer is sized by rowStride rather than by the width, so it holds full rows also where
    // the stride is larger than the width. Textures refer to these pixels by pointer, so the
    // picture has to stay alive while an insect draws with it.
    GreyTexture(int width, int height)
        : size{width, height}, pixels(static_cast<std::size_t>(rowStride(width) * height), 128) {}
    ImageSize size;
    std::vector<std::uint8_t> pixels;
};

// Equally spaced samples at constant height. The last one lies count - 1 steps from the start: 50
// samples from x 300 with dx 2 end at 398.
std::vector<Point3> line(Point3 start, int dx, int dz, int count) {
    std::vector<Point3> samples;
    for (int i = 0; i < count; ++i) samples.push_back(Point3(start.x + i * dx, start.y, start.z + i * dz));
    return samples;
}

// Only the path changes; segmentIndex and sampleIndex keep their values, so a caller must make
// sure that they still point into the new segments.
void replacePath(Insect& insect, const std::vector<std::vector<Point3>>& segments) {
    state(insect).path.clear();
    for (const auto& samples : segments) state(insect).path.append().samples = samples;
}

class InsectTest : public testing::Test {
protected:
    // The frame starts all zero, so a single nonzero byte shows that something was drawn. The
    // pictures are members and thus outlive the insects that the test bodies create.
    InsectTest() : wingPicture(20, 30), bodyPicture(16, 8), frame(frameBytes, 0) {}

    void dress(Insect& insect) {
        insect.setWingTexture(wingPicture.size, wingPicture.pixels.data(), wingPicture.pixels.data());
        insect.setBodyTexture(bodyPicture.size, bodyPicture.pixels.data());
    }

    // Untextured quads in three clear colours, so a pixel tells which quad was drawn last.
    void dressFlat(Insect& insect) {
        // The pictures' sizes are passed even without pixels, because the wing quads take their
        // geometry from them.
        insect.setWingTexture(wingPicture.size, nullptr, nullptr);
        insect.setBodyTexture(bodyPicture.size, nullptr);
        wing1(insect).setFlatColour(red);
        wing2(insect).setFlatColour(green);
        body(insect).setFlatColour(blue);
    }

    // An insect that flies the given straight path without beating or bobbing.
    void flyStraight(Insect& insect, const std::vector<std::vector<Point3>>& segments) {
        // With wing angle and wing speed 0 the wings stay level, and the body is placed exactly on
        // the path samples. Attitude, rest length and rest position are left alone, so a test that
        // depends on them sets them itself, after this call if it also wants another wing angle or
        // sample.
        replacePath(insect, segments);
        state(insect).segmentIndex = 0;
        state(insect).sampleIndex = 0;
        state(insect).flying = 1;
        state(insect).wingAngle = 0;
        state(insect).wingSpeed = 0;
    }

    bool frameTouched() const {
        for (std::uint8_t byte : frame) {
            if (byte != 0) return true;
        }
        return false;
    }

    // The draws of every insect a test makes: the sequence from seed 1 unless scripted or seeded.
    ScriptedDraws random;
    GreyTexture wingPicture;
    GreyTexture bodyPicture;
    std::vector<std::uint8_t> frame;
};

TEST_F(InsectTest, ConstructionDrawsTheWingStateFirst) {
    struct Case {
        int draws[3];
        std::int32_t angle, speed, opening;
    };
    // The angle is the first draw modulo 180 less 90, the speed the second modulo 60 plus 30, and
    // an even third draw means opening. In the last row 32767 leaves 7 in both divisions, which
    // gives -83 and 37. The range -90..89 lets an insect start outside the beat's limits of 80.
    const Case cases[] = {
        {{0, 0, 0}, -90, 30, 1},
        {{179, 59, 1}, 89, 89, 0},
        {{180, 60, 32767}, -90, 30, 0},
        {{32767, 32767, 32766}, -83, 37, 1},
    };
    const std::vector<Point3> attractors = meadow();
    for (const Case& c : cases) {
        random.seedRandom(5);
        random.append({c.draws[0], c.draws[1], c.draws[2]});
        Insect insect(attractors, random);
        EXPECT_EQ(state(insect).wingAngle, c.angle);
        EXPECT_EQ(state(insect).wingSpeed, c.speed);
        EXPECT_EQ(state(insect).wingOpening, c.opening);
        EXPECT_EQ(state(insect).flying, 1);
        EXPECT_EQ(state(insect).segmentIndex, 0);
        EXPECT_EQ(state(insect).sampleIndex, 0);
        EXPECT_EQ(state(insect).attitude, Point3(0, 0, 0));
        EXPECT_EQ(state(insect).restSpin, Point3(0, 0, 0));
        EXPECT_GE(state(insect).path.size(), 1);
    }
}

TEST_F(InsectTest, PathDrawsFollowTheWingDraws) {
    // Entry (960, 9, 9), n = 0, exit (3, 720, 2): one segment starting at the entry.
    random.append({0, 0, 0, 2, 9, 9, 8, 1, 2, 3});
    // The script covers three wing draws, the entry, the count 8 (which is 0 modulo 8) and the
    // exit. The draws that shape the segment itself then come from the sequence, which is why its
    // end is compared with a tolerance of one unit.
    Insect insect(meadow(), random);
    ASSERT_EQ(state(insect).path.size(), 1);
    EXPECT_EQ(state(insect).path[0][0], Point3(960, 9, 9));
    const Point3& last = state(insect).path[0][state(insect).path[0].size() - 1];
    EXPECT_NEAR(last.x, 3, 1);
    EXPECT_NEAR(last.y, 720, 1);
    EXPECT_NEAR(last.z, 2, 1);
}

TEST_F(InsectTest, WingGeometryFollowsThePicture) {
    struct Case {
        int width;
        std::int32_t a, b;
    };
    // The left edge is -(width / 2) in integer division and the right edge takes the rest of the
    // width, so an odd picture has its extra column on the right: 89 gives -44 and 45, and 1 gives
    // 0 and 1.
    const Case cases[] = {{89, -44, 45}, {88, -44, 44}, {2, -1, 1}, {1, 0, 1}};
    const std::vector<Point3> attractors = meadow();
    for (const Case& c : cases) {
        random.seedRandom(1);
        Insect insect(attractors, random);
        GreyTexture picture(c.width, 30);
        insect.setWingTexture(picture.size, picture.pixels.data(), picture.pixels.data());
        // The wings share the edge at z 0 and extend from it in opposite directions by the
        // picture's height. Wing 2 is marked as mirrored, so the same picture serves both.
        const Point3 expected1[4] = {Point3(c.a, 0, 0), Point3(c.b, 0, 0), Point3(c.b, 0, 30),
                                     Point3(c.a, 0, 30)};
        const Point3 expected2[4] = {Point3(c.a, 0, 0), Point3(c.b, 0, 0), Point3(c.b, 0, -30),
                                     Point3(c.a, 0, -30)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wing1(insect).model()[i], expected1[i]) << "width " << c.width << " vertex " << i;
            EXPECT_EQ(wing2(insect).model()[i], expected2[i]) << "width " << c.width << " vertex " << i;
        }
        EXPECT_EQ(wing1(insect).mirror(), 0);
        EXPECT_EQ(wing2(insect).mirror(), 1);
        EXPECT_EQ(wing2(insect).frontTexture().width, c.width);
    }
}

TEST_F(InsectTest, EveryBodyPictureCoversTheSameRectangle) {
    // The body is 40 by 10 units whatever the picture's size, unlike the wings, and one picture is
    // used for its front and back.
    const Point3 rectangle[4] = {Point3(-20, 5, 0), Point3(20, 5, 0), Point3(20, -5, 0), Point3(-20, -5, 0)};
    for (const GreyTexture& picture : {GreyTexture(2, 2), GreyTexture(64, 17)}) {
        random.seedRandom(1);
        Insect insect(meadow(), random);
        insect.setBodyTexture(picture.size, picture.pixels.data());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(body(insect).model()[i], rectangle[i]);
        EXPECT_EQ(body(insect).mirror(), 0);
        EXPECT_EQ(body(insect).frontTexture().pixels, picture.pixels.data());
        EXPECT_EQ(body(insect).backTexture().pixels, picture.pixels.data());
    }
}

TEST_F(InsectTest, WingBeatStopsAtEightyAndTurnsBack) {
    struct Case {
        std::int32_t angle, speed, nextAngle, nextSpeed;
    };
    // A beat adds the speed to the angle, then holds the result within -80..80 and reverses the
    // speed only if the limit was exceeded. So 60 + 30 = 90 becomes 80 and turns back, whereas 50
    // + 30 = 80 lands on the limit and keeps its speed; the following beat would then stay at 80
    // and turn.
    const Case cases[] = {
        {-90, 30, -60, 30}, {-90, 89, -1, 89},   {60, 30, 80, -30},    {50, 30, 80, 30},
        {80, -89, -9, -89}, {-10, -89, -80, 89}, {-50, -30, -80, -30}, {89, 30, 80, -30},
    };
    random.seedRandom(1);
    Insect insect(meadow(), random);
    for (const Case& c : cases) {
        state(insect).wingAngle = c.angle;
        state(insect).wingSpeed = c.speed;
        insect.beatWings();
        EXPECT_EQ(state(insect).wingAngle, c.nextAngle) << c.angle << " + " << c.speed;
        EXPECT_EQ(state(insect).wingSpeed, c.nextSpeed) << c.angle << " + " << c.speed;
    }
}

TEST_F(InsectTest, WingsBobTheBody) {
    struct Case {
        std::int32_t wingAngle, yOffset;
    };
    // The body shifts against the wings by an eighth of their angle, truncated toward zero: -60
    // gives 7.5 and thus 7, and angles within 7 of level give no shift.
    const Case cases[] = {{80, -10}, {-80, 10}, {-60, 7}, {15, -1}, {7, 0}, {-7, 0}};
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    for (const Case& c : cases) {
        flyStraight(insect, {line(Point3(100, 50, 300), 1, 0, 60)});
        state(insect).sampleIndex = 10;
        // The path runs along +x, whose heading is 90, so the insect has nothing to turn and the
        // expected angles stay fixed.
        state(insect).attitude = Point3(0, 90, 0);
        state(insect).wingAngle = c.wingAngle;
        insect.flyStep(random);
        EXPECT_EQ(body(insect).translation(), Point3(110, 50 + c.yOffset, 300))
            << "wing angle " << c.wingAngle;
        EXPECT_EQ(wing1(insect).translation(), body(insect).translation());
        // Both wings share the body's position and heading and differ only in the sign of their
        // tilt.
        EXPECT_EQ(wing1(insect).angles(), Point3(c.wingAngle, 90, 0));
        EXPECT_EQ(wing2(insect).angles(), Point3(-c.wingAngle, 90, 0));
    }
}

TEST_F(InsectTest, TargetHeadingIsTheHorizontalDirectionOfTheNextStep) {
    struct Case {
        int dx, dz;
        std::int32_t target;
    };
    // The heading is atan2(dx, dz) in degrees: 0 along +z, 90 along +x, and 0 also for a step
    // without horizontal movement. The result is truncated toward zero, not rounded: (-119, 100)
    // is about -49.96 and gives -49, while (-120, 100) is about -50.19 and gives -50.
    const Case cases[] = {
        {0, 0, 0},      {0, 5, 0},        {7, 0, 90},       {-7, 0, -90},  {0, -5, 180},    {1, 1, 45},
        {-1, -1, -135}, {-119, 100, -49}, {-120, 100, -50}, {47, 100, 25}, {17, -100, 170}, {18, -100, 169},
    };
    random.seedRandom(1);
    Insect insect(meadow(), random);
    for (const Case& c : cases) {
        // The step's vertical part does not count.
        std::vector<Point3> samples = {Point3(5, 5, 5), Point3(5 + c.dx, 40, 5 + c.dz), Point3(0, 0, 0)};
        replacePath(insect, {samples});
        state(insect).sampleIndex = 0;
        EXPECT_EQ(insect.targetHeading(), c.target) << c.dx << ", " << c.dz;
    }
}

TEST_F(InsectTest, TargetHeadingAtTheLastSampleUsesTheLastStep) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    replacePath(insect, {{Point3(0, 0, 0), Point3(0, 0, 9), Point3(9, 0, 9)}});
    // Index 2 has no following sample, so the step from sample 1 to sample 2 counts, which runs
    // along +x.
    state(insect).sampleIndex = 2;
    EXPECT_EQ(insect.targetHeading(), 90);
}

TEST_F(InsectTest, TurnsTowardTheTarget) {
    struct Case {
        std::int32_t heading;
        int dx, dz;
        std::vector<std::int32_t> headings;
    };
    // What counts is the target minus the heading, without wrapping it first. In these cases
    // differences from 15 to 179 add 10 to the heading and those from 180 to 350 subtract 10.
    // Smaller ones, including every negative one, and those of 360 or more take the target at
    // once. From -170 toward 170 the difference is 340, then 350, so the heading passes -180 and
    // -190; there it is 360, the same direction, and the heading becomes 170.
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
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    for (const Case& c : cases) {
        // Every step of the line is the same, so the target heading stays constant while the
        // insect turns.
        flyStraight(insect, {line(Point3(300, 100, 400), c.dx, c.dz, 60)});
        state(insect).attitude.y = c.heading;
        std::vector<std::int32_t> headings;
        for (std::size_t i = 0; i < c.headings.size(); ++i) {
            insect.flyStep(random);
            headings.push_back(state(insect).attitude.y);
        }
        EXPECT_EQ(headings, c.headings) << "from heading " << c.heading;
    }
}

TEST_F(InsectTest, FlyingLevelsTheBank) {
    struct Case {
        std::int32_t bank;
        std::vector<std::int32_t> banks;
    };
    // The bank moves toward 0 by 10 per flying frame and becomes 0 once it is within 10, so it
    // never swings past level: 11 goes to 1 and then to 0.
    const Case cases[] = {{20, {10, 0}}, {-20, {-10, 0}}, {-15, {-5, 0}}, {11, {1, 0}}, {10, {0}}, {-7, {0}}};
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    for (const Case& c : cases) {
        flyStraight(insect, {line(Point3(300, 100, 400), 0, 1, 60)});
        state(insect).attitude.z = c.bank;
        std::vector<std::int32_t> banks;
        for (std::size_t i = 0; i < c.banks.size(); ++i) {
            insect.flyStep(random);
            banks.push_back(state(insect).attitude.z);
        }
        EXPECT_EQ(banks, c.banks) << "from bank " << c.bank;
    }
}

TEST_F(InsectTest, FlyingDrawsOnlyAtTheEndOfASegment) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    flyStraight(insect, {line(Point3(300, 100, 400), 0, 1, 50), line(Point3(300, 100, 450), 1, 0, 50)});
    state(insect).wingAngle = -60;  // bob +7
    const std::uint64_t before = random.drawsMade();
    // These 49 steps place samples 0 to 48 and leave the index on the last sample, which still has
    // to be shown before the rest begins.
    for (int i = 0; i < 49; ++i) ASSERT_EQ(insect.flyStep(random), 1);
    EXPECT_EQ(random.drawsMade(), before);
    EXPECT_EQ(state(insect).sampleIndex, 49);

    // The rest length is the draw modulo 128 plus 20, here 127 + 20 = 147.
    random.append({32767});
    EXPECT_EQ(insect.flyStep(random), 1);
    EXPECT_EQ(random.drawsMade(), before + 1);
    EXPECT_EQ(state(insect).flying, 0);
    EXPECT_EQ(state(insect).restFrames, 32767 % 128 + 20);
    // The insect rests where the body was last placed, bob included: sample (300, 100, 449) raised
    // by 7. Without the bob it would jump on the first resting frame. The indices already point to
    // the start of the next segment.
    EXPECT_EQ(state(insect).restPosition, Point3(300, 107, 449));
    EXPECT_EQ(state(insect).restSpin, Point3(0, 0, 0));
    EXPECT_EQ(state(insect).segmentIndex, 1);
    EXPECT_EQ(state(insect).sampleIndex, 0);
}

TEST_F(InsectTest, TheLastSampleOfTheLastSegmentEndsTheFlight) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    flyStraight(insect, {line(Point3(0, 0, 100), 1, 0, 50), line(Point3(50, 0, 100), 1, 0, 50)});
    state(insect).segmentIndex = 1;
    state(insect).sampleIndex = 49;
    const std::uint64_t before = random.drawsMade();
    // The return value alone tells this end from an ordinary rest: flying is 0 in both cases, and
    // the indices go back to the first segment.
    EXPECT_EQ(insect.flyStep(random), 0);
    EXPECT_EQ(random.drawsMade(), before + 1) << "the rest length is drawn also where no rest follows";
    EXPECT_EQ(state(insect).segmentIndex, 0);
    EXPECT_EQ(state(insect).sampleIndex, 0);
    EXPECT_EQ(state(insect).flying, 0);
}

TEST_F(InsectTest, ARestMovesTheWingsSlowly) {
    struct Case {
        std::int32_t wingAngle, opening;
        std::vector<std::int32_t> angles;
    };
    // A resting frame moves the wings by 20. Opening stops at 80; closing stops at 0, so wings
    // that start below level jump straight there (-60 - 20 = -80 becomes 0), while opening wings
    // climb through the negative angles step by step.
    const Case cases[] = {
        {-60, 0, {0, 0, 0}},
        {-60, 1, {-40, -20, 0, 20, 40, 60, 80, 80}},
        {75, 1, {80, 80}},
        {30, 0, {10, 0, 0}},
    };
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    for (const Case& c : cases) {
        state(insect).flying = 0;
        state(insect).restFrames = 100;
        state(insect).wingAngle = c.wingAngle;
        state(insect).wingOpening = c.opening;
        std::vector<std::int32_t> angles;
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            // A resting frame takes three draws: the wings' reversal first, then the heading's
            // spin and the bank's.
            random.append({1, seq, seq});  // no reversal
            EXPECT_EQ(insect.restStep(random), 1);
            angles.push_back(state(insect).wingAngle);
        }
        EXPECT_EQ(angles, c.angles) << "from " << c.wingAngle << (c.opening ? " opening" : " closing");
    }
}

TEST_F(InsectTest, ARestReversesTheWingsOnOneDrawInTen) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    state(insect).flying = 0;
    state(insect).restFrames = 100;
    state(insect).wingAngle = 40;
    state(insect).wingOpening = 1;
    // A first draw divisible by 10 reverses the wings, but only after they have moved in this
    // frame. So 10 still opens them from 40 to 60 and leaves them closing, 9 closes them to 40,
    // and 20 closes them to 20 before they turn again.
    random.append({10, 0, 0, 9, 0, 0, 20, 0, 0});
    insect.restStep(random);
    EXPECT_EQ(state(insect).wingAngle, 60);
    EXPECT_EQ(state(insect).wingOpening, 0);
    insect.restStep(random);
    EXPECT_EQ(state(insect).wingAngle, 40);
    EXPECT_EQ(state(insect).wingOpening, 0);
    insect.restStep(random);
    EXPECT_EQ(state(insect).wingAngle, 20);
    EXPECT_EQ(state(insect).wingOpening, 1);
}

TEST_F(InsectTest, ARestSpinsHeadingAndBankWithinLimits) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    state(insect).flying = 0;
    state(insect).restFrames = 100;
    state(insect).restPosition = Point3(200, 30, 600);
    state(insect).attitude = Point3(0, 45, 0);
    // Heading spin always +1, bank spin always -1, never a reversal.
    std::vector<std::int32_t> spins, headings, banks;
    for (int i = 0; i < 13; ++i) {
        // A draw of 1 raises a spin by one and a draw of 0 lowers it by one, the heading's spin
        // before the bank's. The leading 1 belongs to the wings.
        random.append({1, 1, 0});
        insect.restStep(random);
        spins.push_back(state(insect).restSpin.y);
        headings.push_back(state(insect).attitude.y);
        banks.push_back(state(insect).attitude.z);
        EXPECT_EQ(state(insect).restSpin.z, -state(insect).restSpin.y);
        EXPECT_EQ(body(insect).translation(), state(insect).restPosition);
    }
    // The spin changes first and is then added, so the heading grows by 1, 2, 3 and so on until
    // the spin stops at 10.
    EXPECT_EQ(spins, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
    EXPECT_EQ(headings, (std::vector<std::int32_t>{46, 48, 51, 55, 60, 66, 73, 81, 90, 100, 110, 120, 130}));
    // The bank is limited to 20 either way: -15 - 6 = -21 becomes -20. Its spin goes on to -10
    // meanwhile, and the heading has no such limit here.
    EXPECT_EQ(banks,
              (std::vector<std::int32_t>{-1, -3, -6, -10, -15, -20, -20, -20, -20, -20, -20, -20, -20}));
}

TEST_F(InsectTest, TheLastFrameOfARestOnlySwitchesBackToFlying) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dress(insect);
    flyStraight(insect, {line(Point3(0, 0, 100), 1, 0, 50), line(Point3(50, 0, 100), 0, 1, 50)});
    state(insect).sampleIndex = 49;
    random.append({0});  // a rest of 20 resting frames
    insect.flyStep(random);
    ASSERT_EQ(state(insect).restFrames, 20);
    // The 20 resting frames do not end the rest by themselves; flying stays 0 until one more
    // frame, so a rest of R takes R + 1 frames in all.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(insect.restStep(random), 1);
    ASSERT_EQ(state(insect).flying, 0);

    // Copies, not references, since the next call could change the quad they are compared with.
    const Point3 posed = wing1(insect).posed()[2];
    const Point3 angles = wing1(insect).angles();
    const std::uint64_t before = random.drawsMade();
    EXPECT_EQ(insect.stepAndDraw(frame.data(), random, widestFills()), 1);
    EXPECT_EQ(state(insect).flying, 1);
    EXPECT_EQ(random.drawsMade(), before);
    EXPECT_EQ(wing1(insect).posed()[2], posed);
    EXPECT_EQ(wing1(insect).angles(), angles);

    // The rest has moved the wings, and their angle would shift the body; at level, with the wing
    // speed still 0, the body lands exactly on the sample.
    state(insect).wingAngle = 0;
    insect.stepAndDraw(frame.data(), random, widestFills());
    EXPECT_EQ(body(insect).translation(), Point3(50, 0, 100))
        << "the next segment starts at its first sample";
}

TEST_F(InsectTest, EqualWingDepthsDrawWing2ThenBodyThenWing1) {
    struct Case {
        std::int32_t heading, wingAngle;
        std::uint32_t onTop;
    };
    // At 90 both wings stand upright in the same place (at depth 0, where truncation cannot tell
    // them apart); at 80 the nearer wing is drawn last.
    const Case cases[] = {{0, 90, red}, {0, 80, green}, {180, 80, red}};
    for (const Case& c : cases) {
        random.seedRandom(1);
        Insect insect(meadow(), random);
        dressFlat(insect);
        replacePath(insect, {line(Point3(320, 240, 0), 0, 1, 60)});
        // The last frame of a rest keeps the pose it is given.
        state(insect).flying = 0;
        state(insect).restFrames = 0;
        insect.placeQuads(Point3(320, 240, 0), Point3(0, c.heading, 0), c.wingAngle);
        if (c.wingAngle == 90) {
            ASSERT_EQ(wing1(insect).depth(), wing2(insect).depth());
        }
        std::fill(frame.begin(), frame.end(), 0);
        ASSERT_EQ(insect.stepAndDraw(frame.data(), random, widestFills()), 1);

        // The mean of wing 2's four posed vertices is its centre, a spot that the steeply raised
        // wings both cover. It lies about 15 units from the hinge, clear of the body, which
        // reaches 5 units from its middle.
        int x = 0, y = 0;
        for (const Point3& p : wing2(insect).posed()) {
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
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dressFlat(insect);
    flyStraight(insect, {line(Point3(300, 240, 100), 2, 0, 50)});
    state(insect).sampleIndex = 48;
    EXPECT_EQ(insect.stepAndDraw(frame.data(), random, widestFills()), 1);
    // The buffer is cleared between the two frames, so that what is found in it afterwards comes
    // from the ending frame alone. That frame shows sample 49, at x 300 + 2 * 49 = 398.
    std::fill(frame.begin(), frame.end(), 0);
    EXPECT_EQ(insect.stepAndDraw(frame.data(), random, widestFills()), 0);
    EXPECT_EQ(body(insect).translation(), Point3(398, 240, 100));
    EXPECT_TRUE(frameTouched());
}

TEST_F(InsectTest, AnEmptyPathEndsAtOnceAndDrawsNothing) {
    random.seedRandom(1);
    Insect insect(meadow(), random);
    dressFlat(insect);
    // The insect is still marked as flying here, so the flying frame has to cope with a path that
    // has no sample to place it on. It takes no draw for a rest length either.
    state(insect).path.clear();
    const std::uint64_t before = random.drawsMade();
    EXPECT_EQ(insect.stepAndDraw(frame.data(), random, widestFills()), 0);
    EXPECT_FALSE(frameTouched());
    EXPECT_EQ(random.drawsMade(), before);
}

// Totals of one flight, counted from outside through the results and the flying state.
struct Flight {
    int frames = 0;
    int rests = 0;
    int restFrames = 0;  // the sum of R + 1 over the rests
    int lastResult = 1;
};

// Flies a dressed insect to the end, stepping and drawing it as the Scene does.
Flight flyToTheEnd(Insect& insect, std::uint8_t* frame, RandomSource& random) {
    Flight flight;
    // The limit turns a flight that does not end into a failed check of lastResult instead of a
    // test that hangs.
    while (flight.lastResult != 0 && flight.frames < 100000) {
        const std::int32_t wasFlying = state(insect).flying;
        flight.lastResult = insect.stepAndDraw(frame, random, widestFills());
        ++flight.frames;
        // The frame that ends the flight also clears flying, so its result has to be tested too,
        // or it would count as one more rest. The rest length is read in the frame that draws it,
        // before resting frames can count it down.
        if (wasFlying && !state(insect).flying && flight.lastResult != 0) {
            ++flight.rests;
            flight.restFrames += state(insect).restFrames + 1;
        }
    }
    return flight;
}

TEST_F(InsectTest, AWholeFlightLastsItsSamplesPlusEveryRest) {
    const std::vector<Point3> attractors = meadow();
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        random.seedRandom(seed * 7919);
        Insect insect(attractors, random);
        dress(insect);
        const std::int32_t samples = state(insect).path.totalSamples();
        const std::int32_t segments = state(insect).path.size();
        const Flight flight = flyToTheEnd(insect, frame.data(), random);
        EXPECT_EQ(flight.lastResult, 0) << "seed " << seed;
        // Each sample takes one flying frame, and a rest follows every segment but the last. Two
        // segments of 50 samples with a rest length of 20 between them would take 100 + 21 = 121
        // frames.
        EXPECT_EQ(flight.rests, segments - 1) << "seed " << seed;
        EXPECT_EQ(flight.frames, samples + flight.restFrames) << "seed " << seed;
    }
}

// The Scene orders insects by their quads as they stand, without posing them again: from the
// dressing on, through flights, rests and the frames between, the quads are posed as placed.
TEST_F(InsectTest, TheQuadsAreAlwaysPosedAsPlaced) {
    random.seedRandom(7);
    Insect insect(meadow(), random);
    dress(insect);
    std::int32_t result = 1;
    for (int step = 0; result != 0 && step < 100000; ++step) {
        for (const Quad* quad : {&body(insect), &wing1(insect), &wing2(insect)}) {
            // A copy is posed again, so the check cannot repair the insect's own quad. The first
            // pass comes before any step and therefore tests the state that the setters leave
            // behind.
            Quad posedAgain = *quad;
            posedAgain.pose();
            ASSERT_TRUE(std::equal(quad->posed(), quad->posed() + 4, posedAgain.posed())) << "step " << step;
        }
        result = insect.stepAndDraw(frame.data(), random, widestFills());
    }
    EXPECT_EQ(result, 0);
}

TEST_F(InsectTest, WithoutAttractorsAnInsectNeverRests) {
    struct Case {
        const char* name;
        std::vector<Point3> attractors;
        std::vector<int> draws;
    };
    // The six values let through are the three wing draws and the entry. The seventh is the count:
    // 8 is 0 modulo 8, whereas 7 asks for seven attractors that the empty array cannot supply.
    // Both lead to a single segment, and with no second one there is no place to rest.
    const Case cases[] = {
        {"n = 0", meadow(), {seq, seq, seq, seq, seq, seq, 8}},
        {"empty attractor array", {}, {seq, seq, seq, seq, seq, seq, 7}},
    };
    for (const Case& c : cases) {
        random.seedRandom(3);
        random.clear();
        for (int d : c.draws) random.append({d});
        Insect insect(c.attractors, random);
        dress(insect);
        ASSERT_EQ(state(insect).path.size(), 1) << c.name;
        const std::int32_t samples = state(insect).path.totalSamples();
        const Flight flight = flyToTheEnd(insect, frame.data(), random);
        EXPECT_EQ(flight.rests, 0) << c.name;
        EXPECT_EQ(flight.frames, samples) << c.name;
    }
}

TEST_F(InsectTest, SevenAttractorsGiveEightSegmentsEachStartingOnItsWaypoint) {
    const std::vector<Point3> attractors = meadow();
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        random.seedRandom(seed);
        // The forced count of 7 gives nine waypoints and thus eight segments, whatever the seed
        // draws for the rest.
        random.append({seq, seq, seq, seq, seq, seq, 7});
        Insect insect(attractors, random);
        ASSERT_EQ(state(insect).path.size(), 8);
        const Point3& entry = state(insect).path[0][0];
        EXPECT_TRUE(entry.x == -320 || entry.x == 960 || entry.y == 720) << "seed " << seed;
        for (std::int32_t s = 1; s < state(insect).path.size(); ++s) {
            const Point3& start = state(insect).path[s][0];
            EXPECT_EQ(start.y, 0) << "seed " << seed << " segment " << s;
            bool isAttractor = false;
            for (const Point3& a : attractors) isAttractor = isAttractor || a == start;
            EXPECT_TRUE(isAttractor) << "seed " << seed << " segment " << s;
            const PathSegment& before = state(insect).path[s - 1];
            const Point3& end = before[before.size() - 1];
            // A segment ends within one unit of the next waypoint on each axis, so the three
            // distances add up to 3 at most.
            EXPECT_LE(std::abs(end.x - start.x) + std::abs(end.y - start.y) + std::abs(end.z - start.z), 3);
        }
    }
}

// Appends one value to a checksum that depends on order, with arithmetic that wraps modulo 2^64.
// The cast to 32 unsigned bits comes first, so -1 adds 4294967295 instead of being sign-extended;
// the model behind the expected sums must do the same.
std::uint64_t mix(std::uint64_t h, std::int32_t v) {
    return h * 1000003u + static_cast<std::uint32_t>(v);
}

// Each segment's size goes in before its points, so moving a boundary between segments changes the
// sum even if the points stay the same. Passing an earlier result as h chains several paths into
// one sum.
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
    // A change to a flight rule, to the order of the draws or to the meadow points changes these
    // values. The path sum is checked before the flight, so a mismatch in the flight sum alone
    // points to stepping rather than to path building.
    const Case cases[] = {
        {1u, 0xB43893F3EEA53DDBu, 0x1A3A0363DB1E1DCAu, 1167},
        {2u, 0xF2C68B7374DC3B98u, 0x3F3BA0F58A95AF90u, 1205},
        {1234u, 0x44801126E35D4D87u, 0xE5C5F4DDE2FC2CE4u, 441},
        {99991u, 0x32FAFD29E366C8D5u, 0x638E367B9C5A3743u, 1015},
        {4294967295u, 0x3E5700321A77B758u, 0x0A72AC323540DBCDu, 992},
    };
    const std::vector<Point3> attractors = meadow();
    for (const Case& c : cases) {
        random.seedRandom(c.seed);
        Insect insect(attractors, random);
        dress(insect);
        EXPECT_EQ(pathChecksum(state(insect).path), c.pathSum) << "seed " << c.seed;

        std::uint64_t flightSum = 0;
        int frames = 0;
        std::int32_t result = 1;
        while (result != 0 && frames < 100000) {
            result = insect.stepAndDraw(frame.data(), random, widestFills());
            ++frames;
            const Point3& at = body(insect).translation();
            // The order of these seven values is part of the expected sum, and the step's result
            // is among them, so the ending frame counts too.
            for (std::int32_t v : {at.x, at.y, at.z, state(insect).attitude.y, state(insect).attitude.z,
                                   state(insect).wingAngle, result}) {
                flightSum = mix(flightSum, v);
            }
        }
        // One further draw records where the sequence stands, so a surplus or missing draw shows
        // even if it left the flight itself unchanged.
        flightSum = mix(flightSum, random.nextRandom());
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
        random.seedRandom(seed);
        const Insect insect(attractors, random);
        // The sum runs on through all seeds, so one constant covers them, but a mismatch does not
        // tell which seed caused it. The path is complete after construction, so no textures are
        // needed.
        sum = pathChecksum(insect.flight().path, sum);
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
        random.seedRandom(seed);
        Insect insect(attractors, random);
        for (std::int32_t s = 0; s < state(insect).path.size(); ++s) {
            const PathSegment& segment = state(insect).path[s];
            for (std::int32_t i = 0; i < segment.size(); ++i) {
                state(insect).segmentIndex = s;
                state(insect).sampleIndex = i;
                // The last sample has no next one and uses the step before it, the same rule as
                // targetHeading. Built segments have at least 50 samples, so size - 2 is a valid
                // index.
                const std::int32_t j = std::min(i, segment.size() - 2);
                const double dx = segment[j + 1].x - segment[j].x;
                const double dz = segment[j + 1].z - segment[j].z;
                // Truncation makes this comparison strict near whole degrees: a result a hair
                // below 45 would become 44, so a tiny difference between the two arc tangents can
                // show up as a full degree.
                const auto glibc = static_cast<std::int32_t>(std::atan2(dx, dz) * 180 / literalPi);
                ++headings;
                if (insect.targetHeading() != glibc) {
                    ++differing;
                    // This failure does not stop the test, so every differing sample is listed
                    // before the totals are reported.
                    ADD_FAILURE() << "seed " << seed << ", segment " << s << ", sample " << i << ": dx " << dx
                                  << ", dz " << dz;
                }
            }
        }
    }
    EXPECT_EQ(0, differing) << "of " << headings;
}

}  // namespace
