// The house seen from its first frame: whatever frame the play scene arrives on (the
// physics steps at 50 Hz under 60 Hz frames, so the bedroom's zone may meet the child
// before or after the rooms' first frame), the bedroom under the beam is shown.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "player/Player.h"
#include "world/ChildsRoom.h"

using namespace duskhouse;

using namespace engine;

TEST(HouseStart, TheRoomTheChildStartsInIsShownWhateverFrameTheHouseArrivesOn) {
    for (int arrival = 0; arrival < 6; ++arrival) {
        SCOPED_TRACE("arrival frame " + std::to_string(arrival));
        EngineConfig config;
        config.headless = true;
        World world(config);
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("Title");
        world.RunFrames(10 + arrival);
        world.scenes().LoadScene("InGame");  // as the intro hands over, at the frame's end
        for (int i = 0; i < 10 && world.activeScene().name != "InGame"; ++i) world.Frame();
        ASSERT_EQ(world.activeScene().name, "InGame");
        world.RunFrames(30);
        ASSERT_TRUE(Player::Instance());
        EXPECT_EQ(roomtest::ChildsRoomShown(world, Player::Instance()->transform().position()), "");
    }
}
