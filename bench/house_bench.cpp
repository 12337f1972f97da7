// The shipped house. A frame in the living room while Dad walks his round and the
// child walks to and fro, with the corridor behind still alive (the heaviest stretch:
// two full pieces, a ghost, the fireplace, the television, lamps, the music box
// route), offscreen with the OpenGL renderer at 1280x720:
// - BM_HouseFrameCpu: the main thread's work of the frame (logic, physics,
//   navigation, lighting geometry, draw submission) as the thread's own CPU time, so
//   the GPU's work (and time spent waiting for it) is left out;
// - BM_HouseFrame: the same frame drawn and waited for, against full-screen blits
//   timed in the same run (as BM_RenderFrame does);
// - BM_LoadInGame: loading the play scene to its first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

#include "BlitBaseline.h"
#include "core/DataManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/render/RenderSystem.h"

using namespace duskhouse;

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
// Frame of the house walk with the child walking in the living room, Dad awake.
constexpr int kLivingRoomFrame = 2480;
using Clock = std::chrono::steady_clock;

std::string WalkUpTo(int frame) {
    std::ifstream in(AssetPath("scripts/HouseWalk.txt"));
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (std::stoi(line.substr(start)) > frame || line.find("wait") != std::string::npos) break;
        out << line << '\n';
    }
    out << frame << " key up Right\n" << frame << " key up Down\n";
    return out.str();
}

struct House {
    House() : world(OffscreenConfig(kW, kH)) {
        Log::SetConsole(false);
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("InGame");
        if (auto* data = DataManager::Instance()) data->isInvincivility = true;
        RunInputScript(world, WalkUpTo(kLivingRoomFrame));
        renderer = GetRenderSystem() ? GetRenderSystem()->renderer() : nullptr;
    }
    ~House() {
        Input::ScriptKey(Key::Right, false);
        Input::ScriptKey(Key::Left, false);
    }
    // The child walks two seconds each way along the room's middle, in reach of Dad's round.
    void Walk() {
        const bool right = (frame++ / 120) % 2 == 0;
        Input::ScriptKey(Key::Right, right);
        Input::ScriptKey(Key::Left, !right);
    }
    World world;
    Renderer* renderer = nullptr;
    int frame = 0;
};

// Seconds of CPU the calling thread has used: the main thread's own work, whatever the
// GPU (or a software GL's worker threads) does meanwhile.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_HouseFrameCpu(benchmark::State& state) {
    House house;
    if (!house.renderer) {
        state.SkipWithError("no offscreen OpenGL output");
        return;
    }
    for (auto _ : state) {
        house.Walk();
        const double start = ThreadCpuSeconds();
        house.world.Frame();
        state.SetIterationTime(ThreadCpuSeconds() - start);
        house.renderer->Finish();
    }
}
BENCHMARK(BM_HouseFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_HouseFrame(benchmark::State& state) {
    House house;
    Renderer* r = house.renderer;
    if (!r) {
        state.SkipWithError("no offscreen OpenGL output");
        return;
    }
    bench::FrameInBlits measure(*r, kW, kH);
    uint64_t draws = 0;
    for (auto _ : state) {
        house.Walk();
        const uint64_t before = r->drawCallCount();
        const auto start = Clock::now();
        house.world.Frame();
        r->Finish();
        draws += r->drawCallCount() - before;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        measure.Add(seconds);
    }
    measure.Report(state);
    // GL draw calls per frame (the blits between frames left out).
    state.counters["draw_calls"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
    state.SetLabel(r->backendName());
}
BENCHMARK(BM_HouseFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_LoadInGame(benchmark::State& state) {
    Log::SetConsole(false);
    for (auto _ : state) {
        World world(OffscreenConfig(kW, kH));
        world.CreateRegisteredSystems();
        Renderer* r = GetRenderSystem() ? GetRenderSystem()->renderer() : nullptr;
        const auto start = Clock::now();
        world.scenes().LoadSceneNow("InGame");
        world.Frame();
        if (r) r->Finish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_LoadInGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
