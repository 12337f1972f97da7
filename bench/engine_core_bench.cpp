// Costs of the engine core: update dispatch, sequence resumption, template
// instantiation and scene loading.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Its update is a single increment, so the frame's walk over the components dominates the timing.
// The two registered fields let scene text fill them, which gives the template and loading
// benchmarks a number and an object reference to set.
class Ticker : public Component {
public:
    int n = 0;
    float speed = 1;
    Ref<GameObject> target;
    void Update() override { n++; }
};
DH_REGISTER_COMPONENT(Ticker, Component) {
    t.Field<&Ticker::speed>("speed");
    t.Field<&Ticker::target>("target");
}

class Waiter : public Component {
public:
    int resumed = 0;
    // Never finishes: each resumption adds one and suspends again, so the number of waiting
    // sequences stays the same however long the benchmark runs.
    Sequence Loop() {
        for (;;) {
            co_await NextFrame{};
            resumed++;
        }
    }
};
DH_REGISTER_COMPONENT(Waiter, Component) {}

// Per active component: one frame of the update walk with N components, divided by N.
void BM_ComponentUpdateDispatch(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.CreateObject("o")->AddComponent<Ticker>();
    // One frame before the clock starts, so first-frame work stays out of the figure.
    world.Frame();
    for (auto _ : state) world.Frame();
    // For example, a 1 ms frame with 10,000 components gives 10 million items a second, and 100 ns
    // in the inverted counter below.
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per component per frame (the target figure).
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComponentUpdateDispatch)->Arg(10000);

void BM_SequenceResume1000(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) {
        auto* w = world.CreateObject("w")->AddComponent<Waiter>();
        w->StartSequence(w->Loop());
    }
    world.Frame();
    for (auto _ : state) {
        // Only the sequence stage, as the frame runs it.
        world.time().frameCount++;
        // World::Frame is not called in this loop, which is why the frame count is advanced by
        // hand before each tick.
        world.sequences().Tick();
    }
}
BENCHMARK(BM_SequenceResume1000)->Unit(benchmark::kMicrosecond);

// The total includes Root, which has no components: 500 objects with 3 each make Root and 499
// children carrying 1,497 Tickers. Children fill rows of 40, so number 85 sits at (5, 2).
std::string MakeSceneJson(int objects, int componentsPerObject, bool asTemplate) {
    std::string s = R"({"objects":[{"name":"Root","children":[)";
    for (int i = 0; i < objects - 1; ++i) {
        if (i) s += ",";
        s += R"({"name":"o)" + std::to_string(i) + R"(","position":[)" + std::to_string(i % 40) + "," +
             std::to_string(i / 40) + R"(],"components":[)";
        for (int c = 0; c < componentsPerObject; ++c) {
            if (c) s += ",";
            s += R"({"type":"Ticker","speed":2.5,"target":"Root"})";
        }
        s += "]}";
    }
    s += "]}]}";
    (void)asTemplate;
    return s;
}

void BM_InstantiateTemplate500(benchmark::State& state) {
    World world;
    // Parsed once, ahead of the loop, so only instantiation is timed.
    Template tmpl(SceneData::FromText(MakeSceneJson(500, 3, true), "bench-template"));
    auto* parent = world.CreateObject("Map");
    for (auto _ : state) {
        GameObject* g = Instantiate(world, tmpl, parent, {0, 0, 0});
        benchmark::DoNotOptimize(g);
        // Off the clock, the copy is destroyed and a frame run, so copies do not pile up under the
        // parent between iterations.
        state.PauseTiming();
        world.Destroy(g);
        world.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate500)->Unit(benchmark::kMicrosecond);

void BM_LoadScene10000(benchmark::State& state) {
    std::string text = MakeSceneJson(10000, 1, false);
    for (auto _ : state) {
        // Each iteration loads into a new, empty world, whose construction is left out of the
        // time.
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        // Parsing the file's text and building every object.
        auto data = SceneData::FromText(text, "bench-scene");
        BuildScene(*world, *data);
        benchmark::DoNotOptimize(world->objectCount());
        state.PauseTiming();
        world.reset();  // teardown is not part of loading
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene10000)->Unit(benchmark::kMillisecond);

}  // namespace
