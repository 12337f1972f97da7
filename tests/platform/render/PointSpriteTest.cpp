#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

using namespace engine;

namespace {

constexpr int kW = 96, kH = 64;

// A 16 x 16 image whose four quarters differ, so a turn or mirror that goes the
// wrong way shows.
std::shared_ptr<Texture> Quarters(Renderer& r) {
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[(y * 16 + x) * 4];
            const bool right = x >= 8, bottom = y >= 8;
            p[0] = right ? 240 : 20, p[1] = bottom ? 230 : 30, p[2] = (right != bottom) ? 200 : 60,
            p[3] = 255;
        }
    auto t = r.CreateTexture(16, 16, px.data());
    t->SetScaleLinear(false);
    return t;
}

SpriteInstance Rect(Vector2 c, float w, float h, float degrees, bool mirror, Color tint = Color::white()) {
    const float a = degrees * 3.14159265f / 180.0f;
    Vector2 right{std::cos(a) * w * 0.5f, std::sin(a) * w * 0.5f};
    Vector2 down{-std::sin(a) * h * 0.5f, std::cos(a) * h * 0.5f};
    if (mirror) right = -right;
    return {c, right, down, 0, 0, 1, 1, tint};
}

struct Picture {
    std::vector<uint8_t> px;
};

// Draws the sprites on a cleared output (or into a render target) through the
// point path or through the two-triangle default, and reads the result.
Picture Draw(Renderer& r, const Texture& tex, const std::vector<SpriteInstance>& sprites, BlendMode blend,
             bool intoTarget, bool points) {
    std::shared_ptr<Texture> target;
    if (intoTarget) {
        target = r.CreateTarget(kW, kH);
        r.SetTarget(target.get());
    }
    r.Clear({0.1f, 0.1f, 0.3f, 1});
    if (points)
        r.DrawSprites(tex, sprites.data(), static_cast<int>(sprites.size()), blend);
    else
        r.Renderer::DrawSprites(tex, sprites.data(), static_cast<int>(sprites.size()), blend);
    Picture p;
    EXPECT_TRUE(r.ReadPixels(p.px));
    r.SetTarget(nullptr);
    return p;
}

// Pixels whose colour differs noticeably; edges of turned sprites may differ by the
// odd pixel between the two fill rules, the insides never.
int Differing(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.px.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a.px[i + k]) - int(b.px[i + k])));
        n += d > 24;
    }
    return n;
}

TEST(PointSprites, DrawTheSamePicturesAsTrianglesOnTheOutputAndInTargets) {
    auto r = CreateOffscreenRenderer(kW, kH);
    ASSERT_NE(r, nullptr);
    if (r->maxPointSpriteSize() <= 0) GTEST_SKIP() << "this GL has no point sprites";
    auto tex = Quarters(*r);
    struct Case {
        std::string name;
        std::vector<SpriteInstance> sprites;
        BlendMode blend;
        int tolerance;  // differing pixels allowed (edges of turned sprites)
    };
    const std::vector<Case> cases = {
        {"upright", {Rect({20, 20}, 24, 24, 0, false)}, BlendMode::None, 0},
        {"tall and tinted", {Rect({50, 32}, 12, 40, 0, false, {1, 0.5f, 0.5f, 1})}, BlendMode::Blend, 0},
        {"mirrored", {Rect({30, 30}, 20, 16, 0, true)}, BlendMode::Blend, 0},
        {"half transparent over another",
         {Rect({40, 30}, 30, 30, 0, false), Rect({50, 36}, 24, 24, 0, true, {1, 1, 1, 0.5f})},
         BlendMode::Blend,
         0},
        {"turned", {Rect({48, 32}, 30, 20, 30, false)}, BlendMode::Blend, 24},
        {"turned and mirrored", {Rect({48, 32}, 26, 26, -120, true)}, BlendMode::Blend, 24},
        // Points whose centre is outside the view still show their part inside it.
        {"centre left of the view", {Rect({-5, 20}, 24, 24, 0, false)}, BlendMode::Blend, 0},
        {"centre below the view", {Rect({40, kH + 4.0f}, 20, 16, 0, true)}, BlendMode::None, 0},
        {"turned, centre past a corner", {Rect({kW + 3.0f, -3}, 26, 26, 45, false)}, BlendMode::Blend, 24},
    };
    for (const Case& c : cases) {
        for (bool intoTarget : {false, true}) {
            SCOPED_TRACE(c.name + (intoTarget ? " (into a target)" : " (on the output)"));
            const Picture tri = Draw(*r, *tex, c.sprites, c.blend, intoTarget, false);
            const Picture pts = Draw(*r, *tex, c.sprites, c.blend, intoTarget, true);
            EXPECT_LE(Differing(tri, pts), c.tolerance);
        }
    }
}

TEST(PointSprites, LeaveTheRendererStateAsTheyFoundIt) {
    auto r = CreateOffscreenRenderer(kW, kH);
    ASSERT_NE(r, nullptr);
    auto tex = Quarters(*r);
    r->Clear(Color::black());
    // A clip set before the points holds for them and for what follows.
    const RectI clip{0, 0, kW / 2, kH};
    r->SetClip(&clip);
    const SpriteInstance wide = Rect({kW / 2.0f, 20}, 60, 20, 0, false);
    r->DrawSprites(*tex, &wide, 1, BlendMode::Blend);
    r->FillRect({0, 40, float(kW), 10}, {0, 1, 0, 1});
    r->SetClip(nullptr);
    // Blending and the other draw kinds still behave after them.
    r->DrawSprites(*tex, &wide, 1, BlendMode::None);
    r->FillRect({4, 54, 20, 8}, {1, 1, 1, 0.5f});
    std::vector<uint8_t> px;
    ASSERT_TRUE(r->ReadPixels(px));
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * kW + x) * 4]; };
    EXPECT_EQ(at(kW / 2 + 20, 45)[1], 0) << "the fill after the points was not clipped";
    EXPECT_EQ(at(10, 45)[1], 255);
    EXPECT_GT(at(kW / 2 + 20, 20)[0] + at(kW / 2 + 20, 20)[1], 0) << "the unclipped points drew nothing";
    const uint8_t* half = at(10, 58);
    EXPECT_NEAR(half[0], 128, 3) << "blending after the points is wrong";
}

}  // namespace
