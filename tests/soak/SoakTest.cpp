// Long runs that show nothing piles up: revives and retries in a row, scene loads, and
// the autopilot playing on. After a warm-up the live object, sequence, tween,
// audio-source and texture counts must come back to where they were, and resident
// memory may grow by at most 2 MB (checked without sanitizers, whose bookkeeping grows
// by design). scripts/soak runs the full lengths (DH_SOAK=full); scripts/test a short
// version.

#include <gtest/gtest.h>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/LiveCounts.h"
#include "autopilot/Autopilot.h"
#include "core/MapController.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Os.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Player.h"
#include "world/Object_Trigger_MapCreator.h"

using namespace duskhouse;

#if defined(__SANITIZE_ADDRESS__)
#define DH_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DH_SOAK_SANITIZED 1
#endif
#endif

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Lengths {
    int revives, retries, loads;
    double playSeconds;
};

bool Full() {
    const char* v = std::getenv("DH_SOAK");
    return v && std::string(v) == "full";
}

Lengths SoakLengths() {
    if (Full()) return {100, 50, 1000, 20 * 60};
    return {10, 5, 24, 0};
}

size_t ResidentBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS pmc{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return 0;
    return pmc.WorkingSetSize;
#else
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

constexpr size_t kGrowthLimit = 2u << 20;

void CheckMemory(const char* what, size_t warm, size_t end) {
    std::printf("soak %s: resident %.1f MB after warm-up, %.1f MB at the end\n", what, warm / 1048576.0,
                end / 1048576.0);
#ifndef DH_SOAK_SANITIZED
    // The short run's figure is mostly the allocator's and the GL driver's caches still
    // settling (it varies by a few hundred KB run to run); the full run holds the tight bound,
    // and a leak of any size per load still shows in the live counts either way.
    const size_t limit = Full() ? kGrowthLimit : 4 * kGrowthLimit;
    EXPECT_LE(end, warm + limit) << what << ": resident memory grew by " << (end - warm) / 1024 << " KB";
#endif
}

void ExpectSameCounts(const duskhouse::LiveCounts& at, const duskhouse::LiveCounts& now,
                      const std::string& when) {
    EXPECT_EQ(now.objects, at.objects) << when;
    EXPECT_EQ(now.sequences, at.sequences) << when;
    EXPECT_EQ(now.tweens, at.tweens) << when;
    EXPECT_EQ(now.audioSources, at.audioSources) << when;
    EXPECT_EQ(now.textures, at.textures) << when;
}

// The shipped assets, with the revive house standing in for the play scene while the
// house itself is not there: a retry reloads the play scene by name.
class Assets {
public:
    Assets() {
        const fs::path source = fs::path(DH_SOURCE_DIR) / "assets";
        if (fs::exists(source / "scenes" / "InGame.json")) {
            dir = source.string();
            house = true;
            return;
        }
        root_ = engine::os::MakeTempDirectory("duskhouse-soak-");
        for (auto& e : fs::directory_iterator(source))
            if (e.path().filename() != "scenes")
                fs::create_directory_symlink(e.path(), root_ / e.path().filename());
        fs::create_directory(root_ / "scenes");
        for (auto& e : fs::directory_iterator(source / "scenes"))
            fs::create_symlink(e.path(), root_ / "scenes" / e.path().filename());
        fs::create_symlink(source / "scenes" / "ReviveHouse.json", root_ / "scenes" / "InGame.json");
        dir = root_.string();
    }
    ~Assets() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    std::string dir;
    bool house = false;  // the house's own play scene is there

private:
    fs::path root_;
};

class Soak {
public:
    explicit Soak(const Assets& assets) : world(Config(assets)) { world.CreateRegisteredSystems(); }
    ~Soak() {
        for (Key k : {Key::Enter, Key::Tab}) Input::ScriptKey(k, false);
    }
    static EngineConfig Config(const Assets& assets) {
        EngineConfig c;
        c.headless = true;
        c.assetDir = assets.dir;
        if (const char* gen = std::getenv("DH_TEST_ASSETS")) c.generatedAssetDir = gen;
        return c;
    }
    template <class F>
    bool RunUntil(float seconds, F done) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }
    void Press(Key key) {
        Input::ScriptKey(key, true);
        world.Frame();
        Input::ScriptKey(key, false);
        world.Frame();
    }
    // Into the play scene and on to its second piece, so a revive has a piece to rebuild.
    bool StartPlay() {
        world.scenes().LoadSceneNow("InGame");
        world.RunFrames(2);
        auto* player = Player::Instance();
        if (!player) return false;
        startPos = player->transform().position();
        // Onto the first two map-creating triggers, as a revive would put the child.
        auto* body = player->GetComponent<Rigidbody2D>();
        for (int i = 0; i < 2; ++i) {
            Object_Trigger_MapCreator* next = nullptr;
            for (auto* t : world.FindAll<Object_Trigger_MapCreator>())
                if (t->enabled() && (!next || t->transform().position().x < next->transform().position().x))
                    next = t;
            if (!next) return false;
            body->SetPosition(next->transform().position());
            world.RunFrames(4);
        }
        return GameOverUIController::Instance() != nullptr;
    }
    // Caught (the call a ghost's catch zone makes), then the end panel's buttons by key:
    // Enter revives (the default); Tab shows the focus, Tab again moves it to retry.
    bool CaughtThen(std::vector<Key> keys) {
        auto* screen = GameOverUIController::Instance();
        if (!screen) return false;
        screen->ActiveGameOverPanel(GhostType::DAD);
        GameObject* revive = screen->reviveButton.Get();
        if (!RunUntil(8.0f, [&] { return revive && revive->activeInHierarchy(); })) return false;
        world.RunFrames(30);  // the panel fades in
        for (Key k : keys) Press(k);
        return true;
    }
    bool Settled() {
        return RunUntil(3.0f, [&] {
            auto* maps = MapController::Instance();
            auto* player = Player::Instance();
            return maps && player && !maps->IsReloading() && !player->IsReviving();
        });
    }

    World world;
    Vector3 startPos;  // where the play scene starts the child
};

}  // namespace

TEST(Soak, RevivesThenRetriesInARowLeaveTheCountsAndMemoryWhereTheyWere) {
    const Lengths n = SoakLengths();
    Assets assets;
    Soak s(assets);
    ASSERT_TRUE(s.StartPlay());
    GameOverUIController::Instance()->remainRevieveCount = 100000;  // the allowance is not what is soaked

    auto revive = [&](int i) {
        ASSERT_TRUE(s.CaughtThen({Key::Enter})) << "revive " << i;
        ASSERT_TRUE(s.Settled()) << "revive " << i;
        s.world.RunFrames(8);  // the same moment after every revive
    };
    for (int i = 1; i <= 2; ++i) revive(i);  // warm-up
    const auto warm = duskhouse::CountLive(s.world);
    const size_t warmBytes = ResidentBytes();
    for (int i = 3; i <= n.revives; ++i) {
        revive(i);
        if (HasFatalFailure()) return;
    }
    ExpectSameCounts(warm, duskhouse::CountLive(s.world), "after " + std::to_string(n.revives) + " revives");
    CheckMemory("revives", warmBytes, ResidentBytes());

    // Retries: the end panel's other button reloads the play scene from its start.
    auto retry = [&](int i) {
        ASSERT_TRUE(s.CaughtThen({Key::Tab, Key::Tab, Key::Enter})) << "retry " << i;
        ASSERT_TRUE(s.RunUntil(5.0f,
                               [&] {
                                   auto* screen = GameOverUIController::Instance();
                                   return screen && !screen->isGameOver && Player::Instance();
                               }))
            << "retry " << i << ": the play scene came back";
        ASSERT_TRUE(s.Settled());
        EXPECT_LT(Vector3::Distance(Player::Instance()->transform().position(), s.startPos), 0.5f)
            << "retry " << i << ": the child starts over";
        s.world.RunFrames(30);
        GameOverUIController::Instance()->remainRevieveCount = 100000;
    };
    retry(1);
    const auto warmRetry = duskhouse::CountLive(s.world);
    const size_t warmRetryBytes = ResidentBytes();
    for (int i = 2; i <= n.retries; ++i) {
        retry(i);
        if (HasFatalFailure()) return;
        ExpectSameCounts(warmRetry, duskhouse::CountLive(s.world), "after retry " + std::to_string(i));
    }
    CheckMemory("retries", warmRetryBytes, ResidentBytes());
}

TEST(Soak, SceneLoadsComeBackToTheSameCounts) {
    const Lengths n = SoakLengths();
    Assets assets;
    Soak s(assets);
    const std::vector<std::string> scenes = {"StreamTest",       "ReviveHouse",    "PropRoom",
                                             "GhostRoom_Family", "GhostRoom_Baby", "PlayerRoom",
                                             "EndingRoom",       "GameOverGallery"};
    auto load = [&](int i) {
        s.world.scenes().LoadSceneNow(scenes[i % scenes.size()]);
        s.world.RunFrames(3);
    };
    const int cycle = static_cast<int>(scenes.size());
    for (int i = 0; i < cycle; ++i) load(i);  // warm-up: every scene once
    const auto warm = duskhouse::CountLive(s.world);
    const size_t warmBytes = ResidentBytes();
    for (int i = cycle; i < n.loads; ++i) {
        load(i);
        if ((i + 1) % cycle == 0)
            ExpectSameCounts(warm, duskhouse::CountLive(s.world), "load " + std::to_string(i));
    }
    CheckMemory("scene loads", warmBytes, ResidentBytes());
}

TEST(Soak, AutopilotPlaysOnForTwentyMinutes) {
    const Lengths n = SoakLengths();
    if (n.playSeconds <= 0)
        GTEST_SKIP() << "full soak only (scripts/soak); the autopilot's own runs cover play";
    Assets assets;
    Soak s(assets);
    std::vector<std::string> scenes = {"StreamTest",           "ReviveHouse",    "GhostRoom_Mom",
                                       "GhostRoom_Dad",        "GhostRoom_Baby", "GhostRoom_Grandfather",
                                       "GhostRoom_Grandmother"};
    if (assets.house) scenes.push_back("InGame");
    double played = 0;
    int rounds = 0;
    std::optional<duskhouse::LiveCounts> warm;
    size_t warmBytes = 0;
    while (played < n.playSeconds) {
        for (const std::string& scene : scenes) {
            s.world.scenes().LoadSceneNow(scene);
            s.world.Frame();
            duskhouse::Autopilot pilot(s.world);
            const double start = s.world.time().time;
            while (!pilot.done()) {
                pilot.BeforeFrame();
                s.world.Frame();
            }
            Input::ScriptStick({0, 0});
            EXPECT_TRUE(pilot.finished()) << pilot.Summary();
            played += s.world.time().time - start;
        }
        // Back in the first scene at the same moment of every round, once its opening
        // fades (and any the last scene's sounds started in the kept managers) are over.
        s.world.scenes().LoadSceneNow(scenes.front());
        s.world.RunFrames(300);
        if (++rounds == 1) {
            warm = duskhouse::CountLive(s.world);
            warmBytes = ResidentBytes();
        } else {
            ExpectSameCounts(*warm, duskhouse::CountLive(s.world), "after round " + std::to_string(rounds));
        }
    }
    std::printf("soak play: %d rounds, %.0f s of game time\n", rounds, played);
    CheckMemory("autopilot play", warmBytes, ResidentBytes());
}
