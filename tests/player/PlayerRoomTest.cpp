// The test room end to end: walk to the flashlight with the arrow keys, pick it up,
// and light what the beam points at.

#include <gtest/gtest.h>

#include "ghosts/Ghost_Baby.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/lighting/LightingSystem.h"
#include "player/Player.h"

using namespace duskhouse;

using namespace engine;

namespace {
EngineConfig HeadlessConfig() {
    EngineConfig config;
    config.headless = true;
    return config;
}
void LoadPlayerRoom(World& world) {
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("PlayerRoom");
    world.RunFrames(2);
}
}  // namespace

TEST(PlayerRoom, WalkingUpToTheFlashlightPicksItUpAndTheBeamLightsAhead) {
    World world(HeadlessConfig());
    LoadPlayerRoom(world);
    Player* player = Player::Instance();
    ASSERT_NE(player, nullptr);
    GameObject* item = world.FindObject("FlashlightItem");
    GameObject* held = world.FindObject("Child/Flashlight");
    ASSERT_TRUE(item && held);
    EXPECT_FALSE(held->activeSelf()) << "the child starts without it";

    Input::ScriptKey(Key::Up, true);
    for (int i = 0; i < 180 && item->activeSelf(); ++i) world.Frame();
    world.RunFrames(20);
    Input::ScriptKey(Key::Up, false);
    world.Frame();
    EXPECT_FALSE(item->activeSelf()) << "picked up";
    EXPECT_TRUE(held->activeSelf());
    EXPECT_EQ(player->anim->GetInteger("dir"), 4);
    EXPECT_TRUE(player->anim->GetBool("isOnLight"));

    // A patch of floor 1.5 units ahead of the beam is lit; the same distance behind is not.
    const Vector3 from = held->transform().position();
    const Vector3 up = held->transform().up();
    auto* ahead = world.CreateObject("Ahead")->AddComponent<LightEventReceiver2D>();
    ahead->transform().SetPosition(from + up * 1.5f);
    ahead->size = {0.4f, 0.4f};
    auto* behind = world.CreateObject("Behind")->AddComponent<LightEventReceiver2D>();
    behind->transform().SetPosition(from - up * 1.5f);
    behind->size = {0.4f, 0.4f};
    world.Frame();
    EXPECT_GT(ahead->lightAmount(), 0.9f);
    EXPECT_LT(behind->lightAmount(), 0.1f);
}

// The first touch after a load: the joystick appears under the finger and the child
// walks the way the finger moved from there, through the real pointer routing and layout.
TEST(PlayerRoom, TheFirstTouchAfterALoadSteersFromTheFinger) {
    World world(HeadlessConfig());
    LoadPlayerRoom(world);
    Player* player = Player::Instance();
    GameObject* back = world.FindObject("Canvas/TouchPanel/JoyBack");
    ASSERT_TRUE(player && back);
    const Vector3 start = player->transform().position();

    const Vector2 press{300, 500};
    Input::ScriptPointer({0, PointerPhase::Press, press});
    world.Frame();
    Input::ScriptPointer({0, PointerPhase::Drag, press + Vector2{120, 0}});
    world.RunFrames(30);
    EXPECT_TRUE(back->activeSelf());
    EXPECT_NEAR(back->transform().position().x, press.x, 0.5f);
    EXPECT_NEAR(back->transform().position().y, press.y, 0.5f);
    const Vector3 moved = player->transform().position() - start;
    EXPECT_GT(moved.x, 0.5f) << "walks right, the way the finger went";
    EXPECT_NEAR(moved.y, 0, 0.05f);
    Input::ScriptPointer({0, PointerPhase::Release, press + Vector2{120, 0}});
    world.Frame();
}

// A finger held still on the joystick keeps the child walking, and the Baby, who hears
// walking only as drags, must see it: walk into her room with one drag step, hold the
// finger still through her song and into her watch, and she comes for the child.
TEST(PlayerRoom, TheBabySeesAChildWalkingUnderAFingerHeldStill) {
    World world(HeadlessConfig());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("GhostRoom_Baby");
    world.RunFrames(2);
    Player* player = Player::Instance();
    GameObject* babyObject = world.FindObject("Baby");
    Ghost_Baby* baby = babyObject ? babyObject->GetComponent<Ghost_Baby>() : nullptr;
    ASSERT_TRUE(player && baby);
    const Vector2 press{300, 500};
    Input::ScriptPointer({0, PointerPhase::Press, press});
    world.Frame();
    Input::ScriptPointer({0, PointerPhase::Drag, press + Vector2{120, 0}});
    bool sang = false, seen = false;
    for (int frame = 0; frame < 900 && !seen; ++frame) {
        world.Frame();
        sang = sang || baby->isPlayMugunghwa;
        seen = baby->isMoveToPlayer;
    }
    EXPECT_TRUE(sang) << "the child reached her and she sang";
    EXPECT_TRUE(seen) << "walking on through her watch is seen";
    Input::ScriptPointer({0, PointerPhase::Release, press + Vector2{120, 0}});
    world.Frame();
}
