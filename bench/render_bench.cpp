// Cost of a rendered frame against the fill-rate floor of the output: one frame of
// 2,000 world sprites plus 150 UI elements (40 of them cached text labels) against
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
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kSprites = 2000;
constexpr int kUiElements = 150;
constexpr int kLabels = 40;  // of the UI elements

using Clock = std::chrono::steady_clock;

// A texture with the look of rendered text: thin opaque strokes on transparency.
std::shared_ptr<Texture> MakeLabel(Renderer& r, int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    std::mt19937 rng(seed);
    for (int x = 2; x < w - 2; ++x) {
        if (x % 9 == 0) continue;  // gaps between glyphs
        for (int y = 4; y < h - 4; ++y) {
            if (rng() % 3 != 0) continue;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = 240;
            p[3] = 255;
        }
    }
    return r.CreateTexture(w, h, px.data());
}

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

    // The interface: panels, icons and the cached labels (text is drawn once into a
    // texture and only blitted afterwards).
    std::vector<std::shared_ptr<Texture>> labels;
    for (int i = 0; i < kLabels; ++i) labels.push_back(MakeLabel(*r, 180, 28, 100 + i));
    auto icon = Asset<Sprite>::Load("prop_crate");
    rs->AddPass(RenderStage::UI, 0, [&](Renderer& out) {
        int element = 0;
        for (; element < kUiElements - kLabels; ++element) {
            float x = 20.0f + (element % 10) * 124.0f, y = 20.0f + (element / 10) * 46.0f;
            if (element % 2 == 0) {
                out.FillRect({x, y, 110, 36}, {0.1f, 0.1f, 0.12f, 0.55f});
            } else {
                out.DrawTexture(*icon->texture, icon->rect, {x, y, 36, 36}, {1, 1, 1, 0.9f});
            }
        }
        for (int i = 0; i < kLabels; ++i, ++element) {
            float x = 20.0f + (i % 6) * 205.0f, y = 560.0f + (i / 6) * 22.0f;
            out.DrawTexture(*labels[i], {}, {x, y, 180, 28}, {1, 0.95f, 0.8f, 1});
        }
    });

    // Warm up (atlas upload, driver shader compiles), then the floor from a blit.
    for (int i = 0; i < 5; ++i) world.Frame();
    r->Finish();
    auto full = bench::MakeOpaque(*r, kW, kH);
    const double blit = bench::MeasureBlit(*r, *full, kW, kH, 31);

    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        world.Frame();
        r->Finish();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double frame = total / static_cast<double>(state.iterations());
    state.counters["blit_ms"] = blit * 1e3;
    state.counters["frame_in_blits"] = frame / blit;
    state.SetLabel(r->backendName());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
