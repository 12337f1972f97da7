// The revive: destroying the pieces from the save point on and building them again,
// in the streaming test house with Dad and the game-over screen.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "core/MapController.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Player.h"

using namespace duskhouse;

using namespace engine;

namespace {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Resident memory of the process in kB (Linux), 0 where it cannot be read.
double ResidentKB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The revive house with the child on the second piece's trigger: pieces 1 and 2 alive.
struct ReviveHouse {
    World world{Config()};
    MapController* maps = nullptr;
    GameOverUIController* screen = nullptr;
    NavMeshSurface2D* surface = nullptr;

    static EngineConfig Config() {
        EngineConfig config;
        config.headless = true;
        return config;
    }
    ReviveHouse() {
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("ReviveHouse");
        world.RunFrames(2);
        maps = MapController::Instance();
        screen = GameOverUIController::Instance();
        surface = world.FindFirst<NavMeshSurface2D>();
        auto* body = Player::Instance()->GetComponent<Rigidbody2D>();
        for (float x : {15.4f, 31.4f}) {
            body->SetPosition({x, 0});
            world.RunFrames(4);
        }
        Settle();
    }
    void Settle() {
        while (surface->isUpdating()) world.Frame();
    }
    bool Reviving() const {
        return maps->IsReloading() || Player::Instance()->IsReviving() || maps->currentMaps.size() < 2;
    }
};

}  // namespace

// Main-thread time of one revive with two pieces alive: the press (the pieces destroyed
// at the end of that frame) and the frames that build them again (the save point's piece,
// then the next one from its trigger). The 0.1 s wait between, and the worker's
// navigation rebuild, are not counted.
void BM_Revive(benchmark::State& state) {
    ReviveHouse h;
    World& world = h.world;
    MapController* maps = h.maps;
    GameOverUIController* screen = h.screen;
    auto settle = [&] { h.Settle(); };
    double pressMs = 0, rebuildMs = 0;
    int n = 0;
    for (auto _ : state) {
        screen->remainRevieveCount = 1000;
        screen->ActiveGameOverPanel(GhostType::DAD);
        auto t0 = std::chrono::steady_clock::now();
        screen->ClickLoadSavePoint();
        world.Frame();
        const double press = Ms(std::chrono::steady_clock::now() - t0);
        double rebuild = 0;
        // Only the frames in which a piece is built count; the wait frames do not.
        for (int i = 0; i < 60 && h.Reviving(); ++i) {
            const size_t before = maps->currentMaps.size();
            t0 = std::chrono::steady_clock::now();
            world.Frame();
            const double frame = Ms(std::chrono::steady_clock::now() - t0);
            if (maps->currentMaps.size() != before) rebuild += frame;
        }
        state.SetIterationTime((press + rebuild) / 1000.0);
        pressMs += press;
        rebuildMs += rebuild;
        ++n;
        state.PauseTiming();
        settle();
        world.RunFrames(70);  // the panels' fades end
        state.ResumeTiming();
    }
    state.counters["press_ms"] = pressMs / n;
    state.counters["rebuild_ms"] = rebuildMs / n;
}
BENCHMARK(BM_Revive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Resident memory after the first revive and after the hundredth, in one run (each
// revive a catch, the revive pressed, the house rebuilt and the fades run out).
void BM_HundredRevives(benchmark::State& state) {
    for (auto _ : state) {
        ReviveHouse h;
        auto revive = [&] {
            h.screen->remainRevieveCount = 1000;
            h.screen->ActiveGameOverPanel(GhostType::DAD);
            h.screen->ClickLoadSavePoint();
            for (int i = 0; i < 60 && h.Reviving(); ++i) h.world.Frame();
            h.Settle();
            h.world.RunFrames(70);
        };
        revive();
        const double first = ResidentKB();
        const size_t objects = h.world.objectCount();
        for (int i = 2; i <= 100; ++i) revive();
        state.counters["rss_after_1_kb"] = first;
        state.counters["rss_after_100_kb"] = ResidentKB();
        state.counters["objects_after_1"] = static_cast<double>(objects);
        state.counters["objects_after_100"] = static_cast<double>(h.world.objectCount());
    }
}
BENCHMARK(BM_HundredRevives)->Iterations(1)->Unit(benchmark::kMillisecond);
