// What the five ghosts add to a frame: the family room (all five in one piece, with
// their agents, light receiver, zones, animators and sounds) played headless with the
// child walking to and fro, against the same room with the ghosts taken out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/DataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace duskhouse;

using namespace engine;

namespace {

constexpr const char* kGhosts[] = {"Mom", "Dad", "Baby", "Grandfather", "Grandmother"};

// Holds Right and Left in turn, a second each, so the child keeps walking.
void Walk(int frame) {
    const bool right = (frame / 60) % 2 == 0;
    Input::ScriptKey(Key::Right, right);
    Input::ScriptKey(Key::Left, !right);
}

struct FamilyRoom {
    explicit FamilyRoom(bool withGhosts) : world(Config()) {
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("GhostRoom_Family");
        // A catch would stop them all: keep them at work.
        if (auto* data = DataManager::Instance()) data->isInvincivility = true;
        if (!withGhosts)
            for (const char* g : kGhosts)
                if (GameObject* o = world.FindObject(g)) world.Destroy(o);
        for (int i = 0; i < 120; ++i) Step();  // settle: surface built, routes under way
    }
    ~FamilyRoom() {
        Input::ScriptKey(Key::Right, false);
        Input::ScriptKey(Key::Left, false);
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    void Step() {
        Walk(frame++);
        world.Frame();
    }
    World world;
    int frame = 0;
};

double MeanFrameMicros(FamilyRoom& room, int frames) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) room.Step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / frames;
}

}  // namespace

static void BM_GhostsFrame(benchmark::State& state) {
    Log::SetConsole(false);
    double baseline = 0;
    {
        FamilyRoom empty(false);
        baseline = MeanFrameMicros(empty, 1200);
    }
    FamilyRoom room(true);
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        room.Step();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(us * 1e-6);
        total += us;
        ++frames;
    }
    state.counters["without_ghosts_us"] = baseline;
    state.counters["over_us"] = total / frames - baseline;
}
BENCHMARK(BM_GhostsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);
