// Cost of a rendered frame against the fill-rate floor of the output: one frame of
// 2,000 world sprites plus 150 UI elements (40 of them text labels) against
// one full-screen textured blit, both offscreen with the OpenGL renderer at
// 1280x720. Every iteration waits for the GPU (glFinish), so the times are honest.
// Run it again with LP_NUM_THREADS=2 to see a two-core device.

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
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kSprites = 2000;
constexpr int kUiElements = 150;
constexpr int kLabels = 40;  // of the UI elements

using Clock = std::chrono::steady_clock;

void BM_FullScreenBlit(benchmark::State& state) {
    auto r = CreateOffscreenRenderer(kW, kH);
    if (!r) {
        state.SkipWithError("no offscreen OpenGL output");
        return;
    }
    auto full = bench::MakeOpaque(*r, kW, kH);
    r->Clear(Color::black());
    r->Finish();
    for (auto _ : state) {
        r->DrawTexture(*full, {}, {0, 0, float(kW), float(kH)}, Color::white());
        r->Finish();
    }
    state.SetLabel(r->backendName());
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFrame(benchmark::State& state) {
    EngineConfig config = OffscreenConfig(kW, kH);
    World world(config);
    auto system = CreateRenderSystem(world, config);
    RenderSystem* rs = system.get();
    world.AddSystem(std::move(system));
    Renderer* r = rs->renderer();
    if (!r) {
        state.SkipWithError("no offscreen OpenGL output");
        return;
    }

    auto* cam = world.CreateObject("Camera")->AddComponent<Camera>();
    cam->orthographicSize = 5;  // 72 pixels per unit: 17.8 x 10 units in view
    cam->backgroundColor = {0.05f, 0.05f, 0.08f, 1};

    // The floor covers the view once; props and characters stand on it.
    const char* floors[] = {"floor_wood", "floor_tile"};
    const char* props[] = {"prop_crate", "prop_chair", "wall"};
    const char* layers[] = {"Object", "Character", "Effect", "OverLight"};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-8.9f, 8.9f), uy(-5.0f, 5.0f), ur(0.0f, 360.0f);
    int made = 0;
    for (int gy = -5; gy < 5; ++gy)
        for (int gx = -9; gx < 9; ++gx, ++made) {
            auto* sr = world.CreateObject("Floor")->AddComponent<SpriteRenderer>();
            sr->sprite = Asset<Sprite>::Load(floors[(gx + gy) & 1]);
            sr->sortingLayerName = "Floor";
            sr->transform().SetPosition({gx + 0.5f, gy + 0.5f});
        }
    for (; made < kSprites; ++made) {
        auto* sr = world.CreateObject("Prop")->AddComponent<SpriteRenderer>();
        sr->sprite = Asset<Sprite>::Load(props[made % 3]);
        sr->sortingLayerName = layers[made % 4];
        sr->sortingOrder = static_cast<int>(rng() % 200) - 100;
        sr->color = {1, 1, 1, made % 5 == 0 ? 0.6f : 1.0f};
        sr->flipX = made % 2 == 0;
        sr->transform().SetPosition({ux(rng), uy(rng)});
        sr->transform().SetLocalRotation(made % 3 == 0 ? ur(rng) : 0.0f);
        sr->transform().SetLocalScale({0.35f, 0.35f, 1});
    }

    // The interface, built from the toolkit as the game builds its screens: panels,
    // icons and labels on a canvas (labels are laid out and rasterised once, then
    // only drawn from the shared atlas).
    world.AddSystem(CreateInputSystem(world, world.config()));
    world.AddSystem(CreateUISystem(world, world.config()));
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->referenceResolution = {float(kW), float(kH)};
    auto element = [&](const char* name, float x, float y, float w, float h) {
        GameObject* o = world.CreateObject(name, canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return o;
    };
    auto icon = Asset<Sprite>::Load("prop_crate");
    for (int i = 0; i < kUiElements - kLabels; ++i) {
        const float x = 20.0f + (i % 10) * 124.0f, y = 20.0f + (i / 10) * 46.0f;
        if (i % 2 == 0) {
            element("Panel", x, y, 110, 36)->AddComponent<Image>()->color = {0.1f, 0.1f, 0.12f, 0.55f};
        } else {
            auto* img = element("Icon", x, y, 36, 36)->AddComponent<Image>();
            img->sprite = icon;
            img->color = {1, 1, 1, 0.9f};
        }
    }
    const char* lines[] = {"Find the music box", "어두운 집에서 살아남기", "Revive (3/3)",
                           "暗い家から逃げよう", "在黑暗的房子裡生存"};
    for (int i = 0; i < kLabels; ++i) {
        auto* t = element("Label", 20.0f + (i % 6) * 205.0f, 560.0f + (i / 6) * 22.0f, 180, 28)
                      ->AddComponent<Text>();
        t->text = std::string(lines[i % 5]) + " " + std::to_string(i);
        t->fontSize = 18;
        t->horizontalOverflow = HorizontalWrapMode::Overflow;
        t->color = {1, 0.95f, 0.8f, 1};
    }

    // Warm up (atlas upload, driver shader compiles).
    for (int i = 0; i < 5; ++i) world.Frame();
    r->Finish();
    bench::FrameInBlits measure(*r, kW, kH);
    uint64_t draws = 0;
    for (auto _ : state) {
        const uint64_t before = r->drawCallCount();
        auto start = Clock::now();
        world.Frame();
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
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
