// The ending played through: the arrow key held from the start walks the child into
// the last ending show, which holds it while the ghosts become bodies, then on into
// the ending, which stores the game as finished and returns to the title.

#include <gtest/gtest.h>

#include <algorithm>

#include "EffectLog.h"
#include "core/SettingsKeys.h"
#include "ghosts/GameEnding.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/Image.h"
#include "player/Player.h"
#include "player/TouchPanel.h"
#include "ui/InGameUIController.h"
#include "world/Object_Fireplace.h"
#include "world/Object_FishBowl.h"
#include "world/Object_Frame.h"

using namespace duskhouse;

using namespace engine;

TEST(EndingRoom, TheShowHoldsTheChildThenTheEndingStoresTheClearAndReturnsToTheTitle) {
    // The props as a played game leaves them; the ending puts them back for the next.
    const bool fire = Object_Fireplace::isOn, bowl = Object_FishBowl::isDrop,
               frameDrop = Object_Frame::isDrop;
    Object_Fireplace::isOn = false;
    Object_FishBowl::isDrop = Object_Frame::isDrop = true;
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("EndingRoom");
    world.Frame();
    GameObject* child = world.FindObject("Child");
    auto* show = world.FindFirst<Object_LastEndingShow>();
    auto* panel = world.FindObject("GameEndUI/GameEndPanel");
    ASSERT_TRUE(child && show && panel);

    EffectLog effects;
    int frame = 0;
    auto step = [&] {
        world.Frame();
        effects.Sample(++frame);
    };
    Input::ScriptKey(Key::Right, true);
    while (!show->IsShowing() && frame < 300) step();
    ASSERT_TRUE(show->IsShowing()) << "the child walked into the show's zone";
    const int showAt = frame;
    const float heldX = child->transform().position().x;

    // From the first knock to the last the child stays put, key held or not.
    for (int i = 0; i < 400; ++i) step();
    EXPECT_NEAR(child->transform().position().x, heldX, 0.05f);
    EXPECT_EQ(effects.Count("Knocking"), 5);
    for (const char* name : {"Dad", "Mom", "Baby", "Grandmother", "Grandfather"}) {
        EXPECT_TRUE(world.FindObject(std::string(name) + "Body")->activeSelf()) << name;
        EXPECT_FALSE(world.FindObject(std::string(name) + "Ghost")->activeSelf()) << name;
    }
    while (show->IsShowing()) step();
    EXPECT_NEAR((frame - showAt) / 60.0f, 6.9f, 0.1f);

    // Steerable again: on to the ending.
    while (!panel->activeSelf() && frame < 1200) step();
    ASSERT_TRUE(panel->activeSelf());
    const int endAt = frame;
    EXPECT_TRUE(GetStoredBool(world.settings(), SettingsKeys::isClear, false));
    const Vector3 stopped = child->transform().position();
    for (int i = 0; i < 60; ++i) step();
    EXPECT_LT((child->transform().position() - stopped).Magnitude(), 1e-3f) << "stopped, key still held";
    EXPECT_EQ(Player::Instance()->anim->GetInteger("dir"), 4) << "turned to face the way out";
    Input::ScriptKey(Key::Right, false);

    // Laugh, scream, fade, title.
    Image* fade = InGameUIController::Instance()->fadeImage.Get();
    ASSERT_NE(fade, nullptr);
    float darkest = 0;
    while (world.activeScene().name != "Title" && frame < endAt + 700) {
        darkest = std::max(darkest, fade->color.a);
        step();
    }
    EXPECT_GT(darkest, 0.95f) << "the screen went black first";
    EXPECT_EQ(world.activeScene().name, "Title");
    EXPECT_NEAR((effects.First("PlayerLaugh", endAt) - endAt) / 60.0f, 2.0f, 0.1f);
    EXPECT_NEAR((effects.First("ChildScream", endAt) - endAt) / 60.0f, 3.5f, 0.1f);
    EXPECT_NEAR((frame - endAt) / 60.0f, 8.5f, 0.15f);
    EXPECT_TRUE(Object_Fireplace::isOn && !Object_FishBowl::isDrop && !Object_Frame::isDrop);
    Object_Fireplace::isOn = fire, Object_FishBowl::isDrop = bowl, Object_Frame::isDrop = frameDrop;
}
