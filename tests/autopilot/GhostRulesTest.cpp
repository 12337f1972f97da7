// Each ghost's answer in the autopilot, on made-up sightings: the child at the origin
// walking east unless a case says otherwise.

#include "autopilot/GhostRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace duskhouse;

using engine::Vector3;
using namespace duskhouse::autopilot;

namespace {

// The last field is a null pointer, so a rule called with such a sighting has only the kind, the
// position and its other arguments to go by. Cases that need sound state set those fields on the
// returned value before calling the rule.
Seen Sighting(Kind kind, Vector3 pos) {
    return Seen{kind, pos, nullptr};
}

Steer Walking(Vector3 dir = {1, 0, 0}) {
    return Steer{dir};
}

// Compares x and y only; a difference in z goes unnoticed.
bool Same(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
}

// The clamp is needed because rounding can push the dot product of two unit vectors just past 1,
// where acos gives NaN and every comparison on the angle would fail.
float Degrees(Vector3 a, Vector3 b) {
    return std::acos(std::clamp(Vector3::Dot(Unit(a), Unit(b)), -1.0f, 1.0f)) * 57.29578f;
}

// The clock reads 100 rather than 0 so that cases can place events in the past by subtraction: a
// song heard 30 seconds ago becomes 70.
const Situation kAt{{0, 0, 0}, 100.0};

}  // namespace

TEST(GhostRules, MomIsFacedWhileSheWalksPassedInTheBeamWhenSheStandsAndHiddenFromWhenItFails) {
    // This one counter goes into the calls of all the blocks below, while each block makes its own
    // Memory, so nothing remembered about her carries over between them.
    int turns = 0;
    auto noSpot = [](Vector3) { return std::optional<Vector3>{}; };
    {
        SCOPED_TRACE("out of sight: nothing changes");
        Memory m;
        Steer steer = Walking();
        MomRule(Sighting(Kind::Mom, {8, 0, 0}), m, kAt, steer, turns, noSpot);
        EXPECT_TRUE(Same(steer.dir, {1, 0, 0}));
        EXPECT_FALSE(steer.hold || steer.turn || steer.hide);
    }
    {
        SCOPED_TRACE("walking at the child, ahead: a touch to face her, then standing");
        Memory m;
        Steer first = Walking();
        MomRule(Sighting(Kind::Mom, {3, 0.5f, 0}), m, kAt, first, turns, noSpot);
        ASSERT_TRUE(first.turn);
        // The expected facing is exactly east, not the direct line to her: that would be about
        // (0.986, 0.164), which Same would reject.
        EXPECT_TRUE(Same(*first.turn, {1, 0, 0}));  // the facing that holds her in the beam
        Steer second = Walking();
        // Sighting and situation repeat the first call, so the change from turning to standing has
        // to come from state that call left behind. A fresh Memory here would defeat the check.
        MomRule(Sighting(Kind::Mom, {3, 0.5f, 0}), m, kAt, second, turns, noSpot);
        EXPECT_TRUE(second.hold);
        EXPECT_FALSE(second.turn);
    }
    {
        SCOPED_TRACE("standing still ahead: walk on within the beam's edge of her facing");
        Memory m;
        m.stillFrames = 20;
        // The walk starts 45 degrees off her direction, so the rule has to swing it by at least
        // 24.5 degrees to pass the limit below.
        Steer steer = Walking(Unit({1, 1, 0}));
        MomRule(Sighting(Kind::Mom, {4, 0, 0}), m, kAt, steer, turns, noSpot);
        EXPECT_FALSE(steer.hold);
        EXPECT_LE(Degrees(steer.dir, {1, 0, 0}), 20.5f);
    }
    {
        SCOPED_TRACE("the beam does not hold her: hide at the spot found, then see her give up");
        Memory m;
        m.closedIn = 2.5f;
        Steer steer = Walking();
        const Vector3 spot{-2, 3, 0};
        MomRule(Sighting(Kind::Mom, {3, 0, 0}), m, kAt, steer, turns,
                [&](Vector3) { return std::optional(spot); });
        ASSERT_TRUE(steer.hide);
        EXPECT_TRUE(Same(*steer.hide, spot));
        EXPECT_TRUE(m.hiding);
        const Situation there{spot, 101.0};
        // She backs off from x = 3 to 5.95 while the child stays at the spot, so her distance
        // grows from about 5.8 to 8.5. The clock stays at 101 for all 60 calls, and m must be the
        // one that began the hiding.
        for (int frame = 0; frame < 60; ++frame) {
            Steer s = Walking();
            MomRule(Sighting(Kind::Mom, {3.0f + 0.05f * frame, 0, 0}), m, there, s, turns, noSpot);
        }
        EXPECT_FALSE(m.hiding);
        EXPECT_TRUE(m.gaveUp);
    }
    {
        SCOPED_TRACE("given up and close: keep out of her way");
        Memory m;
        m.gaveUp = true;
        Steer steer = Walking();
        MomRule(Sighting(Kind::Mom, {1.5f, 0, 0}), m, kAt, steer, turns, noSpot);
        EXPECT_LT(steer.dir.x, 1.0f);
        EXPECT_FALSE(steer.hold);
    }
}

TEST(GhostRules, DadIsGoneRoundAwayFromHisHeadingOnlyWhenNear) {
    struct Case {
        const char* name;
        Vector3 dad, velocity;
        bool bends;
    } cases[] = {
        {"far: nothing changes", {5, 0, 0}, {-1, 0, 0}, false},
        {"closing in ahead: round him, away", {1.5f, 0.3f, 0}, {-1, 0, 0}, true},
        {"close, standing: edge away", {1.2f, 0.5f, 0}, {0, 0, 0}, true},
        {"near but heading elsewhere and not close", {2.5f, 0, 0}, {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        m.velocity = c.velocity;
        Steer steer = Walking();
        DadRule(Sighting(Kind::Dad, c.dad), m, kAt, steer);
        EXPECT_EQ(!Same(steer.dir, {1, 0, 0}), c.bends);
        if (c.bends) {
            // The bend must also lead away from him. For Dad at (1.5, 0.3) walking east scores
            // -1.5 along the line away, so the new direction has to score higher.
            EXPECT_GT(Vector3::Dot(steer.dir, kAt.child - c.dad), Vector3::Dot({1, 0, 0}, kAt.child - c.dad));
        }
        EXPECT_FALSE(steer.hold);
    }
}

TEST(GhostRules, TheBabyIsApproachedOnlyWhileItSingsAndOutrunWhenItsHeadComes) {
    struct Case {
        const char* name;
        Vector3 head;
        bool singing;
        float songLeft;
        double heardAgo;
        bool hold, runs;
    } cases[] = {
        {"singing, time left: walk", {4, 0, 0}, true, 3.0f, 0, false, false},
        {"the song's last moments: stand", {4, 0, 0}, true, 0.2f, 0, true, false},
        {"silent, song just heard: its watch, stand", {4, 0, 0}, false, 0, 2.0, true, false},
        {"silent for long: not watching, walk", {4, 0, 0}, false, 0, 30.0, false, false},
        {"its head off its rest and near: run", {2, 1, 0}, false, 0, 2.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        // The head rests at home in the first four cases. In the last, at (2, 1), it is about 2.24
        // from home and equally far from the child.
        m.home = {4, 0, 0};
        m.songHeardAt = kAt.now - c.heardAgo;
        Seen s = Sighting(Kind::Baby, c.head);
        s.songPlaying = c.singing;
        s.songLeft = c.songLeft;
        Steer steer = Walking();
        BabyRule(s, m, kAt, steer);
        EXPECT_EQ(steer.hold, c.hold);
        // Running means straight away from the head with none of the eastward walk mixed in: for
        // (2, 1) about (-0.894, -0.447).
        const Vector3 expected = c.runs ? Unit(kAt.child - c.head) : Vector3{1, 0, 0};
        EXPECT_TRUE(Same(steer.dir, expected));
    }
    // Out of its reach the song does not matter.
    Memory far;
    // The song is even more recent than in the silent case that stands, so the distance of 20
    // instead of 4 is what lets the child walk on.
    far.home = {20, 0, 0};
    far.songHeardAt = kAt.now - 1.0;
    Steer steer = Walking();
    BabyRule(Sighting(Kind::Baby, {20, 0, 0}), far, kAt, steer);
    EXPECT_FALSE(steer.hold);
}

TEST(GhostRules, TheGrandfathersLaneIsCrossedOnlyEarlyInHisRest) {
    Memory m;
    m.restSpots = {{-5, 1.5f, 0}, {5, 1.5f, 0}};
    const Situation below{{0, 0, 0}, 100.0};  // 1.5 below his lane, walking up into it
    struct Case {
        const char* name;
        bool resting;
        double restedFor;
        bool hold;
    } cases[] = {
        {"running: wait", false, 0, true},
        {"just begun his rest: cross", true, 1.0, false},
        {"resting long, may set off: wait", true, 5.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share m, so the start of the rest is set anew each time: 100, 99 and 95 on the
        // clock.
        m.restSince = below.now - c.restedFor;
        Seen s = Sighting(Kind::Grandfather, {5, 1.5f, 0});
        s.idleSound = c.resting;
        Steer steer = Walking({0, 1, 0});
        GrandfatherRule(s, m, below, steer);
        EXPECT_EQ(steer.hold, c.hold);
    }
    // The lane lies along y = 1.5 between the two rest spots. A point 0.5 below it counts as
    // inside, one 2 below does not.
    EXPECT_TRUE(InLane(m, {0, 1.0f, 0}));
    EXPECT_FALSE(InLane(m, {0, -0.5f, 0}));
    EXPECT_FALSE(InLane(Memory{}, {0, 0, 0}));  // nothing seen of his run yet

    // Running close by: bend well away from him.
    Seen running = Sighting(Kind::Grandfather, {1, 0.5f, 0});
    Steer steer = Walking();
    // An empty Memory holds no rest spots and so no lane; the bend has to come from his nearness
    // alone.
    GrandfatherRule(running, Memory{}, kAt, steer);
    EXPECT_LT(steer.dir.x, 0.5f);
}

TEST(GhostRules, TheGrandmotherIsKeptAtADistance) {
    for (float d : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(d);
        // (0.8, 0.6) has length 1, so she stands exactly d away, ahead and to one side.
        const Vector3 her{0.8f * d, 0.6f * d, 0};
        Steer steer = Walking();
        GrandmotherRule(Sighting(Kind::Grandmother, her), kAt, steer);
        EXPECT_EQ(!Same(steer.dir, {1, 0, 0}), d < 2.6f);
        // Equality is allowed because at d = 3 the walk is unchanged and both sides are -2.4.
        EXPECT_GE(Vector3::Dot(steer.dir, kAt.child - her), Vector3::Dot({1, 0, 0}, kAt.child - her));
        EXPECT_FALSE(steer.hold);
    }
}
