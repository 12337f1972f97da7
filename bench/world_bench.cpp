// World costs: the music box's frame on a winding path.

#include <benchmark/benchmark.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "player/Player.h"
#include "world/MusicBox.h"
#include "world/MusicBoxController.h"
#include "world/MusicBoxSound.h"

using namespace duskhouse;

using namespace engine;

namespace {

EngineConfig Headless() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// A corridor that winds through 15 walls, each open at alternate ends: the way from
// the box at the left to the child at the right turns about 30 times.
struct WindingHall {
    static constexpr int kWalls = 15;
    static constexpr float kStep = 1.2f, kHeight = 10, kGap = 2;

    World world{Headless()};
    MusicBox* box = nullptr;
    Player* player = nullptr;

    WindingHall() {
        world.CreateObject("Managers")->AddComponent<MusicBoxController>();
        auto* surface = world.CreateObject("Navigation")->AddComponent<NavMeshSurface2D>();
        const float width = kStep * (kWalls + 1);
        auto* floor = world.CreateObject("Floor")->AddComponent<NavMeshFloor2D>();
        floor->transform().SetPosition({width * 0.5f, kHeight * 0.5f});
        floor->size = {width, kHeight};
        for (int i = 0; i < kWalls; ++i) {
            auto* wall = world.CreateObject("Wall")->AddComponent<NavMeshObstacle2D>();
            const bool openAtTop = i % 2 == 0;
            const float len = kHeight - kGap;
            wall->transform().SetPosition({kStep * (i + 1), openAtTop ? len * 0.5f : kHeight - len * 0.5f});
            wall->size = {0.2f, len};
        }
        surface->BuildNavMesh();

        world.BeginConstruction();
        GameObject* child = world.CreateObject("Child");
        child->tag = "Player";
        player = child->AddComponent<Player>();
        GameObject* flashlight = world.CreateObject("Flashlight", child);
        player->flashlightTrans = flashlight;
        child->transform().SetPosition({width - 0.6f, 1});
        GameObject* emitter = world.CreateObject("Emitter");
        emitter->AddComponent<AudioSource>()->loop = true;
        emitter->AddComponent<MusicBoxSound>();
        GameObject* b = world.CreateObject("Box");
        b->transform().SetPosition({0.6f, 1});
        b->AddComponent<NavMeshAgent2D>();
        box = b->AddComponent<MusicBox>();
        world.EndConstruction();
        world.ActivateBuilt(child);
        world.ActivateBuilt(emitter);
        world.ActivateBuilt(b);
        MusicBoxController::Instance()->AddMusicBox(box);
        world.Frame();
        child->transform().SetPosition({width - 0.6f, 1});
        flashlight->transform().SetUp({-1, 0, 0});
    }
};

void BM_MusicBoxFrame(benchmark::State& state) {
    WindingHall h;
    Component& frame = *h.box;  // the box's per-frame step, as the world calls it
    Transform& child = h.player->transform();
    const Vector3 start = child.position();
    int i = 0;
    for (auto _ : state) {
        // The child shuffles on the spot, as it does while the player looks about.
        child.SetPosition(start + Vector3{0, (i++ & 1) ? 0.02f : 0.0f, 0});
        frame.Update();
    }
    state.counters["corners"] = static_cast<double>(h.box->navAgent->path().corners.size());
    state.counters["path_length"] = h.box->navAgent->remainingDistance();
}
BENCHMARK(BM_MusicBoxFrame)->Unit(benchmark::kMicrosecond);

// The frame in which the agent plans its path afresh (at least every 0.5 s while the
// child moves): the worst frame of the box.
void BM_MusicBoxFrameFullPlan(benchmark::State& state) {
    WindingHall h;
    Component& frame = *h.box;
    NavMeshAgent2D& agent = *h.box->navAgent;
    for (auto _ : state) {
        agent.ResetPath();
        frame.Update();
    }
    state.counters["corners"] = static_cast<double>(agent.path().corners.size());
}
BENCHMARK(BM_MusicBoxFrameFullPlan)->Unit(benchmark::kMicrosecond);

}  // namespace
