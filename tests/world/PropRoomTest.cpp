// The prop room played with the arrow keys: its doors, the bed and the props answer
// the child walking up to them, through the triggers the scene wires.

#include <gtest/gtest.h>

#include <functional>

#include "audio/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/lighting/Light2D.h"
#include "player/Player.h"
#include "world/Door.h"
#include "world/EventPropFlags.h"
#include "world/Object_Bed.h"
#include "world/Object_Fireplace.h"
#include "world/Object_FishBowl.h"
#include "world/Object_Frame.h"
#include "world/Object_TV.h"

using namespace duskhouse;

namespace {

using namespace engine;

// Each test builds its own room and steers the child with scripted keys, stepping the headless
// world a frame at a time and reading flags, sounds and positions in between. The prop flags and
// the scripted keys are static and outlive the world, so the constructor resets the flags and the
// destructor lets the keys go.
struct PropRoom {
    World world;
    LogCapture log;
    PropRoom() : world(Config()) {
        // The flags must be cleared before the scene loads, or a prop could start out in the state
        // the previous test left it in.
        EventPropFlags::ResetForNewGame();
        Object_TV::isOn = false;
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("PropRoom");
        world.RunFrames(2);
        child = world.FindObject("Child");
    }
    ~PropRoom() {
        // A failed ASSERT leaves the test body at once, possibly between a key press and its
        // release. Letting the arrows go here keeps such a key from staying down in the next test.
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) Input::ScriptKey(k, false);
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    Vector3 At() const { return child->transform().position(); }
    // Holds `key` until `done` or `seconds` pass, then lets go; whether `done` held.
    bool Hold(Key key, const std::function<bool()>& done, float seconds = 6.0f) {
        // The condition is asked after each frame, never before the first, so the key has acted at
        // least once. The default 6 seconds give at most 360 frames.
        Input::ScriptKey(key, true);
        bool ok = false;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            world.Frame();
            // The assignment is intended: `ok` keeps the last answer, so it is still false when
            // the time runs out.
            if ((ok = done())) break;
        }
        Input::ScriptKey(key, false);
        // One more frame lets the game see the key released. The world is therefore one frame past
        // the moment when `done` held.
        world.Frame();
        return ok;
    }
    bool Playing(SFX s) const { return SoundManager::Instance()->IsPlayingSFX(s); }
    Door* DoorNamed(const char* name) const { return world.FindObject(name)->GetComponent<Door>(); }
    bool Blocking(const char* door) const {
        // Reads the active flag of the door's "Collision" child, which stands for the door being
        // shut to the child.
        return world.FindObject(std::string(door) + "/Collision")->activeSelf();
    }
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60)); }

    GameObject* child = nullptr;
};

TEST(PropRoom, BumpingTheOrdinaryDoorOpensItAndTheChildWalksThrough) {
    PropRoom r;
    bool heard = false;
    ASSERT_TRUE(r.Hold(Key::Up, [&] {
        // IsPlayingSFX answers for the present moment, so the condition samples it on every frame
        // and remembers a hit. The sound may be over by the time the child gets past y 0.5.
        heard = heard || r.Playing(SFX::OpenDoor);
        return r.At().y > 0.5f;
    })) << "the child reaches the parlour";
    EXPECT_TRUE(heard);
    EXPECT_TRUE(r.world.FindObject("OrdinaryDoor")->GetComponent<Animator>()->GetBool("isOpen"));
    EXPECT_FALSE(r.Blocking("OrdinaryDoor"));
    EXPECT_TRUE(r.world.FindObject("Child/Flashlight")->activeSelf())
        << "picked up the flashlight on the way";
}

TEST(PropRoom, TheLockedDoorRattlesAndStaysShut) {
    PropRoom r;
    // Walks along the hall first, so that going up from x 0 meets the locked door.
    ASSERT_TRUE(r.Hold(Key::Right, [&] { return r.At().x >= 0.0f; }));
    ASSERT_TRUE(r.Hold(Key::Up, [&] { return r.Playing(SFX::LockDoor); }));
    // Hold let go of the key once the rattle was heard. Pressing again for 2 seconds, 120 frames,
    // shows that continued pushing does not get the child through either.
    Input::ScriptKey(Key::Up, true);
    r.Seconds(2.0f);
    Input::ScriptKey(Key::Up, false);
    EXPECT_LT(r.At().y, -1.2f) << "still in the hall";
    EXPECT_TRUE(r.Blocking("LockedDoor"));
    EXPECT_FALSE(r.Playing(SFX::OpenDoor));
}

// The hall to the parlour through the one-way door; the child ends beyond it.
void ThroughTheOneWayDoor(PropRoom& r) {
    // ASSERT macros need a void function and return from this one alone, so a failure here is
    // recorded while the calling test carries on.
    ASSERT_TRUE(r.Hold(Key::Right, [&] { return r.At().x >= 5.0f; }));
    ASSERT_TRUE(r.Hold(Key::Up, [&] { return r.Playing(SFX::OpenDoor); }));
    Player* p = Player::Instance();
    // The door takes over the child some time after its opening sound; the forced walk has to be
    // under way 1.1 seconds later.
    r.Seconds(1.1f);
    ASSERT_TRUE(p->curForceMoving) << "the door walks the child";
    // The limit of 300 frames, 5 seconds, makes a walk that never ends fail the next check instead
    // of hanging the test.
    for (int i = 0; i < 300 && p->curForceMoving; ++i) r.world.Frame();
    ASSERT_FALSE(p->curForceMoving);
}

TEST(PropRoom, TheOneWayDoorWalksTheChildThroughClosesAndStaysLocked) {
    PropRoom r;
    ThroughTheOneWayDoor(r);
    EXPECT_NEAR(r.At().x, 5.0f, 0.3f);
    EXPECT_NEAR(r.At().y, 1.0f, 0.3f);
    EXPECT_TRUE(r.Playing(SFX::CloseDoor));
    // The closing sound comes first; the collision is given 18 more frames before it is checked.
    r.Seconds(0.3f);
    EXPECT_TRUE(r.Blocking("OneWayDoor"));
    EXPECT_TRUE(r.DoorNamed("OneWayDoor")->isLock);
    // From the parlour side the same door must now answer with the locked sound, and a further 1.5
    // seconds of pushing must not bring the child back to the hall.
    ASSERT_TRUE(r.Hold(Key::Down, [&] { return r.Playing(SFX::LockDoor); }));
    Input::ScriptKey(Key::Down, true);
    r.Seconds(1.5f);
    Input::ScriptKey(Key::Down, false);
    EXPECT_GT(r.At().y, -0.85f) << "no way back";
}

TEST(PropRoom, TheBedMovesOnlyWhileTheChildPushesItAndOpensTheLockedDoorAtItsMark) {
    PropRoom r;
    ThroughTheOneWayDoor(r);
    GameObject* bed = r.world.FindObject("Bed");
    GameObject* drag = r.world.FindObject("Bed/Drag");
    const float home = bed->transform().position().x;
    ASSERT_TRUE(r.Hold(Key::Right, [&] { return r.At().x >= 8.2f; }));
    ASSERT_TRUE(r.Hold(Key::Up, [&] { return r.At().y >= 1.8f; }));
    // Compared exactly, since a bed nobody pushes must not drift at all.
    EXPECT_EQ(bed->transform().position().x, home) << "walking about does not move it";

    // The key is scripted directly rather than through Hold, because the scraping object has to be
    // checked while the key is still down.
    Input::ScriptKey(Key::Left, true);
    r.Seconds(1.5f);
    const float pushed = bed->transform().position().x;
    EXPECT_LT(pushed, home - 0.5f);
    EXPECT_TRUE(drag->activeSelf()) << "scraping while it moves";
    Input::ScriptKey(Key::Left, false);
    r.Seconds(0.1f);
    EXPECT_FALSE(drag->activeSelf());
    const float rest = bed->transform().position().x;
    r.Seconds(1.0f);
    EXPECT_EQ(bed->transform().position().x, rest) << "still once the child lets go";
    EXPECT_TRUE(r.DoorNamed("LockedDoor")->isLock);

    // The second push ends on the frame the lock opens, within 8 seconds. The lock was still
    // closed after the first push, so it is the bed's further travel that opens it.
    ASSERT_TRUE(r.Hold(
        Key::Left, [&] { return !r.DoorNamed("LockedDoor")->isLock; }, 8.0f))
        << "pushed home, the bed unlocks the locked door";
    EXPECT_LT(bed->transform().position().x, 3.6f);
}

TEST(PropRoom, TheHallsPropsAnswerTheChildWalkingUpToThem) {
    PropRoom r;
    // West: the fish bowl falls off its table, and the fish dies a little later.
    ASSERT_TRUE(r.Hold(Key::Left, [&] { return Object_FishBowl::isDrop; }));
    EXPECT_TRUE(r.Playing(SFX::BreakFishBowl));
    // Checked right after the fall, so that the later check proves a delay between the bowl
    // breaking and the fish dying.
    EXPECT_FALSE(Object_FishBowl::isDeathFish);
    r.Seconds(3.0f);
    EXPECT_TRUE(Object_FishBowl::isDeathFish);
    EXPECT_TRUE(r.world.FindObject("FishBowl/Fish")->GetComponent<Animator>()->IsInState("Dead"));
    EXPECT_TRUE(r.world.FindObject("FishBowl")->GetComponent<Animator>()->IsInState("Broken"));
    // Under the photograph: it drops.
    ASSERT_TRUE(r.Hold(Key::Right, [&] { return r.At().x >= -2.5f; }));
    ASSERT_TRUE(r.Hold(Key::Up, [&] { return Object_Frame::isDrop; }));
    EXPECT_TRUE(r.Playing(SFX::DropFrame));
    // East: the television comes on.
    ASSERT_TRUE(r.Hold(Key::Down, [&] { return r.At().y <= -5.0f; }));
    ASSERT_TRUE(r.Hold(
        Key::Right, [&] { return Object_TV::isOn; }, 8.0f));
    r.Seconds(0.2f);
    EXPECT_TRUE(r.world.FindObject("TV/Glow")->activeSelf());
    EXPECT_TRUE(r.world.FindObject("TV/Noise")->GetComponent<AudioSource>()->isPlaying());
}

TEST(PropRoom, TheParloursFireGoesOutThePortraitWatchesAndHandsSlapTheWall) {
    PropRoom r;
    GameObject* fire = r.world.FindObject("Fireplace/FireLight/Glow");
    // Both parts must hold on the same frame: the fire out and the child well into the parlour,
    // above y 3.5.
    ASSERT_TRUE(r.Hold(
        Key::Up, [&] { return !Object_Fireplace::isOn && r.At().y > 3.5f; }, 8.0f))
        << "the fire dies as the child comes close";
    EXPECT_TRUE(r.Playing(SFX::FirePlaceOff));
    r.Seconds(1.2f);
    EXPECT_FALSE(fire->GetComponent<Light2D>()->enabled()) << "its light faded out";

    GameObject* eye = r.world.FindObject("Portrait/EyeL/Eye");
    // The resting position is copied as a value, a fixed mark to measure the eye against while it
    // moves.
    const Vector3 rest = r.world.FindObject("Portrait/EyeL/Rest")->transform().position();
    EXPECT_NEAR(eye->transform().position().x, rest.x, 1e-4f)
        << "at rest while the child is out of its sight";
    // The two stops, x -2.5 and x 2.5, lie on either side of the portrait, so the eye has to pass
    // from left of its rest to right of it.
    ASSERT_TRUE(r.Hold(Key::Right, [&] { return r.At().x >= -2.5f; }));
    r.Seconds(0.5f);
    EXPECT_LT(eye->transform().position().x, rest.x - 0.005f) << "looking left, at the child";
    ASSERT_TRUE(r.Hold(Key::Right, [&] { return r.At().x >= 2.5f; }));
    r.Seconds(0.5f);
    EXPECT_GT(eye->transform().position().x, rest.x + 0.005f) << "the eyes followed the child right";

    GameObject* left = r.world.FindObject("HandPrints/Left");
    GameObject* last = r.world.FindObject("HandPrints/Mark5");
    EXPECT_FALSE(left->activeSelf());
    ASSERT_TRUE(r.Hold(
        Key::Right, [&] { return left->activeSelf(); }, 8.0f))
        << "the first hand slaps the wall";
    EXPECT_TRUE(r.Playing(SFX::HandHit));
    // The last print must still be hidden at the first slap; otherwise its appearance 1.8 seconds
    // later would not show that the prints come in sequence.
    EXPECT_FALSE(last->activeSelf());
    r.Seconds(1.8f);
    EXPECT_TRUE(last->activeSelf()) << "and the small prints follow one by one";
}

}  // namespace
