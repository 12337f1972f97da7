// The screens: parsing the localisation sheet, switching the language of an open
// title screen with the settings popup (relabelling every label into another script),
// and a frame of that screen against one full-screen blit, as BM_RenderFrame measures.
// All offscreen with the OpenGL renderer at 1280x720, waiting for the GPU.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BlitBaseline.h"
#include "platform/core/JsonRecords.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "ui/LocalizationManager.h"
#include "ui/PopUp.h"

using namespace duskhouse;

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
using Clock = std::chrono::steady_clock;

void BM_LoadLocalization(benchmark::State& state) {
    World world(EngineConfig{});
    std::string text, error;
    const std::string path = LocalizationManager::SheetPath("");
    if (!ReadTextFile(path, text, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.BeginConstruction();
    auto* m = world.CreateObject("Localization")->AddComponent<LocalizationManager>();
    for (auto _ : state) {
        m->LoadSheetText(text, path);
        benchmark::DoNotOptimize(m->words.data());
    }
    world.EndConstruction();
    state.counters["words"] = static_cast<double>(m->words.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadLocalization)->Unit(benchmark::kMicrosecond);

// The title with the settings popup open, its fades done.
std::unique_ptr<World> TitleWithSettings() {
    EngineConfig config = OffscreenConfig(kW, kH);
    config.dataDir.clear();  // settings in memory
    config.language = "en";
    auto world = std::make_unique<World>(config);
    world->CreateRegisteredSystems();
    world->scenes().LoadSceneNow("Title");
    world->RunFrames(70);
    if (auto* p = PopUpController::Instance()) p->OpenPopUp("Setting");
    world->RunFrames(30);
    return world;
}

double TimedFrame(World& world, Renderer& r) {
    auto start = Clock::now();
    world.Frame();
    r.Finish();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SwitchLanguage(benchmark::State& state) {
    // Each iteration is a fresh screen switched to another script. Font faces and their
    // glyph caches live for the process, so only the process's first switch into each
    // script finds its glyphs cold (none of its glyphs rasterised at any size): those four
    // are reported apart, in every repetition, as cold_switch_ms (median) and
    // first_switch_ms (the very first); switch_ms is this repetition's median. The faces
    // themselves are open by then, as in the game: the localisation manager opens every
    // language's faces at its labels' sizes, one a frame, in the hundred frames the title
    // and the settings page show first. A switch's cost is its frame minus the median of
    // ten plain frames, five before and five after (the frames of a busy machine drift).
    const LanguageType targets[] = {LanguageType::jp, LanguageType::tw, LanguageType::cn, LanguageType::ko};
    static std::vector<double> cold;
    std::vector<double> switches;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = TitleWithSettings();
        Renderer* r = GetRenderSystem() ? GetRenderSystem()->renderer() : nullptr;
        if (!r) {
            state.SkipWithError("no offscreen OpenGL output");
            return;
        }
        std::vector<double> plain;
        for (int i = 0; i < 5; ++i) plain.push_back(TimedFrame(*world, *r));
        state.ResumeTiming();
        auto start = Clock::now();
        LocalizationManager::Instance()->ApplyLanguage(targets[n++ % 4]);
        world->Frame();
        r->Finish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        for (int i = 0; i < 5; ++i) plain.push_back(TimedFrame(*world, *r));
        // What the switch adds to the frame it happens in.
        const double cost = std::max(0.0, seconds - bench::Median(plain));
        if (cold.size() < 4) cold.push_back(cost);
        switches.push_back(cost);
        world.reset();
        state.ResumeTiming();
    }
    if (cold.empty()) return;
    state.counters["first_switch_ms"] = cold.front() * 1e3;
    state.counters["cold_switch_ms"] = bench::Median(cold) * 1e3;
    state.counters["switch_ms"] = bench::Median(switches) * 1e3;
}
BENCHMARK(BM_SwitchLanguage)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_TitleFrame(benchmark::State& state) {
    auto world = TitleWithSettings();
    Renderer* r = GetRenderSystem() ? GetRenderSystem()->renderer() : nullptr;
    if (!r) {
        state.SkipWithError("no offscreen OpenGL output");
        return;
    }
    for (int i = 0; i < 5; ++i) world->Frame();
    r->Finish();
    bench::FrameInBlits measure(*r, kW, kH);
    uint64_t draws = 0;
    for (auto _ : state) {
        const uint64_t before = r->drawCallCount();
        const double seconds = TimedFrame(*world, *r);
        draws += r->drawCallCount() - before;
        state.SetIterationTime(seconds);
        measure.Add(seconds);
    }
    measure.Report(state);
    // GL draw calls per frame (the blits between frames left out).
    state.counters["draw_calls"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
