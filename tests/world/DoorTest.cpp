// Doors: what the child meets when it walks into one, and what callback lists do to them.

#include <gtest/gtest.h>

#include "WorldTestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"

namespace {

using namespace worldtest;

// The child below a door at y = 1, walking up until the door answers.
struct Bump {
    PropWorld w;
    PropWorld::DoorParts d;
    // Moment of the bump, in world time. The RunTo calls in the door tests count from here.
    double contactTime = 0;
    // The child starts at y = 0 and the door at y = 1, and one frame passes with no joystick
    // input, so the bump comes from the walk that WalkInto starts.
    Bump(bool isLock, bool autoClose) {
        w.MakeSolidChild({0, 0, 0});
        d = w.MakeDoor({0, 1, 0}, isLock, autoClose);
        w.world.Frame();
    }
    // Walks up until `sfx` starts; the time of that frame.
    bool WalkInto(SFX sfx) {
        // The drag is not released here. After WalkInto returns the child goes on pressing upward,
        // and a test that wants it to stop must call DragEnd itself.
        w.Drag(Vector3::up());
        // The wait gives up after 2 s, and contactTime is then set although nothing was bumped.
        // That is why the result is read from the sound again and callers assert it. The sound
        // must be silent on entry, or the wait ends before the child has moved.
        w.RunUntil([&] { return w.sound->IsPlayingSFX(sfx); }, 2.0f);
        contactTime = w.world.time().time;
        return w.sound->IsPlayingSFX(sfx);
    }
    double Since() const { return w.world.time().time - contactTime; }
    // `t` counts from the bump, not from the previous call: RunTo(0.68) followed by RunTo(0.72)
    // advances about 0.04 s. The 1e-6 absorbs rounding in the summed frame times, which could
    // otherwise cost one extra frame.
    void RunTo(double t) {
        while (Since() < t - 1e-6) w.world.Frame();
    }
};

TEST(Door, BumpingAnOrdinaryDoorOpensItAfterItsSoundAndLetsTheChildThrough) {
    Bump b(false, false);
    ASSERT_TRUE(b.WalkInto(SFX::OpenDoor)) << "the open sound plays in the frame of the bump";
    EXPECT_TRUE(b.d.door->currentOpening);
    // 0.68 and 0.72 bracket the swing at 0.7 s. The margin leaves room for whole frames, so the
    // checks do not hang on one exact frame.
    b.RunTo(0.68);
    EXPECT_FALSE(b.d.anim->GetBool("isOpen"));
    EXPECT_LT(b.w.child->transform().position().y, 0.8f) << "held back while the door is shut";
    b.RunTo(0.72);
    EXPECT_TRUE(b.d.anim->GetBool("isOpen"));
    // The swing and the clearing of the doorway are two steps: the animator changes at 0.7 s, the
    // blocker goes half a second later.
    EXPECT_TRUE(b.d.blocker->activeSelf());
    b.RunTo(1.18);
    EXPECT_TRUE(b.d.blocker->activeSelf());
    b.RunTo(1.22);
    EXPECT_FALSE(b.d.blocker->activeSelf()) << "the way is free 1.2 s after the bump";
    EXPECT_FALSE(b.d.door->currentOpening);
    // No new input is needed here, because the drag begun in WalkInto is still held.
    b.w.Seconds(1.0f);
    EXPECT_GT(b.w.child->transform().position().y, 1.8f) << "the child walked on through the doorway";
    EXPECT_TRUE(b.d.anim->GetBool("isOpen")) << "the door stays open";
}

TEST(Door, ALockedDoorRattlesOnEveryBumpStaysShutAndStillTellsItsList) {
    Bump b(true, false);
    int told = 0;
    // The comparison adds 1 when the reported object is the child and 0 otherwise, so `told`
    // counts the child's bumps and would miss a call made for something else.
    b.d.door->onCollisionDoor.AddListener([&](const Collision2D* c) { told += c->gameObject == b.w.child; });
    ASSERT_TRUE(b.WalkInto(SFX::LockDoor));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(b.w.sound->IsPlayingSFX(SFX::OpenDoor));
    // Two seconds of steady pushing is well past the 1.2 s an ordinary door needs, so an opening
    // started by mistake would have finished by now.
    b.w.Seconds(2.0f);
    EXPECT_TRUE(b.d.blocker->activeSelf());
    EXPECT_FALSE(b.d.anim->GetBool("isOpen"));
    EXPECT_LT(b.w.child->transform().position().y, 0.8f);

    // The child has to step back first: the list is told when a contact begins. The final count of
    // 2 also shows that the long push and the retreat added no calls.
    b.w.DragEnd();
    b.w.Drag(Vector3::down());
    b.w.Seconds(0.3f);
    b.w.DragEnd();
    ASSERT_TRUE(b.WalkInto(SFX::LockDoor)) << "a second bump rattles again";
    EXPECT_EQ(told, 2);
}

TEST(Door, AOneWayDoorWalksTheChildThroughClosesAndStaysLocked) {
    Bump b(false, true);
    ASSERT_TRUE(b.WalkInto(SFX::OpenDoor));
    // With the joystick released, the movement that follows comes from the door's forced walk and
    // not from the player.
    b.w.DragEnd();
    EXPECT_FALSE(b.d.door->isLock);
    b.RunTo(0.72);
    // Both flags flip with the swing at 0.7 s. From then on a bump meets a locked door, and the
    // one-way passage cannot run twice.
    EXPECT_TRUE(b.d.door->isLock) << "locked behind the child as it swings";
    EXPECT_FALSE(b.d.door->autoClose);
    // This doorway clears at 1.0 s, earlier than the 1.2 s of an ordinary door.
    b.RunTo(0.98);
    EXPECT_TRUE(b.d.blocker->activeSelf());
    b.RunTo(1.02);
    EXPECT_FALSE(b.d.blocker->activeSelf()) << "free after 1.0 s";
    EXPECT_TRUE(b.w.player->curForceMoving);

    // The walk is awaited by its flag and not by a fixed time. The assert after it matters, since
    // the end position and the closing times below mean nothing while the child still moves.
    b.w.RunUntil([&] { return !b.w.player->curForceMoving; }, 5.0f);
    ASSERT_FALSE(b.w.player->curForceMoving);
    const Vector3 end = b.w.child->transform().position();
    EXPECT_NEAR(end.x, 0.0f, 0.25f);
    EXPECT_NEAR(end.y, 3.0f, 0.25f) << "two units beyond the doorway, upward";
    EXPECT_GT(b.w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE), 0);
    EXPECT_EQ(b.w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE_END), 2) << "one per leg";
    EXPECT_TRUE(b.w.sound->IsPlayingSFX(SFX::CloseDoor));
    EXPECT_FALSE(b.d.anim->GetBool("isOpen"));
    // The closing is timed from the frame in which the forced walk ended. The blocker must still
    // be off at 0.18 s and back at 0.22 s.
    const double closed = b.w.world.time().time;
    while (b.w.world.time().time - closed < 0.18) b.w.world.Frame();
    EXPECT_FALSE(b.d.blocker->activeSelf());
    while (b.w.world.time().time - closed < 0.22) b.w.world.Frame();
    EXPECT_TRUE(b.d.blocker->activeSelf()) << "blocks again 0.2 s after it swung shut";

    // Back down: the door only rattles now.
    b.w.Drag(Vector3::down());
    // The child stands near y = 3 and the door is at y = 1, so it reaches the door from above
    // within the 2 s limit.
    b.w.RunUntil([&] { return b.w.sound->IsPlayingSFX(SFX::LockDoor); }, 2.0f);
    EXPECT_TRUE(b.w.sound->IsPlayingSFX(SFX::LockDoor));
    b.w.Seconds(1.5f);
    EXPECT_GT(b.w.child->transform().position().y, 1.0f) << "still on the far side";
    EXPECT_TRUE(b.d.blocker->activeSelf());
}

TEST(Door, ClosingDuringAnOpeningCancelsItsRest) {
    PropWorld w;
    auto d = w.MakeDoor({0, 0, 0}, false, false);
    w.Seconds(0.5f);

    d.door->Open();
    // 0.9 s lies between the swing at 0.7 s and the clearing at 1.2 s: one step is done and the
    // other still pending when Close comes.
    w.Seconds(0.9f);
    EXPECT_TRUE(d.anim->GetBool("isOpen"));
    d.door->Close();
    EXPECT_FALSE(d.door->currentOpening);
    // This reaches 1.9 s after Open, past the 1.2 s at which the cancelled step was due.
    w.Seconds(1.0f);
    EXPECT_TRUE(d.blocker->activeSelf()) << "the pending clearing of the doorway never happens";
    EXPECT_FALSE(d.anim->GetBool("isOpen"));

    // CloseImmediate keeps the opening flag, so Open is ignored until a Close.
    d.door->Open();
    // At 0.3 s neither step has run yet, so CloseImmediate interrupts an opening that has made no
    // visible change.
    w.Seconds(0.3f);
    d.door->CloseImmediate();
    EXPECT_TRUE(d.blocker->activeSelf());
    EXPECT_TRUE(d.door->currentOpening);
    w.Seconds(0.2f);
    d.door->Open();
    EXPECT_FALSE(w.sound->IsPlayingSFX(SFX::OpenDoor));
    // Longer than a whole opening: neither the interrupted Open nor the ignored one may swing the
    // door late.
    w.Seconds(1.5f);
    EXPECT_FALSE(d.anim->GetBool("isOpen"));
    // Close clears the opening flag, which is what lets the Open right after it through.
    d.door->Close(false);
    d.door->Open();
    EXPECT_TRUE(w.sound->IsPlayingSFX(SFX::OpenDoor));
    w.Seconds(1.3f);
    EXPECT_FALSE(d.blocker->activeSelf());
}

TEST(Door, ADoorCreatedOpenSwingsOpenSilentlyAndFreesTheWay) {
    PropWorld w;
    w.world.BeginConstruction();
    auto* root = w.world.CreateObject("OpenDoor");
    auto* anim = root->AddComponent<Animator>();
    anim->controller = Controller(kDoorController, "door-bare");
    auto* blocker = w.world.CreateObject("Collision", root);
    auto* door = root->AddComponent<Door>();
    door->collisionObject = blocker;
    door->doorAnimator = anim;
    // This must be set before ActivateBuilt, because activation is what starts the silent opening.
    door->closeAtFirst = false;
    w.world.EndConstruction();
    w.world.ActivateBuilt(root);
    EXPECT_FALSE(w.sound->IsPlayingSFX(SFX::OpenDoor));
    // Just past the 1.2 s of a normal opening, so both of its steps are due.
    w.Seconds(1.25f);
    EXPECT_TRUE(anim->GetBool("isOpen"));
    EXPECT_FALSE(blocker->activeSelf());
}

TEST(Door, AMissingBlockerOrAnimatorSkipsThatStepWithOneLineNamingIt) {
    LogCapture log;
    PropWorld w;
    auto d = w.MakeDoor({0, 0, 0}, false, false, /*withBlocker=*/false, /*withAnimator=*/false);
    // Open, Close and Open again need the absent parts several times, yet one line per part is
    // expected: the report is made once and not on each use.
    d.door->Open();
    w.Seconds(1.5f);
    d.door->Close();
    w.Seconds(0.5f);
    d.door->Open();
    w.Seconds(1.5f);
    EXPECT_EQ(log.Count("Door: Door.doorAnimator is not set; that step is skipped"), 1u);
    EXPECT_EQ(log.Count("Door: Door.collisionObject is not set; that step is skipped"), 1u);
    EXPECT_FALSE(d.door->currentOpening) << "the rest of the opening still ran";
}

TEST(Door, ACallbackListNamingAnOperationADoorLacksFailsToLoad) {
    World world;
    std::string message;
    try {
        BuildScene(world, *SceneData::FromText(
                              R"({"objects":[{"name":"Door","components":[{"type":"Door"}]},
                {"name":"Zone","components":[{"type":"Door","onCollisionDoor":[
                  {"target":"Door","component":"Door","op":"Opne"}]}]}]})",
                              "room.json"));
    } catch (const SceneDataError& e) {
        // If nothing is thrown the message stays empty and the comparison below fails, so a silent
        // load cannot pass.
        message = e.what();
    }
    EXPECT_EQ(message, "room.json: Zone: Door.onCollisionDoor[0].op: Door has no operation 'Opne'");
    // The first object, Door, is valid by itself, but the failed load must not leave it behind in
    // the world.
    EXPECT_EQ(world.objectCount(), 0u);
}

}  // namespace

namespace {
using namespace worldtest;

TEST(Door, ACallToADoorDestroyedWithItsPieceDoesNothingAndSaysSo) {
    PropWorld w;
    BuildScene(
        w.world,
        *SceneData::FromText(
            R"({"objects":[{"name":"Piece","children":[{"name":"Door","components":[{"type":"Door"}]}]},
                {"name":"Zone","components":[{"type":"Door","onCollisionDoor":[
                  {"target":"Piece/Door","component":"Door","op":"ControlIsLock","arg":true}]}]}]})",
            "room.json"));
    auto* zone = w.world.FindObject("Zone")->GetComponent<Door>();
    // Destroying the piece takes the door beneath it as well, while the zone's list still names
    // that door.
    w.world.Destroy(w.world.FindObject("Piece"));
    w.world.Frame();
    // Capturing starts after the load and the destruction, so the single line counted below can
    // only come from the call itself.
    LogCapture log;
    Collision2D record;
    zone->onCollisionDoor.Invoke(&record);
    EXPECT_EQ(log.Count("Piece/Door.Door.ControlIsLock: the target is gone; call skipped"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
