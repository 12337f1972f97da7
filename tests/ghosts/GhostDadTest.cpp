// Dad walks only while the child moves, whether by the joystick or a forced walk.

#include <gtest/gtest.h>

#include "GhostTestWorld.h"
#include "ghosts/Ghost_Dad.h"

using namespace duskhouse;

using namespace ghosttest;

namespace {

// Dad starts with the child already in his near zone. The zone is entered by a direct call, so the
// tests do not depend on the distance of 6 between them.
struct DadWorld : GhostWorld {
    DadWorld() {
        MakeChild({-6, 0, 0});
        dad = MakeGhost<Ghost_Dad>("Dad", {0, 0, 0}, {{0, 4, 0}, {0, -4, 0}},
                                   {.sounds = {"FootprintSound1", "FootprintSound2", "BreathSound"}});
        world.Frame();
        dad->EnterNearPlayer(child);
    }
    Vector3 At() const { return dad->transform().position(); }
    Ghost_Dad* dad = nullptr;
};

}  // namespace

TEST(GhostDad, WalksHisRouteOnlyBetweenAMoveStartAndItsEndWhetherDraggedOrForced) {
    DadWorld w;
    w.Seconds(0.5f);
    Vector3 before = w.At();
    EXPECT_EQ(before, Vector3{}) << "the child has not moved yet";

    struct Leg {
        EVENT_TYPE start, end;
    };
    // The same steps run for both pairs of events. The second leg is measured from where the first
    // one froze him, which is why before is read again after each end.
    for (Leg leg : {Leg{EVENT_TYPE::MOVE_DRAG, EVENT_TYPE::MOVE_DRAG_END},
                    Leg{EVENT_TYPE::PLAYER_FORCE_MOVE, EVENT_TYPE::PLAYER_FORCE_MOVE_END}}) {
        w.Post(leg.start, Vector3{1, 0, 0});
        EXPECT_TRUE(w.dad->isPlayerMove);
        EXPECT_EQ(w.dad->anim->speed, 1.0f);
        w.Seconds(0.5f);
        // Measured as a distance, since his two spots lie in opposite directions and either may be
        // the one he heads for.
        EXPECT_GT(Vector3::Distance(w.At(), before), 0.3f) << ToString(leg.start);
        w.Post(leg.end);
        EXPECT_EQ(w.dad->anim->speed, 0.0f);
        before = w.At();
        w.Seconds(0.5f);
        EXPECT_EQ(w.At(), before) << "frozen mid-step after " << ToString(leg.end);
    }
}

TEST(GhostDad, EnteringOrLeavingHisNearZoneFreezesHimUntilTheNextMove) {
    DadWorld w;
    w.Drag();
    w.Seconds(0.3f);
    // No MOVE_DRAG_END has been posted, so it is the zone change itself that clears isPlayerMove.
    w.dad->ExitNearPlayer(w.child);
    EXPECT_FALSE(w.dad->isPlayerMove);
    const Vector3 frozen = w.At();
    w.Seconds(0.3f);
    EXPECT_EQ(w.At(), frozen) << "the joystick is still held, but no new drag came";
    // Free, a released Dad finishes the way to the spot he had and stops there.
    w.Drag();
    w.Seconds(4);
    // Taken from the agent because the test does not know which spot he had. The other one is 8
    // away, so the second check, a second later, would catch him setting off for it.
    const Vector3 spot = w.dad->navMeshAgent->destination();
    EXPECT_LT(Vector3::Distance(w.At(), spot), 0.2f);
    w.Seconds(1);
    EXPECT_LT(Vector3::Distance(w.At(), spot), 0.2f);
}

TEST(GhostDad, GameOverSilencesHimAndReviveBringsBackHisBreath) {
    DadWorld w;
    // Started by hand so that the silence after the game over is a real change and not just how
    // the sound began.
    w.dad->breathSound->Play();
    w.Drag();
    w.Post(EVENT_TYPE::GAME_OVER);
    EXPECT_TRUE(w.dad->isGameOver);
    EXPECT_EQ(w.dad->anim->speed, 0.0f);
    EXPECT_FALSE(w.dad->breathSound->isPlaying());
    w.Post(EVENT_TYPE::GAME_REVIVE);
    EXPECT_FALSE(w.dad->isGameOver);
    EXPECT_TRUE(w.dad->breathSound->isPlaying());
}
