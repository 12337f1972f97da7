// The streaming test house end to end: the child walks it with the arrow keys (an
// input script) while pieces appear ahead and go behind, and a revive mid-way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Map.h"
#include "core/MapController.h"
#include "core/StreamTestWalk.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Player.h"

using namespace duskhouse;

using namespace engine;

namespace {

EngineConfig HeadlessConfig() {
    EngineConfig config;
    config.headless = true;
    return config;
}

std::string Names() {
    std::string out;
    for (auto& m : MapController::Instance()->currentMaps)
        if (Map* p = m.Get()) out += (out.empty() ? "" : " ") + p->gameObject().name.substr(11);
    return out;
}

// Writes down every change of the live pieces, once a frame.
class PieceHistory : public Component {
public:
    std::vector<std::string> seen;
    void Update() override {
        if (!MapController::Instance()) return;
        std::string now = Names();
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
};

}  // namespace

TEST(StreamTestHouse, WalkingThroughCreatesEachPieceAheadAndDestroysTheOnesBehind) {
    World world(HeadlessConfig());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("StreamTest");
    auto* history = world.CreateObject("History")->AddComponent<PieceHistory>();
    const std::string script = streamtest::WalkScript();
    ASSERT_FALSE(script.empty());
    RunInputScript(world, script);

    // Piece names by their number: 0 (the scene's), then 1 and 2 from the triggers.
    EXPECT_EQ(history->seen, (std::vector<std::string>{"0", "0 1", "1 2", "2"}));
    EXPECT_TRUE(world.FindObject("Pieces/StreamTest_2/LastRoom__06/FinalLamp")->activeSelf());
    EXPECT_TRUE(world.FindObject("Pieces/StreamTest_2/Walls/BackSeal")->activeSelf());
    EXPECT_GT(Player::Instance()->transform().position().x, 40.0f);
    EXPECT_TRUE(world.FindObject("Child/Flashlight")->activeSelf()) << "picked up on the way";
}

TEST(StreamTestHouse, ARevivePutsTheChildBackOnTheCorridorsTriggerWithTheRoadAheadRebuilt) {
    World world(HeadlessConfig());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("StreamTest");
    world.RunFrames(2);
    MapController* maps = MapController::Instance();
    // Straight onto the two doorway triggers (jumps, as a revive puts the child).
    auto* body = Player::Instance()->GetComponent<Rigidbody2D>();
    for (float x : {15.4f, 31.4f}) {
        body->SetPosition({x, 0});
        world.RunFrames(4);
    }
    body->SetPosition({36, 0});
    world.RunFrames(4);
    ASSERT_EQ(Names(), "1 2");
    const Vector3 piece2 = maps->currentMaps[1]->transform().position();

    maps->LoadSavePoint();
    for (int i = 0; i < 30 && (maps->IsReloading() || Player::Instance()->IsReviving()); ++i) world.Frame();
    world.RunFrames(4);
    EXPECT_EQ(Names(), "1 2");
    EXPECT_FALSE(Player::Instance()->IsReviving());
    EXPECT_EQ(maps->currentMaps[1]->transform().position(), piece2);
    EXPECT_NEAR(Player::Instance()->transform().position().x, 31.4f, 0.05f);
    // The rebuilt corridor's own trigger sealed the doorway behind again.
    EXPECT_TRUE(world.FindObject("Pieces/StreamTest_1/Walls/BackSeal")->activeSelf());
}
