// What every ghost shares: the diagonal facing rule, the catch rule, route spots, the
// near zone, the bus registrations, the steady beam in reach and the footstep component.

#include <gtest/gtest.h>

#include <set>

#include "GhostTestWorld.h"
#include "ghosts/Ghost_Baby.h"
#include "ghosts/Ghost_Dad.h"
#include "ghosts/Ghost_Grandfather.h"
#include "ghosts/Ghost_Grandmother.h"
#include "ghosts/Ghost_Mom.h"
#include "player/Player.h"
#include "world/VisibleElement_Light.h"

using namespace duskhouse;

using namespace ghosttest;

// DiagonalFacing returns the new facing, or -1 to leave it alone. In the table 1 is down-left, 3
// up-left, 5 up-right and 7 down-right. Facing 0 is down, which is not a diagonal, so even
// straight down movement turns it to 1. Ties go in the order 1, 3, 5, 7: straight up from 0 gives
// 3, not 5, and straight right gives 5, not 7.
TEST(GhostFacing, TurnsToTheFirstDiagonalWithinFortyFiveDegreesUnlessItsOwnStillFits) {
    struct Case {
        Vector3 v;
        int cur;
        int expected;  // -1: no change
    };
    // A tie is kept only by one of its two neighbours: straight left from 5 still turns to 1. In
    // the last row, (0.1, 0.1, 1) is about 82 degrees away from up-right, the nearest diagonal, so
    // nothing is within 45 degrees and the facing stays.
    const Case cases[] = {
        {{-1, -1, 0}, 0, 1},   // down-left from down
        {{-1, -1, 0}, 1, -1},  // already facing it: no trigger
        {{1, 1, 0}, 0, 5},
        {{1, 1, 0}, 5, -1},
        {{1, 1, 0}, 1, 5},  // turning right round
        {{-1, 1, 0}, 0, 3},
        {{1, -1, 0}, 0, 7},
        {{2, -0.1f, 0}, 0, 7},  // 42 degrees from down-right, 48 from up-right
        {{2, 0.1f, 0}, 7, 5},
        // Exactly between two diagonals: the earlier one from elsewhere, and either of
        // the two keeps itself.
        {{0, -1, 0}, 0, 1},
        {{0, -1, 0}, 1, -1},
        {{0, -1, 0}, 7, -1},
        {{1, 0, 0}, 0, 5},
        {{1, 0, 0}, 5, -1},
        {{1, 0, 0}, 7, -1},
        {{-1, 0, 0}, 0, 1},
        {{-1, 0, 0}, 1, -1},
        {{-1, 0, 0}, 5, 1},
        {{0, 1, 0}, 0, 3},
        {{0, 1, 0}, 3, -1},
        // No movement keeps the facing.
        {{0, 0, 0}, 0, -1},
        {{0, 0, 0}, 1, -1},
        {{0, 0, 0}, 3, -1},
        {{1e-16f, 0, 0}, 1, -1},    // below the length cut-off: as if zero
        {{1e-6f, 1e-6f, 0}, 0, 5},  // small but real movement has a direction
        // Depth counts in the angle: mostly-z movement is far from every diagonal.
        {{0.1f, 0.1f, 1}, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ghost::DiagonalFacing(c.v, c.cur), c.expected)
            << "v (" << c.v.x << ", " << c.v.y << ", " << c.v.z << ") from facing " << c.cur;
}

TEST(GhostFacing, AGhostWalkingAlongAnAxisShowsOneFacingAndAStandingOneFiresNothing) {
    GhostWorld w;
    auto* walker = w.MakeGhost<Ghost_Grandmother>("Walker", {-6, 0, 0}, {{6, 0, 0}});
    auto* stander = w.MakeGhost<Ghost_Grandmother>("Stander", {0, 5, 0}, {});
    w.world.RunFrames(30);  // under way
    // The results are dropped on purpose: triggers from the first turn, made while getting under
    // way, must not count against the loop below.
    GhostWorld::Fired(*walker);
    GhostWorld::Fired(*stander);
    const int dir = GhostWorld::Dir(*walker);
    // Movement along +x lies exactly between up-right and down-right, so either is allowed. What
    // matters is that the ghost settles on one and does not flicker between them.
    EXPECT_TRUE(dir == 5 || dir == 7) << dir;
    for (int i = 0; i < 120; ++i) {
        w.world.Frame();
        ASSERT_EQ(GhostWorld::Dir(*walker), dir) << "frame " << i;
        ASSERT_FALSE(GhostWorld::Fired(*walker)) << "frame " << i;
        ASSERT_FALSE(GhostWorld::Fired(*stander)) << "frame " << i;
    }
    // A ghost stuck at its start would also pass the loop, so this shows that the steady facing
    // was held while moving.
    EXPECT_GT(walker->transform().position().x, -2.0f) << "it walked";
}

TEST(GhostCatch, ReportsItsOwnTypeOnlyWhenPlayingAndNotInvincibleAndTouchedByTheChild) {
    struct Case {
        bool isGameOver;
        bool isInvincivility;
        const char* tag;
        bool caught;
    };
    // All four combinations of the two flags are tried with the child's tag, then a wrong tag with
    // both flags clear. Each of the three conditions is therefore seen to block the catch by
    // itself.
    const Case cases[] = {
        {false, false, "Player", true}, {true, false, "Player", false},    {false, true, "Player", false},
        {true, true, "Player", false},  {false, false, "Untagged", false},
    };
    for (const Case& c : cases) {
        GhostWorld w;
        auto* g = w.MakeGhost<Ghost_Grandmother>("Granny", {0, 0, 0}, {});
        GameObject* other = w.world.CreateObject("Other");
        other->tag = c.tag;
        g->isGameOver = c.isGameOver;
        w.data->isInvincivility = c.isInvincivility;
        g->EnterGameOver(other);
        // ShownPanel gives the ghost type's number, or -1 when no panel has been shown. The
        // recorder check after it makes sure that a blocked catch posts nothing either.
        EXPECT_EQ(w.ShownPanel(), c.caught ? static_cast<int>(GhostType::GRANDMOTHER) : -1)
            << "isGameOver " << c.isGameOver << ", isInvincivility " << c.isInvincivility << ", tag "
            << c.tag;
        EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_OVER), c.caught ? 1 : 0);
    }
}

TEST(GhostCatch, EachKindReportsItsOwnGhostType) {
    auto check = [](auto make, GhostType type) {
        // A fresh world for each kind, so a panel shown for an earlier ghost cannot satisfy the
        // check.
        GhostWorld w;
        Ghost* g = make(w);
        GameObject* child = w.world.CreateObject("Child");
        child->tag = "Player";
        g->EnterGameOver(child);
        EXPECT_EQ(w.ShownPanel(), static_cast<int>(type)) << g->GetType().name;
    };
    check([](GhostWorld& w) -> Ghost* { return w.MakeGhost<Ghost_Mom>("G", {}, {}); }, GhostType::MOM);
    check([](GhostWorld& w) -> Ghost* { return w.MakeGhost<Ghost_Dad>("G", {}, {}); }, GhostType::DAD);
    check([](GhostWorld& w) -> Ghost* { return w.MakeGhost<Ghost_Baby>("G", {}, {}); }, GhostType::BABY);
    check(
        [](GhostWorld& w) -> Ghost* {
            // Grandfather gets a route spot because an empty route is reported as a data fault for
            // him.
            return w.MakeGhost<Ghost_Grandfather>("G", {}, {{3, 0, 0}});
        },
        GhostType::GRANDFATHER);
    check([](GhostWorld& w) -> Ghost* { return w.MakeGhost<Ghost_Grandmother>("G", {}, {}); },
          GhostType::GRANDMOTHER);
}

TEST(GhostRoute, NextSpotIsNeverTheCurrentOneAndEveryOtherComesUp) {
    GhostWorld w;
    auto* one = w.MakeGhost<Ghost_Grandmother>("One", {}, {{1, 0, 0}});
    one->SetMoveSpot();
    // With a single spot there is no other to pick, so the index stays valid at 0 and the choice
    // must not loop looking for a different one.
    EXPECT_EQ(one->currentMoveSpotIndex, 0);

    auto* two = w.MakeGhost<Ghost_Grandmother>("Two", {}, {{1, 0, 0}, {2, 0, 0}});
    // With two spots the choice is forced, so the sequence is exact: the index is 0 before the
    // first call and then alternates.
    for (int expected : {1, 0, 1, 0}) {
        two->SetMoveSpot();
        EXPECT_EQ(two->currentMoveSpotIndex, expected);
    }

    auto* four = w.MakeGhost<Ghost_Grandmother>("Four", {}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    std::set<int> seen;
    // With four spots the order is left open, so each step is checked against the rule alone: a
    // different index from the last, within 0 to 3. The set then shows that 200 picks reached all
    // four; were the three others equally likely each time, missing one would be next to
    // impossible.
    for (int i = 0; i < 200; ++i) {
        const int before = four->currentMoveSpotIndex;
        four->SetMoveSpot();
        ASSERT_NE(four->currentMoveSpotIndex, before);
        ASSERT_GE(four->currentMoveSpotIndex, 0);
        ASSERT_LT(four->currentMoveSpotIndex, 4);
        seen.insert(four->currentMoveSpotIndex);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(GhostZones, NearZoneSwitchesOnlyForTheChildAndAlsoDuringAGameOver) {
    GhostWorld w;
    auto* g = w.MakeGhost<Ghost_Grandmother>("Granny", {}, {});
    GameObject* prop = w.world.CreateObject("Prop");
    GameObject* child = w.world.CreateObject("Child");
    child->tag = "Player";
    g->EnterNearPlayer(prop);
    EXPECT_EQ(g->state, Ghost::GhostState::FreeMove);
    w.Post(EVENT_TYPE::GAME_OVER);
    ASSERT_TRUE(g->isGameOver);
    // Both switches by the child below happen with isGameOver set. The near state keeps following
    // the zone during a game over, so a ghost is not left in NearPlayer after the child has gone.
    g->EnterNearPlayer(child);
    EXPECT_EQ(g->state, Ghost::GhostState::NearPlayer);
    g->ExitNearPlayer(prop);
    EXPECT_EQ(g->state, Ghost::GhostState::NearPlayer);
    g->ExitNearPlayer(child);
    EXPECT_EQ(g->state, Ghost::GhostState::FreeMove);
}

TEST(GhostBus, AnInactiveGhostMissesGameOverAndHearsReviveOnceActiveAgain) {
    GhostWorld w;
    auto* g = w.MakeGhost<Ghost_Grandmother>("Granny", {}, {});
    // The post made while the ghost is inactive is lost, not kept for later: isGameOver is still
    // false after reactivation. The next post does arrive, so activating the ghost registers it
    // again.
    g->gameObject().SetActive(false);
    w.Post(EVENT_TYPE::GAME_OVER);
    g->gameObject().SetActive(true);
    EXPECT_FALSE(g->isGameOver);
    w.Post(EVENT_TYPE::GAME_OVER);
    EXPECT_TRUE(g->isGameOver);
    w.Post(EVENT_TYPE::GAME_REVIVE);
    EXPECT_FALSE(g->isGameOver);
    // Destroyed with its map piece: the bus no longer calls it.
    w.world.Destroy(&g->gameObject());
    // The frame lets the destruction take effect before the last post. That post has no
    // expectation after it; the test passes by surviving the call, and g must not be used from
    // here on.
    w.world.Frame();
    w.Post(EVENT_TYPE::GAME_OVER);
}

TEST(GhostUpdate, OffTheSurfaceOrAfterAGameOverNoSampleIsTakenAndNoRuleRuns) {
    GhostWorld w;
    // Both this ghost and its spot are placed off the surface, so savePos keeps its zero start
    // value and the facing stays at 0.
    auto* off = w.MakeGhost<Ghost_Grandmother>("Off", {40, 40, 0}, {{41, 40, 0}});
    auto* on = w.MakeGhost<Ghost_Grandmother>("On", {0, 0, 0}, {{5, 5, 0}});
    w.Seconds(0.5f);
    EXPECT_EQ(off->savePos, Vector3{});
    EXPECT_EQ(GhostWorld::Dir(*off), 0);
    EXPECT_GT(on->savePos.x, 0.1f) << "sampled while it walks";
    EXPECT_EQ(GhostWorld::Dir(*on), 5) << "walking up-right";

    w.Post(EVENT_TYPE::GAME_OVER);
    // Read after the post, so a sample taken in any of the following 30 frames would show as a
    // difference while the ghost is in game over.
    const Vector3 sampled = on->savePos;
    w.Seconds(0.5f);
    EXPECT_EQ(on->savePos, sampled);
}

TEST(GhostFootSound, StepsAlternateBetweenTheTwoSourcesStartingWithTheSecond) {
    GhostWorld w;
    GameObject* o = w.world.CreateObject("Feet");
    auto* one = w.world.CreateObject("One", o)->AddComponent<AudioSource>();
    auto* two = w.world.CreateObject("Two", o)->AddComponent<AudioSource>();
    for (AudioSource* s : {one, two}) {
        s->playOnAwake = false;
        s->clip = Asset<AudioClip>(audiotest::Tone("step", 1.0), "step");
    }
    auto* feet = o->AddComponent<Object_PlayGhostFootSound>();
    feet->ghostFootSound1 = one;
    feet->ghostFootSound2 = two;
    // The expected order is second, first, second. The third step reuses a source that is still
    // sounding.
    feet->PlayFootSoundEvnet();
    EXPECT_TRUE(two->isPlaying());
    EXPECT_FALSE(one->isPlaying());
    feet->PlayFootSoundEvnet();
    EXPECT_TRUE(one->isPlaying());
    // The tones last one second, so both are still playing half a second in. The next step must
    // then put the second source back near 0 while the first runs on at about 0.5 s, untouched.
    w.Seconds(0.5f);
    feet->PlayFootSoundEvnet();
    EXPECT_LT(two->time(), 0.1f) << "restarted from its start";
    EXPECT_GT(one->time(), 0.4f);
}

TEST(GhostBeam, EveryKindAwakeInReachHoldsTheBlinkingBeamSteadyUntilAllHaveLetGo) {
    GhostWorld w;
    w.MakeChild({0, 0, 0});
    w.world.BeginConstruction();
    GameObject* o = w.world.CreateObject("Beam", w.child);
    auto* beam = o->AddComponent<VisibleElement_Light>();
    w.world.EndConstruction();
    w.world.ActivateBuilt(o);
    w.player->flashLight = beam;
    // The Baby in the nursery, Grandfather further off in the basement corridor.
    auto* baby = w.MakeGhost<Ghost_Baby>("Baby", {5, 0, 0}, {});
    // The child at the origin is 5 from the Baby and 7 from Grandfather, who can walk only as far
    // as (-7, 1), about 7.07 away. Both hold the beam at first, so switching one off must not
    // release it.
    w.MakeGhost<Ghost_Grandfather>("Grandfather", {-7, 0, 0}, {{-7, 1, 0}});
    w.world.RunFrames(2);
    EXPECT_TRUE(beam->holdingSteady()) << "the Baby is in reach";
    baby->gameObject().SetActive(false);
    w.world.RunFrames(2);
    EXPECT_TRUE(beam->holdingSteady()) << "Grandfather still is";
    // This puts the child 12 from Grandfather and right on the Baby's spot, which shows that an
    // inactive ghost does not hold the beam.
    w.child->transform().SetPosition({5, 0, 0});
    w.world.RunFrames(2);
    EXPECT_FALSE(beam->holdingSteady()) << "out of his reach, none awake near";
    w.child->transform().SetPosition({-5, 0, 0});
    w.world.RunFrames(2);
    ASSERT_TRUE(beam->holdingSteady());
    // No frame is stepped before the check, so the release has to come from handling the post, not
    // from a later update.
    w.Post(EVENT_TYPE::GAME_OVER);
    EXPECT_FALSE(beam->holdingSteady()) << "a caught child gets the blink back";
}
