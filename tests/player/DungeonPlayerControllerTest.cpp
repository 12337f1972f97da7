#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "player/DungeonPlayerController.h"

using namespace duskhouse;

using namespace engine;

TEST(DungeonPlayerController, LetterKeysMoveItFourUnitsASecondAlongTheAxes) {
    World world;
    world.AddSystem(CreateInputSystem(world, world.config()));
    auto* mover = world.CreateObject("Mover")->AddComponent<DungeonPlayerController>();
    Input::ScriptKey(Key::W, true);
    Input::ScriptKey(Key::D, true);
    world.RunFrames(30);  // held from this first frame on: half a second
    Input::ScriptKey(Key::W, false);
    Input::ScriptKey(Key::D, false);
    world.RunFrames(5);
    EXPECT_NEAR(mover->transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(mover->transform().position().y, 2.0f, 1e-3f);
    // The arrow keys belong to the player, not to this mover.
    Input::ScriptKey(Key::Left, true);
    world.RunFrames(10);
    Input::ScriptKey(Key::Left, false);
    world.Frame();
    EXPECT_NEAR(mover->transform().position().x, 2.0f, 1e-3f);
}
