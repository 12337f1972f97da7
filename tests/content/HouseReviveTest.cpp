// Revives in the shipped house: caught in Mom's corridor before any piece could be
// rebuilt (the first save point), and caught by Dad past the one-way stair door (Mom's
// piece rebuilt behind the child). Each revive leaves the house whole and playable.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/DataManager.h"
#include "core/Map.h"
#include "core/MapController.h"
#include "ghosts/GameOverUIController.h"
#include "ghosts/Ghost_Dad.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "player/Player.h"
#include "world/ChildsRoom.h"
#include "world/Door.h"

using namespace duskhouse;

using namespace engine;

namespace {

class House {
public:
    House() : world(Config()) {
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("InGame");
        world.Frame();
        maps = MapController::Instance();
        screen = GameOverUIController::Instance();
        endPanel = world.FindObject("GameOverUI/EndPanel");
        EXPECT_TRUE(maps && screen && endPanel);
    }
    ~House() { Steer(nullptr); }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    Player& player() const { return *Player::Instance(); }
    Vector3 ChildAt() const { return player().transform().position(); }
    template <class F>
    bool RunUntil(float seconds, F done) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }
    // The house's own walk, up to the moment `done` holds.
    template <class F>
    void WalkTheHouseUntil(F done) {
        std::ifstream in(AssetPath("scripts/HouseWalk.txt"));
        std::stringstream text;
        text << in.rdbuf();
        InputScriptPlayer walk(world, InputScript::Parse(text.str(), "HouseWalk.txt"));
        while (!done() && !walk.done()) {
            walk.BeforeFrame();
            world.Frame();
        }
        Steer(nullptr);
    }
    // Holds the arrow keys toward `at` (none: lets go of them).
    void Steer(const Vector3* at) {
        const Vector3 d = at ? *at - ChildAt() : Vector3{};
        Input::ScriptKey(Key::Right, d.x > 0.2f);
        Input::ScriptKey(Key::Left, d.x < -0.2f);
        Input::ScriptKey(Key::Up, d.y > 0.2f);
        Input::ScriptKey(Key::Down, d.y < -0.2f);
    }
    // From the end panel's revive button, once the panel is up; true when the revive ran
    // its course (the rebuilt trigger under the child ended it).
    bool Revive() {
        if (!RunUntil(8.0f, [&] { return endPanel->activeSelf(); })) return false;
        world.RunFrames(40);
        Input::ScriptKey(Key::Enter, true);
        world.Frame();
        Input::ScriptKey(Key::Enter, false);
        return RunUntil(
            3.0f, [&] { return !screen->isGameOver && !maps->IsReloading() && !player().IsReviving(); });
    }
    bool HasPiece(const std::string& name) const {
        for (auto& m : maps->currentMaps)
            if (m && m->gameObject().name == name) return true;
        return false;
    }

    World world;
    MapController* maps = nullptr;
    GameOverUIController* screen = nullptr;
    GameObject* endPanel = nullptr;
};

}  // namespace

TEST(HouseRevive, TwoDeathsInMomsCorridorLeaveTheBedroomStandingAndEachReviveEnds) {
    House h;
    h.WalkTheHouseUntil([&] { return h.ChildAt().x > 18.0f; });  // into her corridor
    ASSERT_TRUE(h.HasPiece("Map_1"));
    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE("death " + std::to_string(death));
        Input::ScriptKey(Key::Right, true);  // on into her
        ASSERT_TRUE(h.RunUntil(30.0f, [&] { return h.screen->isGameOver; })) << "Mom has the child";
        Input::ScriptKey(Key::Right, false);
        LogCapture log;
        ASSERT_TRUE(h.Revive());
        EXPECT_TRUE(h.HasPiece("Map_0_0")) << "the bedroom piece still stands";
        EXPECT_TRUE(h.HasPiece("Map_1"));
        EXPECT_LT(h.ChildAt().x, 17.0f) << "back at the landing's end";
        h.world.RunFrames(12);
        EXPECT_EQ(roomtest::ChildsRoomShown(h.world, h.ChildAt()), "");
        for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;
        // Back into the corridor, where she comes again.
        Input::ScriptKey(Key::Right, true);
        h.RunUntil(3.0f, [&] { return h.ChildAt().x > 18.0f; });
        Input::ScriptKey(Key::Right, false);
    }
}

TEST(HouseRevive, CaughtByDadTheRebuiltStairDoorStaysShutAndLockedBehindTheChild) {
    House h;
    h.WalkTheHouseUntil([&] { return h.HasPiece("Map_2"); });
    ASSERT_TRUE(h.HasPiece("Map_2")) << "through Mom's piece";
    auto* dad = h.world.FindFirst<Ghost_Dad>(true);  // wakes as the child comes in
    ASSERT_TRUE(dad);
    ASSERT_TRUE(h.RunUntil(30.0f, [&] {
        const Vector3 at = dad->transform().position();
        h.Steer(&at);
        return h.screen->isGameOver;
    })) << "walked into Dad";
    h.Steer(nullptr);
    LogCapture log;
    ASSERT_TRUE(h.Revive());
    for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;
    h.world.RunFrames(12);
    EXPECT_EQ(roomtest::ChildsRoomShown(h.world, h.ChildAt()), "");

    GameObject* stair = h.world.FindObject("Pieces/Map_1/StairDoor");
    ASSERT_TRUE(stair);
    auto* door = stair->GetComponent<Door>();
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->isLock);
    // Walking back to it (down the hall's stair gap, along the stairs): it rattles and
    // stays shut; the child stays on the stairs' side.
    const Vector3 door0 = stair->transform().position();
    for (const Vector3& to : {Vector3{door0.x + 4.3f, 0, 0}, Vector3{door0.x + 4.3f, door0.y - 0.8f, 0},
                              Vector3{door0.x, door0.y - 0.8f, 0}}) {
        EXPECT_TRUE(h.RunUntil(8.0f,
                               [&] {
                                   h.Steer(&to);
                                   return Vector3::Distance(h.ChildAt(), to) < 0.3f;
                               }))
            << "on the way to " << to.x << "," << to.y << " at " << h.ChildAt().x << "," << h.ChildAt().y;
    }
    h.Steer(nullptr);
    Input::ScriptKey(Key::Up, true);
    h.world.RunFrames(120);
    h.Steer(nullptr);
    EXPECT_LT(h.ChildAt().y, stair->transform().position().y) << "not through into Mom's corridor";
    EXPECT_FALSE(h.screen->isGameOver);
}
