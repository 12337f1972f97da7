// The GL renderer's own rules, read back from an offscreen output: which way a
// render target's rows run, how recorded draws merge into GL calls, and how a light
// map lights what is drawn into the output.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Renderer.h"

using namespace engine;

namespace {

constexpr int kSize = 16;

std::shared_ptr<Texture> Solid(Renderer& r, int w, int h, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        for (int c = 0; c < 4; ++c) px[i + c] = rgba[c];
    return r.CreateTexture(w, h, px.data());
}

std::array<int, 3> At(const std::vector<uint8_t>& px, int w, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}

}  // namespace

// A target holds its rows top-down like any texture: read back, and drawn onto the
// output, its top stays at the top (GL's own framebuffers run bottom-up).
TEST(GlRenderer, ATargetKeepsItsTopAtTheTopWhenReadAndWhenDrawn) {
    auto r = CreateOffscreenRenderer(kSize, kSize);
    ASSERT_NE(r, nullptr);
    auto target = r->CreateTarget(kSize, kSize);
    ASSERT_NE(target, nullptr);
    r->SetTarget(target.get());
    r->Clear(Color::black());
    r->FillRect({0, 0, kSize, 4}, Color{1, 0, 0, 1}, BlendMode::None);  // a red band at the top
    std::vector<uint8_t> px;
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, kSize, 8, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(px, kSize, 8, 14), (std::array<int, 3>{0, 0, 0}));

    r->SetTarget(nullptr);
    r->Clear(Color::black());
    r->DrawTexture(*target, {}, {0, 0, kSize, kSize}, Color::white(), BlendMode::None);
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, kSize, 8, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(px, kSize, 8, 14), (std::array<int, 3>{0, 0, 0}));
}

// Per draw call, a software rasteriser costs far more than the pixels: draws of one
// state become one call, and only a change of texture, blend, target or clip splits.
TEST(GlRenderer, DrawsOfOneStateAreOneCallAndAChangeOfStateSplitsThem) {
    auto r = CreateOffscreenRenderer(64, 64);
    ASSERT_NE(r, nullptr);
    auto a = Solid(*r, 4, 4, {255, 255, 255, 255});
    auto b = Solid(*r, 4, 4, {0, 255, 0, 255});
    auto target = r->CreateTarget(8, 8);
    struct Case {
        const char* what;
        int calls;
        std::function<void()> draw;
    };
    const Vertex quad[4] = {{{0, 0}, Color::white(), {0, 0}},
                            {{8, 0}, Color::white(), {1, 0}},
                            {{8, 8}, Color::white(), {1, 1}},
                            {{0, 8}, Color::white(), {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    const Case cases[] = {
        {"geometry of one texture", 1,
         [&] {
             for (int i = 0; i < 20; ++i) r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::Blend);
         }},
        {"interleaved panels and icons apart from each other", 2,
         [&] {
             for (int i = 0; i < 6; ++i) {
                 r->FillRect({i * 10.0f, 0, 8, 8}, Color{0, 0, 0, 0.5f});
                 r->DrawTexture(*a, {}, {i * 10.0f, 20, 8, 8}, Color::white());
             }
         }},
        {"two textures in turn", 4,
         [&] {
             for (int i = 0; i < 2; ++i) {
                 r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::Blend);
                 r->DrawGeometry(b.get(), quad, 4, idx, 6, BlendMode::Blend);
             }
         }},
        {"a blend change", 2,
         [&] {
             r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::None);
             r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::Blend);
         }},
        {"a target between", 3,
         [&] {
             r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::Blend);
             r->SetTarget(target.get());
             r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::Blend);
             r->SetTarget(nullptr);
             r->DrawGeometry(a.get(), quad, 4, idx, 6, BlendMode::Blend);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r->Finish();
        const uint64_t before = r->drawCallCount();
        c.draw();
        r->Finish();
        EXPECT_EQ(r->drawCallCount() - before, static_cast<uint64_t>(c.calls));
    }
}

// While a light map is set, what is drawn into the output (a clear of a colour too)
// is multiplied by the light at its pixel; draws into targets, and draws after it is
// taken away, are not.
TEST(GlRenderer, ALightMapLightsTheOutputsDrawsAndClearsButNotTargets) {
    auto r = CreateOffscreenRenderer(kSize, kSize);
    ASSERT_NE(r, nullptr);
    auto white = Solid(*r, 2, 2, {255, 255, 255, 255});
    auto light = r->CreateTarget(4, 4);  // a quarter-size map: dim on the left, full on the right
    auto other = r->CreateTarget(4, 4);
    r->SetTarget(light.get());
    r->Clear(Color::white());
    r->FillRect({0, 0, 2, 4}, Color{0.25f, 0.25f, 0.25f, 1}, BlendMode::None);
    r->SetTarget(nullptr);

    r->SetLightMap(light.get());
    r->Clear(Color{0.8f, 0.8f, 0.8f, 1});
    r->DrawTexture(*white, {}, {0, 8, kSize, 8}, Color::white(), BlendMode::Blend);  // the bottom half
    r->SetTarget(other.get());
    r->Clear(Color::white());  // a target: not lit
    r->SetTarget(nullptr);
    std::vector<uint8_t> px;
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_NEAR(At(px, kSize, 2, 2)[0], 51, 2);    // 0.8 x 0.25
    EXPECT_NEAR(At(px, kSize, 13, 2)[0], 204, 2);  // 0.8 x 1
    EXPECT_NEAR(At(px, kSize, 2, 13)[0], 64, 2);   // white x 0.25
    EXPECT_NEAR(At(px, kSize, 13, 13)[0], 255, 2);

    r->SetLightMap(nullptr);
    r->FillRect({0, 0, 4, 4}, Color::white(), BlendMode::None);
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, kSize, 2, 2)[0], 255);
    r->SetTarget(other.get());
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, 4, 1, 1)[0], 255);
}

// A texture that goes while draws of it are still recorded is drawn first, not lost.
TEST(GlRenderer, ATextureFreedRightAfterItsDrawStillShows) {
    auto r = CreateOffscreenRenderer(kSize, kSize);
    ASSERT_NE(r, nullptr);
    r->Clear(Color::black());
    {
        auto green = Solid(*r, 2, 2, {0, 255, 0, 255});
        r->DrawTexture(*green, {}, {0, 0, kSize, kSize}, Color::white(), BlendMode::None);
    }
    std::vector<uint8_t> px;
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, kSize, 8, 8), (std::array<int, 3>{0, 255, 0}));
}
