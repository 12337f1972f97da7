// Grandfather runs from spot to spot and rests at each; Grandmother wanders and turns
// away when the child comes near.

#include <gtest/gtest.h>

#include "GhostTestWorld.h"
#include "ghosts/Ghost_Grandfather.h"
#include "ghosts/Ghost_Grandmother.h"

using namespace duskhouse;

using namespace ghosttest;

namespace {

// Runs the two elder ghosts one at a time in a bare GhostWorld, stepping frames by hand and
// reading the ghost's own fields, sounds, agent and animator after each step. Tests that need a
// child make it before the ghost, and call EnterNearPlayer and ExitNearPlayer directly instead of
// waiting for a physics contact. Game-over and revive go through the event bus, and their effects
// are checked before another frame runs.
Ghost_Grandfather* MakeGrandfather(GhostWorld& w, std::vector<Vector3> route) {
    return w.MakeGhost<Ghost_Grandfather>(
        "Grandfather", {0, 0, 0}, std::move(route),
        {.sounds = {"FootprintSound1", "FootprintSound2", "IdleSound", "RunSound"}, .speed = 4});
}

}  // namespace

TEST(GhostGrandfather, ShuttlesBetweenTwoSpotsRestingAtEachForNearTheMeanRest) {
    GhostWorld w;
    w.MakeChild({-8, -8, 0});
    auto* g = MakeGrandfather(w, {{3, 0, 0}, {-3, 0, 0}});
    g->idleSound->loop = g->runSound->loop = true;
    g->EnterNearPlayer(w.child);  // changes nothing for him
    std::vector<double> restStarts, runStarts;
    bool wasMoving = true;
    // 2400 frames are 40 seconds of play. Only changes of isMoving are recorded, and wasMoving
    // starts true, so the first entry is a rest and the two lists then alternate.
    for (int i = 0; i < 60 * 40; ++i) {
        w.world.Frame();
        if (g->isMoving != wasMoving) {
            (g->isMoving ? runStarts : restStarts).push_back(w.world.time().time);
            wasMoving = g->isMoving;
            if (!g->isMoving) {
                EXPECT_TRUE(g->idleSound->isPlaying());
                EXPECT_FALSE(g->runSound->isPlaying());
                EXPECT_FALSE(g->anim->GetBool("isMove"));
                EXPECT_TRUE(g->navMeshAgent->isStopped);
            } else {
                EXPECT_TRUE(g->runSound->isPlaying());
                EXPECT_FALSE(g->idleSound->isPlaying());
            }
        }
    }
    ASSERT_GE(restStarts.size(), 3u);
    ASSERT_GE(runStarts.size(), 2u);
    for (size_t i = 0; i < runStarts.size(); ++i) {
        // The same index pairs a rest with the run that ended it, because a rest is recorded
        // first.
        const double rest = runStarts[i] - restStarts[i];
        // The bounds are 7 seconds less and plus a fifth, 5.6 and 8.4. The 0.02 allows for one
        // frame of sampling error, about 0.017 s.
        EXPECT_GE(rest, 5.6 - 0.02);
        EXPECT_LE(rest, 8.4 + 0.02);
    }
    EXPECT_EQ(g->state, Ghost::GhostState::NearPlayer);
}

TEST(GhostGrandfather, WithOneSpotHeReachesItAndStaysWithoutRestartingHisRestEveryFrame) {
    GhostWorld w;
    auto* g = MakeGrandfather(w, {{2, 0, 0}});
    g->idleSound->loop = true;
    // Two units at speed 4 take about half a second, so he is well into his rest by now.
    w.Seconds(1.5f);
    ASSERT_FALSE(g->isMoving);
    const float breathAt = g->idleSound->time();
    w.Seconds(0.5f);
    EXPECT_GT(g->idleSound->time(), breathAt) << "the rest breath plays on";
    w.Seconds(10);
    EXPECT_LT(Vector3::Distance(g->transform().position(), {2, 0, 0}), 0.5f);
}

TEST(GhostGrandfather, GameOverPausesHisSoundsAndTurnsHimDownLeftStanding) {
    GhostWorld w;
    auto* g = MakeGrandfather(w, {{3, 0, 0}, {-3, 0, 0}});
    g->runSound->Play();
    w.Post(EVENT_TYPE::GAME_OVER);
    EXPECT_TRUE(g->runSound->isPaused());
    EXPECT_EQ(GhostWorld::Dir(*g), 1);
    EXPECT_FALSE(g->anim->GetBool("isMove"));
}

TEST(GhostGrandmother, TheChildComingNearSendsHerToTheOtherSpotAtOnce) {
    GhostWorld w;
    w.MakeChild({-8, -8, 0});
    auto* g = w.MakeGhost<Ghost_Grandmother>("Grandmother", {0, 0, 0}, {{-3, 0, 0}, {3, 0, 0}},
                                             {.sounds = {"FootprintSound", "BreathSound"}});
    // Aims her at x = 3, so that the switch to spot 0 at x = -3 shows as a reversal.
    g->currentMoveSpotIndex = 1;
    w.Seconds(0.5f);
    ASSERT_GT(g->transform().position().x, 0.3f);
    g->EnterNearPlayer(w.child);
    EXPECT_EQ(g->currentMoveSpotIndex, 0);
    w.Seconds(0.6f);
    EXPECT_LT(g->transform().position().x, 0.5f) << "turned back";
    g->ExitNearPlayer(w.child);
    EXPECT_EQ(g->currentMoveSpotIndex, 0) << "leaving changes nothing";

    w.Post(EVENT_TYPE::GAME_OVER);
    EXPECT_FALSE(g->breathSound->isPlaying());
    w.Post(EVENT_TYPE::GAME_REVIVE);
    EXPECT_TRUE(g->breathSound->isPlaying());
    EXPECT_TRUE(g->footprintSound->isPlaying());
}
