// Mom freezes while a light holds her lit, a change taking effect only after it has
// held for seven frames; a door trigger ends her hunt.

#include <gtest/gtest.h>

#include "GhostTestWorld.h"
#include "ghosts/Ghost_Mom.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "player/Player.h"
#include "world/VisibleElement_Light.h"

using namespace duskhouse;

using namespace ghosttest;

namespace {

// Puts Mom, a child to her left and a switchable lamp in one GhostWorld, so that tests can light
// or darken her by enabling the lamp and then count frames. Light reaches her through her sensor,
// shows up in isRaiseLightEvent, and only later changes the agent's isStopped, which is what
// Stopped reads. Tests therefore call FramesUntilSeen first and count the delay from there.
// Near-zone and door contacts are called directly on her.
struct MomWorld : GhostWorld {
    MomWorld() {
        MakeChild({-6, 0, 0});
        world.BeginConstruction();
        GameObject* o = world.CreateObject("Lamp");
        o->transform().SetPosition({3, 0, 0});
        lamp = o->AddComponent<Light2D>();
        lamp->type = LightType2D::Point;
        lamp->color = {1, 1, 1, 1};
        lamp->outerRadius = 4;
        lamp->shadowsEnabled = false;
        // The lamp starts off, so Mom begins dark and walking, and each test chooses the frame on
        // which the light comes on.
        lamp->SetEnabled(false);
        world.EndConstruction();
        world.ActivateBuilt(o);
        mom = MakeGhost<Ghost_Mom>(
            "Mom", {3, 0, 0}, {{3, 4, 0}, {3, -4, 0}},
            {.sounds = {"FootprintSound", "BreathSound"}, .speed = 1.0f, .lightSensor = {0.5f, 0.6f}});
        mom->breathSound->loop = true;
        world.Frame();
    }
    bool Stopped() const { return mom->navMeshAgent->isStopped; }
    // Frames until Mom's own update first sees the lamp's new state.
    int FramesUntilSeen(bool lit) {
        int n = 0;
        // The cap keeps a change that never arrives from hanging the test. A result of 10 counts
        // as not seen, which is why the first test asserts less than 10.
        while (mom->isRaiseLightEvent != lit && n < 10) {
            world.Frame();
            ++n;
        }
        return n;
    }
    Light2D* lamp = nullptr;
    Ghost_Mom* mom = nullptr;
};

}  // namespace

TEST(GhostMom, ABeamHeldOnHerStopsHerOnTheSeventhFrameAndDarknessStartsHerAgainAsLate) {
    MomWorld w;
    ASSERT_FALSE(w.Stopped());
    ASSERT_TRUE(w.mom->breathSound->isPlaying());
    w.lamp->SetEnabled(true);
    ASSERT_LT(w.FramesUntilSeen(true), 10);
    // The frame that first saw the light is not counted. Six more frames must leave her walking,
    // and the one after them stops her.
    for (int i = 1; i < 7; ++i) {
        w.world.Frame();
        ASSERT_FALSE(w.Stopped()) << "frame " << i << " after lit was seen";
    }
    w.world.Frame();
    EXPECT_TRUE(w.Stopped());
    EXPECT_EQ(w.mom->anim->speed, 0.0f);
    EXPECT_TRUE(w.mom->breathSound->isPaused());
    const Vector3 frozen = w.mom->transform().position();
    w.Seconds(1);
    EXPECT_EQ(w.mom->transform().position(), frozen);
    EXPECT_EQ(w.mom->navMeshAgent->destination(),
              w.mom->moveSpots[w.mom->currentMoveSpotIndex]->transform().position())
        << "the destination is still set while she stands";

    w.lamp->SetEnabled(false);
    w.FramesUntilSeen(false);
    w.world.RunFrames(6);
    EXPECT_TRUE(w.Stopped());
    w.world.Frame();
    EXPECT_FALSE(w.Stopped());
    EXPECT_EQ(w.mom->anim->speed, w.mom->animSpped);
    EXPECT_TRUE(w.mom->breathSound->isPlaying() && !w.mom->breathSound->isPaused())
        << "the breath carries on";
}

TEST(GhostMom, ABeamSweepingOverHerInFewerThanSevenFramesNeverStopsHer) {
    MomWorld w;
    w.lamp->SetEnabled(true);
    w.FramesUntilSeen(true);
    // The light has now been seen and held for three more frames, short of seven. The 20 frames
    // that follow would expose a stop that was left pending after the lamp went out.
    w.world.RunFrames(3);
    w.lamp->SetEnabled(false);
    for (int i = 0; i < 20; ++i) {
        w.world.Frame();
        ASSERT_FALSE(w.Stopped()) << "frame " << i;
    }
}

TEST(GhostMom, LitMeansMoreThanTheThresholdOfHerLit) {
    MomWorld w;
    // The value goes straight into the sensor and IsLit is read with no frame between, so neither
    // the lamp nor the delay plays a part. Exactly 0.9 is still dark, as the comparison is strict.
    w.mom->lightSensor->Report(0.9f);
    EXPECT_FALSE(w.mom->IsLit());
    w.mom->lightSensor->Report(0.91f);
    EXPECT_TRUE(w.mom->IsLit());
}

TEST(GhostMom, EnteringOrLeavingHerNearZoneAppliesTheLightAtOnceAndSendsHerAtTheChild) {
    MomWorld w;
    w.lamp->SetEnabled(true);
    w.FramesUntilSeen(true);
    // Two frames after the light was seen the stop is still waiting, so a stop right after
    // EnterNearPlayer can only come from that call.
    w.world.RunFrames(2);
    ASSERT_FALSE(w.Stopped()) << "the change is still pending";
    w.mom->EnterNearPlayer(w.child);
    EXPECT_TRUE(w.Stopped()) << "applied without the delay";
    w.lamp->SetEnabled(false);
    w.FramesUntilSeen(false);
    w.world.RunFrames(7);
    ASSERT_FALSE(w.Stopped());
    w.Seconds(0.5f);
    EXPECT_EQ(w.mom->navMeshAgent->destination(), w.child->transform().position());
    EXPECT_LT(w.mom->transform().position().x, 3.0f) << "walking at the child";
}

TEST(GhostMom, HuntingAndLitSheTurnsToTheChildsSideOnceAndHoldsIt) {
    MomWorld w;
    w.mom->onlyFollowPlayer = true;
    // Starts her on a facing other than 1, so that the 1 expected below proves she turned.
    w.mom->ChangeAniDir(3, true);
    w.lamp->SetEnabled(true);
    w.FramesUntilSeen(true);
    EXPECT_EQ(GhostWorld::Dir(*w.mom), 1) << "the child is to her left";
    w.child->transform().SetPosition({8, 0, 0});
    // Ten frames outlast the seven-frame delay, and the child now stands on her right. A facing
    // that still followed the child would have changed by now.
    w.world.RunFrames(10);
    EXPECT_EQ(GhostWorld::Dir(*w.mom), 1) << "no swap while lit";
}

TEST(GhostMom, ADoorTriggerEndsHerHuntForGood) {
    MomWorld w;
    w.mom->onlyFollowPlayer = true;
    w.world.RunFrames(3);
    EXPECT_EQ(w.mom->navMeshAgent->destination(), w.child->transform().position());
    GameObject* chair = w.world.CreateObject("Chair");
    // The chair lacks the DoorTrigger tag, so touching it must leave the hunt on.
    w.mom->EnterDoor(chair);
    EXPECT_TRUE(w.mom->onlyFollowPlayer);
    GameObject* door = w.world.CreateObject("Door");
    door->tag = "DoorTrigger";
    // Puts her in the near state first, so that FreeMove below shows the door ending that state as
    // well as the hunt.
    w.mom->EnterNearPlayer(w.child);
    w.mom->EnterDoor(door);
    EXPECT_FALSE(w.mom->onlyFollowPlayer);
    EXPECT_EQ(w.mom->state, Ghost::GhostState::FreeMove);
    w.world.RunFrames(3);
    EXPECT_EQ(w.mom->navMeshAgent->destination(),
              w.mom->moveSpots[w.mom->currentMoveSpotIndex]->transform().position());
}

TEST(GhostMom, GameOverHaltsHerAnimationDropsAPendingChangeAndSilencesHer) {
    MomWorld w;
    w.lamp->SetEnabled(true);
    w.FramesUntilSeen(true);
    w.Post(EVENT_TYPE::GAME_OVER);
    EXPECT_EQ(w.mom->anim->speed, 0.0f);
    EXPECT_FALSE(w.mom->breathSound->isPlaying());
    // Ten frames would be enough for the pending stop to land had it survived. Her halt shows in
    // the animator speed, while isStopped stays false.
    w.world.RunFrames(10);
    EXPECT_FALSE(w.Stopped()) << "the pending stop was dropped";
    w.Post(EVENT_TYPE::GAME_REVIVE);
    EXPECT_FALSE(w.mom->isGameOver);
}

TEST(GhostMom, ABlinkingBeamHoldsSteadyWhileSheIsInReachOfTheChild) {
    MomWorld w;
    w.world.BeginConstruction();
    GameObject* o = w.world.CreateObject("Beam", w.child);
    auto* beam = o->AddComponent<VisibleElement_Light>();
    w.world.EndConstruction();
    w.world.ActivateBuilt(o);
    w.player->flashLight = beam;
    struct Case {
        float childX;
        bool held;
    };
    // Mom stands near x = 3 (she walks her route up and down it); her reach is 8 units.
    for (Case c : {Case{-6, false}, Case{-2, true}, Case{9, true}, Case{14, false}}) {
        // With Mom near x = 3 the cases lie about 9, 5, 6 and 11 units away, so the reach of 8 is
        // crossed inward and outward, with the child on either side of her.
        w.child->transform().SetPosition({c.childX, 0, 0});
        w.world.RunFrames(2);
        EXPECT_EQ(beam->holdingSteady(), c.held) << "child at x = " << c.childX;
    }
    w.child->transform().SetPosition({-2, 0, 0});
    w.world.RunFrames(2);
    ASSERT_TRUE(beam->holdingSteady());
    // GameOver is called directly and no frame follows, so the beam must be released inside the
    // call. The same holds for SetActive(false) below.
    w.mom->GameOver();
    EXPECT_FALSE(beam->holdingSteady()) << "a caught child gets the blink back";
    w.mom->GameRevive();
    w.world.RunFrames(2);
    ASSERT_TRUE(beam->holdingSteady());
    w.mom->gameObject().SetActive(false);
    EXPECT_FALSE(beam->holdingSteady()) << "gone, she lets go";
}
