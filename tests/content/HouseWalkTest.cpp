// The whole house played through the arrow keys from the bedroom to the title: every
// piece appears in order ahead of the child, no ghost catches it, the ending is
// stored and the title comes back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "core/DataManager.h"
#include "core/Map.h"
#include "core/SettingsKeys.h"
#include "ghosts/GameOverUIController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "player/Player.h"
#include "world/MusicBoxSound.h"

using namespace duskhouse;

using namespace engine;

namespace {

// Writes down each scene and each piece name as the map controller records it, and any
// game over.
class Road : public Component {
public:
    std::vector<std::string> scenes;
    std::vector<std::string> pieces;
    bool caught = false;
    void Update() override {
        const std::string& scene = gameObject().world().activeScene().name;
        if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
        if (auto* data = DataManager::Instance()) {
            const std::string& now = data->currentCreatedMapName;
            if (now.rfind("Map", 0) == 0 && (pieces.empty() || pieces.back() != now)) pieces.push_back(now);
        }
        if (auto* screen = GameOverUIController::Instance(); screen && screen->isGameOver) caught = true;
    }
};

// Where the melody comes from as the child walks: per piece (the one whose span along
// x holds the child), its position and the emitter's, and whether the melody sounds:
// playing on the source's own clock (game time, whatever the output does) and heard.
class Melody : public Component {
public:
    struct Sample {
        std::string piece;
        Vector2 child, emitter;
        bool sounding = false;
    };
    std::vector<Sample> samples;
    void LateUpdate() override {
        Player* child = Player::Instance();
        MusicBoxSound* sound = MusicBoxSound::Instance();
        if (!child || !sound || child->isGameEnding) return;
        const Vector3 c = child->transform().position(), e = sound->transform().position();
        const AudioSource* source = sound->sound.Get();
        const bool sounding = source && source->isPlaying() && source->heardVolume() > 0.05f;
        Sample s{"", {c.x, c.y}, {e.x, e.y}, sounding};
        for (Map* m : gameObject().world().FindAll<Map>()) {
            const GameObject* next = gameObject().world().FindObject(m->gameObject().Path() + "/NextPos");
            if (next && c.x >= m->transform().position().x && c.x < next->transform().position().x)
                s.piece = m->gameObject().name;
        }
        if (!s.piece.empty()) samples.push_back(s);
    }
    // Per piece, the share of the child's moving frames in which the melody sounds from
    // within 45 degrees of the way it walks (toward where it is two units of walking on).
    std::map<std::string, float> AheadShare() const {
        std::map<std::string, std::pair<int, int>> count;
        for (size_t i = 0; i + 1 < samples.size(); ++i) {
            const Sample& s = samples[i];
            if ((samples[i + 1].child - s.child).Magnitude() < 0.002f) continue;
            size_t j = i;
            for (float walked = 0; j + 1 < samples.size() && walked < 2.0f; ++j)
                walked += (samples[j + 1].child - samples[j].child).Magnitude();
            const Vector2 way = samples[j].child - s.child, to = s.emitter - s.child;
            bool ahead =
                to.Magnitude() < 0.3f || Vector2::Dot(way, to) >= 0.7071f * way.Magnitude() * to.Magnitude();
            auto& [n, a] = count[s.piece];
            ++n;
            if (s.sounding && ahead) ++a;
        }
        std::map<std::string, float> out;
        for (auto& [piece, c] : count) out[piece] = c.first ? float(c.second) / c.first : 0;
        return out;
    }
};

Road* WatchTheRoad(World& world) {
    // Kept across the scene loads, like the managers.
    GameObject* watcher = world.CreateObject("Road");
    world.DontDestroyOnLoad(watcher);
    return watcher->AddComponent<Road>();
}

const std::vector<std::string> kEveryPiece = {"Map_0_0", "Map_1", "Map_2",    "Map_3",
                                              "Map_4",   "Map_5", "Map_Final"};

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
    // Each piece's navigation is taken in at a set frame: were it taken when the worker
    // finishes, the emitter would wait on the machine's speed and the shares below with it.
    config.backgroundWork = BackgroundMode::Stepped;
    World world(config);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("InGame");
    Road* road = WatchTheRoad(world);
    GameObject* listener = world.CreateObject("Listener");
    world.DontDestroyOnLoad(listener);
    Melody* melody = listener->AddComponent<Melody>();

    const std::string script = Script("HouseWalk.txt");
    ASSERT_FALSE(script.empty());
    const int frames = RunInputScript(world, script);

    EXPECT_FALSE(road->caught);
    EXPECT_EQ(road->pieces, kEveryPiece);
    // The music box leads forward in every piece: it sounds from the way on, not from
    // behind, nearly all the time the child walks.
    const auto ahead = melody->AheadShare();
    for (const auto& piece : kEveryPiece) {
        ASSERT_TRUE(ahead.count(piece)) << piece;
        EXPECT_GE(ahead.at(piece), 0.85f) << piece;
    }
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

// The same road by touch on a phone, from the logo of a first start: the terms notice
// agreed and Enter pressed on the title by finger, the intro sat through, every piece
// walked with the touch joystick (HouseTouch.txt, made from the key walk by
// tools/touch_script.py), the ending stored and the title back.
TEST(HouseWalk, ByTouchOnAPhoneFromTheLogoThroughTheNoticeAndTheIntroToTheEndingAndTheTitle) {
    namespace fs = std::filesystem;
    // A first start: an empty data folder of this run's own.
    const fs::path dir = fs::temp_directory_path() / ("dh-house-by-touch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        EngineConfig config;
        config.headless = true;
        config.mobile = true;
        config.language = "en";
        config.dataDir = dir.string();
        World world(config);
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("Logo");
        Road* road = WatchTheRoad(world);

        const std::string script = Script("HouseTouch.txt");
        ASSERT_FALSE(script.empty());
        RunInputScript(world, script);

        EXPECT_FALSE(road->caught);
        EXPECT_EQ(road->scenes, (std::vector<std::string>{"Logo", "Title", "StartShow", "InGame", "Title"}));
        EXPECT_EQ(road->pieces, kEveryPiece);
        EXPECT_TRUE(GetStoredBool(world.settings(), SettingsKeys::isClear, false))
            << "the ending was reached";
    }
    fs::remove_all(dir);
}
