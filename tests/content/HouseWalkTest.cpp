// The whole house played through the arrow keys from the bedroom to the title: every
// piece appears in order ahead of the child, no ghost catches it, the ending is
// stored and the title comes back.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "core/DataManager.h"
#include "core/SettingsKeys.h"
#include "ghosts/GameOverUIController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"

using namespace engine;

namespace {

// Writes down each piece name as the map controller records it, and any game over.
class Road : public Component {
public:
    std::vector<std::string> pieces;
    bool caught = false;
    void Update() override {
        if (auto* data = DataManager::Instance()) {
            const std::string& now = data->currentCreatedMapName;
            if (now.rfind("Map", 0) == 0 && (pieces.empty() || pieces.back() != now)) pieces.push_back(now);
        }
        if (auto* screen = GameOverUIController::Instance(); screen && screen->isGameOver) caught = true;
    }
};

std::string Script(const char* name) {
    std::ifstream in(AssetPath(std::string("scripts/") + name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(HouseWalk, TheScriptPlaysFromTheBedroomThroughEveryPieceToTheEndingAndTheTitle) {
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("InGame");
    // Kept across the scene loads, like the managers.
    GameObject* watcher = world.CreateObject("Road");
    world.DontDestroyOnLoad(watcher);
    auto* road = watcher->AddComponent<Road>();

    const std::string script = Script("HouseWalk.txt");
    ASSERT_FALSE(script.empty());
    const int frames = RunInputScript(world, script);

    EXPECT_FALSE(road->caught);
    EXPECT_EQ(road->pieces, (std::vector<std::string>{"Map_0_0", "Map_1", "Map_2", "Map_3", "Map_4", "Map_5",
                                                      "Map_Final"}));
    EXPECT_TRUE(GetStoredBool(world.settings(), SettingsKeys::isClear, false)) << "the ending was reached";
    EXPECT_EQ(world.activeScene().name, "Title");
    // The house takes about a minute and a half of play for someone who knows the way.
    EXPECT_GT(frames, 60 * 60);
}

// On a phone the play scene answers the touch joystick: once the opening fade has gone,
// a finger dragged to the right walks the child to the flashlight and picks it up; the
// house's own music plays.
TEST(HouseWalk, OnAPhoneAFingerDragWalksTheChildToTheFlashlight) {
    EngineConfig config;
    config.headless = true;
    config.mobile = true;
    World world(config);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("InGame");
    GameObject* child = world.FindObject("Child");
    ASSERT_TRUE(child);
    const float startX = child->transform().position().x;
    RunInputScript(world, R"(
        90  pointer press 640 360
        91  pointer move 760 360
        150 pointer release 760 360
    )");
    EXPECT_GT(child->transform().position().x, startX + 1.5f);
    EXPECT_FALSE(world.FindObject("FlashlightItem")->activeSelf()) << "picked up";
    AudioSource* music = SoundManager::Instance()->BGMsource.Get();
    ASSERT_TRUE(music && music->clip);
    EXPECT_EQ(music->clip.name(), "InGame") << "the house's music, not the title's";
}
