// Cost of playing a sound effect through the sound manager, and proof that it
// allocates nothing once the manager is set up: every operator new in the process
// is counted, and the count over the timed loop is reported.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "audio/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

using namespace duskhouse;

namespace {
std::atomic<long> gNews{0};
}

// The counting new/delete pair is malloc/free underneath; GCC cannot see that the
// replaced operators match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

std::shared_ptr<engine::AudioClip> BenchTone(const std::string& name, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(0.05 * i));
    return std::make_shared<engine::AudioClip>(name, std::move(s), 1, 22050);
}

// One PlaySFX per iteration, rotating through a few effects with names longer than
// the small-string buffer, plus handing the play to the output (the end-of-frame
// flush) so the output's share is in the figure.
void RunPlaySFX(benchmark::State& state, engine::AudioOutput output) {
    engine::EngineConfig config;
    engine::World world(config);
    auto sys = std::make_unique<engine::AudioSystem>(world, output);
    engine::AudioSystem* audio = sys.get();
    world.AddSystem(std::move(sys));
    if (audio->output() != output) {
        state.SkipWithError("this audio output is not available here");
        return;
    }
    world.BeginConstruction();
    auto* o = world.CreateObject("SoundManager");
    auto* m = o->AddComponent<SoundManager>();
    const SFX kinds[] = {SFX::BreakFishBowlWater, SFX::GrandmotherScream, SFX::Knocking,
                         SFX::StartShowShortMusic};
    for (SFX k : kinds)
        m->sfxResources.push_back(
            {k, AudioClipAsset(BenchTone(std::string(SFXName(k)), 0.5), std::string(SFXName(k)))});
    world.EndConstruction();
    world.ActivateBuilt(o);
    // Start-up: every clip reaches the output once.
    for (SFX k : kinds) m->PlaySFX(k);
    world.Frame();

    // Non-zero: shows the counter sees the allocations of the set-up.
    state.counters["startup_allocations"] = benchmark::Counter(static_cast<double>(gNews.load()));
    long before = gNews.load();
    size_t i = 0;
    for (auto _ : state) {
        m->PlaySFX(kinds[i++ & 3], 1.0f);
        audio->Flush();
    }
    long allocations = gNews.load() - before;
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations));
    state.counters["allocs_per_play"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// The null output: headless runs, CI and the autopilot.
void BM_PlaySFX(benchmark::State& state) {
    RunPlaySFX(state, engine::AudioOutput::Null);
}
BENCHMARK(BM_PlaySFX);

// The same through OpenAL Soft (its null driver when ALSOFT_DRIVERS=null).
void BM_PlaySFX_OpenAL(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    RunPlaySFX(state, engine::AudioOutput::Device);
}
BENCHMARK(BM_PlaySFX_OpenAL);

}  // namespace
