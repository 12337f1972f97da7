// The hand-off from the intro to the house, drawn offscreen at 1280x720 and waited for
// on the GPU: the frame the house is built in and the frames after it, on a fresh start
// (no art of the house decoded yet), with the art read as a window reads it (in the
// background, uploaded a band a frame). The worst of those frames is the freeze a player
// sees; frames_run counts the frames run (at least 240, until all of its art is up).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BlitBaseline.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteLibrary.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kFramesAfter = 240;  // four seconds of the house
using Clock = std::chrono::steady_clock;

void BM_IntroToHouse(benchmark::State& state) {
    Log::SetConsole(false);
    std::vector<double> worst, handOff, framesToArt;
    for (auto _ : state) {
        state.PauseTiming();
        SpriteLibrary::Get().Reload();  // a fresh start: the house's art is read anew
        World world(OffscreenConfig(kW, kH));
        world.CreateRegisteredSystems();
        SpriteLibrary::Get().SetLoading(SpriteLibrary::Loading::Background);
        world.scenes().LoadSceneNow("StartShow");
        world.RunFrames(30);
        while (SpriteLibrary::Get().loading()) world.Frame();
        Renderer* r = GetRenderSystem() ? GetRenderSystem()->renderer() : nullptr;
        if (!r) {
            state.SkipWithError("no offscreen output");
            return;
        }
        r->Finish();
        state.ResumeTiming();
        world.scenes().LoadScene("InGame");  // what the intro's end does
        double worstMs = 0, firstMs = 0;
        int frames = 0;
        for (int i = 0; i < kFramesAfter || SpriteLibrary::Get().loading(); ++i, ++frames) {
            const auto start = Clock::now();
            world.Frame();
            r->Finish();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i == 0) firstMs = ms;
            worstMs = std::max(worstMs, ms);
        }
        worst.push_back(worstMs);
        handOff.push_back(firstMs);
        framesToArt.push_back(frames);
        SpriteLibrary::Get().SetLoading(SpriteLibrary::Loading::Immediate);
    }
    state.counters["worst_frame_ms"] = bench::Median(worst);
    state.counters["hand_off_frame_ms"] = bench::Median(handOff);
    state.counters["frames_run"] = bench::Median(framesToArt);
}
BENCHMARK(BM_IntroToHouse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
