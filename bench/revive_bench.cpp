// The revive: destroying the pieces from the save point on and building them again,
// in the streaming test house with Dad and the game-over screen.

#include <benchmark/benchmark.h>

#include <chrono>

#include "core/MapController.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Player.h"

using namespace engine;

namespace {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// Main-thread time of one revive with two pieces alive: the press (the pieces destroyed
// at the end of that frame) and the frames that build them again (the save point's piece,
// then the next one from its trigger). The 0.1 s wait between, and the worker's
// navigation rebuild, are not counted.
void BM_Revive(benchmark::State& state) {
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("ReviveHouse");
    world.RunFrames(2);
    MapController* maps = MapController::Instance();
    GameOverUIController* screen = GameOverUIController::Instance();
    NavMeshSurface2D* surface = world.FindFirst<NavMeshSurface2D>();
    auto* body = Player::Instance()->GetComponent<Rigidbody2D>();
    for (float x : {15.4f, 31.4f}) {
        body->SetPosition({x, 0});
        world.RunFrames(4);
    }
    auto settle = [&] {
        while (surface->isUpdating()) world.Frame();
    };
    settle();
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
        for (int i = 0; i < 60 && (maps->IsReloading() || Player::Instance()->IsReviving() ||
                                   maps->currentMaps.size() < 2);
             ++i) {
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
