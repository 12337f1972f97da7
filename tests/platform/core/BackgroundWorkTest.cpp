// Background work in runs that must give the same result every time: a scene read
// on a worker and a navigation update are taken in at frames that do not depend on
// how fast the machine is.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/NoThreads.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/navigation/NavigationSystem.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Keeps every core busy while it lives, so workers run late.
class BusyMachine {
public:
    BusyMachine() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
            });
    }
    ~BusyMachine() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct Timeline {
    int navDone = -1;      // frame the new mesh was swapped in
    int loadReady = -1;    // frame after which progress read 0.9
    int sceneActive = -1;  // frame after which the new scene was active
    bool operator==(const Timeline&) const = default;
};

fs::path WriteScene(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / "dh-background-work";
    fs::create_directories(dir);
    std::string json = R"({"objects": [)";
    for (int i = 0; i < 200; ++i)
        json += (i ? "," : "") + std::string(R"({"name": "Thing)") + std::to_string(i) + "\"}";
    json += "]}";
    const fs::path p = dir / (name + ".json");
    std::ofstream(p) << json;
    return p;
}

GameObject* Floor(World& world, const char* name, Vector2 centre) {
    GameObject* piece = world.CreateObject(name);
    piece->transform().SetPosition(centre);
    world.CreateObject("Floor", piece)->AddComponent<NavMeshFloor2D>()->size = {12, 6};
    world.DontDestroyOnLoad(piece);  // the scene switch must not end the update
    return piece;
}

// Between frames 2 and 3 a navigation update and a background load start (the
// load's activation allowed from frame 6); the timeline says when each arrived.
Timeline RunTimeline(BackgroundMode mode, const fs::path& scene,
                     const std::vector<std::pair<int, BackgroundJob>>& allow = {}) {
    EngineConfig config;
    config.headless = true;
    config.backgroundWork = mode;
    World world(config);
    world.AddSystem(CreateNavigationSystem(world, config));
    auto* surface = world.CreateObject("Navigation")->AddComponent<NavMeshSurface2D>();
    world.DontDestroyOnLoad(&surface->gameObject());
    Floor(world, "RoomA", {0, 0});
    surface->BuildNavMesh();
    NavMeshUpdateOperation op;
    std::shared_ptr<AsyncLoad> load;
    Timeline t;
    for (int frame = 1; frame <= 12; ++frame) {
        for (auto& [at, job] : allow)
            if (at == frame) world.background().Allow(job);
        if (frame == 3) {
            Floor(world, "RoomB", {12, 0});
            op = surface->UpdateNavMesh();
            load = world.scenes().LoadSceneAsync(scene.string());
            load->allowSceneActivation = false;
        }
        if (frame == 6) load->allowSceneActivation = true;
        world.Frame();
        if (t.navDone < 0 && op.isDone()) t.navDone = frame;
        if (t.loadReady < 0 && load && load->progress() >= 0.9f) t.loadReady = frame;
        if (t.sceneActive < 0 && world.activeScene().name == scene.stem().string()) t.sceneActive = frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // time enough for a real worker
    }
    return t;
}

TEST(BackgroundWork, SteppedRunsTakeResultsTheFrameAfterTheyStartEvenOnABusyMachine) {
    const fs::path scene = WriteScene("SteppedNext");
    const Timeline expected{3, 3, 6};
    EXPECT_EQ(RunTimeline(BackgroundMode::Stepped, scene), expected);
    BusyMachine busy;
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(RunTimeline(BackgroundMode::Stepped, scene), expected) << "run " << run;
}

TEST(BackgroundWork, ReplayedRunsTakeResultsExactlyInTheListedFrames) {
    const fs::path scene = WriteScene("ReplayedNext");
    // Ready long before, taken only when allowed; the activation still waits for frame 6.
    EXPECT_EQ(RunTimeline(BackgroundMode::Replayed, scene,
                          {{9, BackgroundJob::NavMesh}, {5, BackgroundJob::SceneLoad}}),
              (Timeline{9, 5, 6}));
    EXPECT_EQ(RunTimeline(BackgroundMode::Replayed, scene, {{7, BackgroundJob::SceneLoad}}),
              (Timeline{-1, 7, 7}));
}

TEST(BackgroundWork, WithoutThreadsTheWorkIsDoneInPlaceAndTakenInTheSameFrames) {
    const fs::path scene = WriteScene("InPlaceNext");
    NoThreads noThreads;
    EXPECT_EQ(RunTimeline(BackgroundMode::Stepped, scene), (Timeline{3, 3, 6}));
    EXPECT_EQ(RunTimeline(BackgroundMode::Real, scene), (Timeline{3, 3, 6}));
    EXPECT_EQ(RunTimeline(BackgroundMode::Replayed, scene,
                          {{9, BackgroundJob::NavMesh}, {5, BackgroundJob::SceneLoad}}),
              (Timeline{9, 5, 6}));
}

TEST(BackgroundWork, RecordingNotesEachTakeInItsFrame) {
    BackgroundWork work(BackgroundMode::Stepped);
    work.SetCapture(true);
    EXPECT_FALSE(work.MayTake(BackgroundJob::NavMesh, 3, 3, true)) << "not in the frame it started";
    EXPECT_TRUE(work.taken().empty());
    EXPECT_TRUE(work.MayTake(BackgroundJob::NavMesh, 3, 4, false));
    EXPECT_TRUE(work.MayTake(BackgroundJob::SceneLoad, 3, 4, false));
    EXPECT_EQ(work.taken(), (std::vector<BackgroundJob>{BackgroundJob::NavMesh, BackgroundJob::SceneLoad}));
}

}  // namespace
}  // namespace engine
