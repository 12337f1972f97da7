// The lighting of the game's heaviest room: 12 lights (one of them the flashlight's
// cone), 150 shadow-casting edges, 1280x720 offscreen with the OpenGL renderer.
//   BM_LightingPass: light map and composite, waited for (glFinish) every iteration,
//     also as a ratio to one full-screen textured blit measured in the same run.
//     Run again with LP_NUM_THREADS=2 for a two-core device.
//   BM_ShadowGeometry: CPU time to build the frame's model and every light's lit
//     outline (its shadows cut out).
//   BM_LightReceivers100: the late-frame update of 100 light-event receivers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BlitBaseline.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/lighting/LightingSystem.h"
#include "platform/lighting/ShadowCaster2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
using Clock = std::chrono::steady_clock;

EngineConfig BenchConfig(bool offscreen) {
    EngineConfig c;
    c.headless = true;
    c.windowWidth = kW;
    c.windowHeight = kH;
    if (offscreen) RequestOffscreenOutput(c, kW, kH);
    return c;
}

// The room in view of a camera of orthographic size 5 (17.8 x 10 units): walls of
// pieces along the top and bottom, furniture inside, eleven lamps and the flashlight.
// Returns the number of caster edges.
int BuildHeavyRoom(World& world) {
    auto* cam = world.CreateObject("Camera")->AddComponent<Camera>();
    cam->orthographicSize = 5;
    auto* ambient = world.CreateObject("Ambient")->AddComponent<Light2D>();
    ambient->type = LightType2D::Global;
    ambient->color = {0.1f, 0.1f, 0.15f, 1};

    int edges = 0;
    auto addBox = [&](Vector2 pos, Vector2 size, float rotation) {
        auto* c = world.CreateObject("Caster")->AddComponent<ShadowCaster2D>();
        c->transform().SetPosition(pos);
        c->transform().SetRotation(rotation);
        c->size = size;
        edges += 4;
    };
    for (int i = 0; i < 10; ++i) {
        float x = -8.5f + 1.7f * i + 0.85f;
        addBox({x, 4.6f}, {1.7f, 0.4f}, 0);
        addBox({x, -4.6f}, {1.7f, 0.4f}, 0);
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ux(-7.5f, 7.5f), uy(-3.5f, 3.5f), us(0.3f, 1.2f), ur(0, 90);
    for (int i = 0; i < 17; ++i) addBox({ux(rng), uy(rng)}, {us(rng), us(rng)}, i % 3 == 0 ? ur(rng) : 0.0f);
    for (int i = 0; i < 2; ++i) {  // two thin screens as segments
        auto* c = world.CreateObject("Screen")->AddComponent<ShadowCaster2D>();
        c->shape = ShadowShape2D::Polygon;
        c->points = {{-0.8f, 0}, {0.8f, 0}};
        c->transform().SetPosition({i == 0 ? -3.0f : 3.0f, 1.5f});
        edges += 1;
    }

    for (int i = 0; i < 11; ++i) {
        auto* l = world.CreateObject("Lamp")->AddComponent<Light2D>();
        l->type = LightType2D::Point;
        l->transform().SetPosition({-7.0f + 1.4f * i, i % 2 == 0 ? 2.5f : -2.5f});
        l->color = {1, 0.85f, 0.6f, 0.6f};
        l->innerRadius = 0.5f;
        l->outerRadius = 3.5f;
    }
    auto* flashlight = world.CreateObject("Flashlight")->AddComponent<Light2D>();
    flashlight->type = LightType2D::Cone;
    flashlight->transform().SetPosition({0, -3});
    flashlight->color = {1, 1, 0.9f, 0.3f};
    flashlight->intensity = 3;
    flashlight->outerRadius = 8;
    flashlight->innerAngle = 40;
    flashlight->outerAngle = 60;
    return edges;
}

void BM_LightingPass(benchmark::State& state) {
    World world(BenchConfig(true));
    auto render = CreateRenderSystem(world, world.config());
    RenderSystem* rs = render.get();
    world.AddSystem(std::move(render));
    auto lighting = std::make_unique<LightingSystem>(world, world.config());
    LightingSystem* ls = lighting.get();
    world.AddSystem(std::move(lighting));
    Renderer* r = rs->renderer();
    if (!r) {
        state.SkipWithError("no offscreen OpenGL output");
        return;
    }
    const int edges = BuildHeavyRoom(world);
    auto full = bench::MakeOpaque(*r, kW, kH);
    for (int i = 0; i < 5; ++i) world.Frame();  // warm up: targets, driver shaders
    r->SetTarget(nullptr);
    r->DrawTexture(*full, {}, {0, 0, float(kW), float(kH)}, Color::white());
    r->Finish();
    const double blit = bench::MeasureBlit(*r, *full, kW, kH, 31);

    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ls->DrawLighting(*r);
        r->Finish();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double pass = total / static_cast<double>(state.iterations());
    const auto& stats = ls->lastDrawStats();
    state.counters["blit_ms"] = blit * 1e3;
    state.counters["pass_in_blits"] = pass / blit;
    state.counters["lights"] = stats.lightsDrawn;
    state.counters["edges"] = edges;
    state.counters["outline_pts"] = stats.outlinePoints;
    state.counters["draws"] = stats.draws;
    std::string label = r->backendName();
    label += ", light map 1/";
    label += std::to_string(ls->lightMapDivisor());
    state.SetLabel(label);
}
BENCHMARK(BM_LightingPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadowGeometry(benchmark::State& state) {
    World world(BenchConfig(false));
    LightingSystem ls(world, world.config());
    const int edges = BuildHeavyRoom(world);
    std::vector<Vector2> outline;
    size_t built = 0;
    for (auto _ : state) {
        // The frame's model (caster outlines, internal edges, each light's casting
        // edges), then every light's lit outline with its shadows cut out.
        const auto& scene = ls.Rebuild();
        built = 0;
        for (int i = 0; i < static_cast<int>(scene.lights().size()); ++i) {
            outline.clear();
            scene.AppendLitOutline(i, outline);
            built += outline.size();
        }
        benchmark::DoNotOptimize(outline.data());
    }
    state.counters["edges"] = edges;
    state.counters["outline_pts"] = static_cast<double>(built);
}
BENCHMARK(BM_ShadowGeometry)->Unit(benchmark::kMicrosecond);

void BM_LightReceivers100(benchmark::State& state) {
    World world(BenchConfig(false));
    auto lighting = std::make_unique<LightingSystem>(world, world.config());
    LightingSystem* ls = lighting.get();
    world.AddSystem(std::move(lighting));
    BuildHeavyRoom(world);
    // Footprints and ghosts spread over the room.
    std::vector<LightEventReceiver2D*> receivers;
    for (int i = 0; i < 100; ++i) {
        auto* r = world.CreateObject("Receiver")->AddComponent<LightEventReceiver2D>();
        r->transform().SetPosition({-8.0f + 16.0f * (i % 10) / 9.0f, -4.0f + 8.0f * (i / 10) / 9.0f});
        r->size = {0.5f, 0.5f};
        receivers.push_back(r);
    }
    ls->Rebuild();
    for (auto _ : state) {
        // The system's whole late frame: the model, then every receiver.
        ls->OnLateFrame();
    }
    float sum = 0;
    for (auto* r : receivers) sum += r->lightAmount();
    state.counters["mean_lit"] = sum / 100.0f;
}
BENCHMARK(BM_LightReceivers100)->Unit(benchmark::kMicrosecond);

}  // namespace
