// The lighting as drawn: an offscreen OpenGL frame read back as pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/lighting/LightSprite2D.h"
#include "platform/lighting/LightingSystem.h"
#include "platform/lighting/ShadowCaster2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {

// At 10 pixels per unit the view is 16 by 9 world units around the origin: x from -8 to 8, y from
// -4.5 to 4.5.
constexpr int kWidth = 160;
constexpr int kHeight = 90;   // orthographic size 4.5: 10 pixels per world unit
constexpr int kAmbient = 51;  // 0.2 of white

using Rgb = std::array<int, 3>;

EngineConfig OffscreenConfig() {
    // The engine:: prefix is needed: inside this function the plain name finds the local function
    // without parameters, which hides the engine's two-argument one.
    return engine::OffscreenConfig(kWidth, kHeight);
}

// A white floor over the whole view (under the lighting), ambient at 0.2, a
// flashlight at x = -6 pointing right (+x) and a wall across its beam at x = 0.
class LightingPixelTest : public ::testing::Test {
protected:
    LightingPixelTest() : world(OffscreenConfig()) {
        // The raw pointer is taken before the move, because the world owns the system afterwards
        // and the unique_ptr is left empty.
        auto render = CreateRenderSystem(world, world.config());
        renderSystem = render.get();
        world.AddSystem(std::move(render));
        auto lighting = std::make_unique<LightingSystem>(world, world.config());
        lightingSystem = lighting.get();
        world.AddSystem(std::move(lighting));
        camera = world.CreateObject("Camera")->AddComponent<Camera>();
        camera->orthographicSize = 4.5f;
    }
    void SetUp() override {
        // This check sits in SetUp because ASSERT macros cannot be used in a constructor. Failing
        // here also skips the test body, which would otherwise use a null renderer.
        ASSERT_NE(renderSystem->renderer(), nullptr) << "no offscreen output";
        AddSprite(Solid(Color{1, 1, 1, 1}, 16, 9), {0, 0}, "Floor");
        ambient = world.CreateObject("Ambient")->AddComponent<Light2D>();
        ambient->type = LightType2D::Global;
        ambient->color = Color{0.2f, 0.2f, 0.2f, 1};
        flashlight = world.CreateObject("Flashlight")->AddComponent<Light2D>();
        flashlight->type = LightType2D::Cone;
        flashlight->transform().SetPosition({-6, 0});
        // The light's up axis is the middle of its cone, so turning up to +x aims the beam along
        // the x axis.
        flashlight->transform().SetUp({1, 0, 0});
        // From x = -6 the beam reaches x = 4. The points tested at x = 2 and 3 are thus within
        // range, and only the wall can make them dark.
        flashlight->outerRadius = 10;
        flashlight->innerAngle = 30;
        flashlight->outerAngle = 50;
        wall = world.CreateObject("Wall")->AddComponent<ShadowCaster2D>();
        wall->transform().SetPosition({0, 0});
        wall->size = {0.5f, 2};
    }

    // Makes a one-colour sprite of w by h world units. Ten texels per unit matches the camera's
    // scale, so a texel covers one screen pixel. Colour parts must lie in 0 to 1 to fit a byte.
    std::shared_ptr<Sprite> Solid(Color c, float w, float h) {
        const int pw = static_cast<int>(w * 10), ph = static_cast<int>(h * 10);
        std::vector<uint8_t> px(static_cast<size_t>(pw) * ph * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = static_cast<uint8_t>(c.r * 255);
            px[i + 1] = static_cast<uint8_t>(c.g * 255);
            px[i + 2] = static_cast<uint8_t>(c.b * 255);
            px[i + 3] = static_cast<uint8_t>(c.a * 255);
        }
        auto s = std::make_shared<Sprite>();
        s->name = "solid";
        s->texture = renderSystem->renderer()->CreateTexture(pw, ph, px.data());
        s->rect = {0, 0, pw, ph};
        s->pixelsPerUnit = 10;
        return s;
    }
    // A radial glow, white at the centre fading to black at the rim.
    std::shared_ptr<Sprite> Glow(float size) {
        const int n = static_cast<int>(size * 10);
        std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Texel centres mapped to -1..1 across the sprite. With n = 30, texel 0 lands at
                // -0.967 and texel 15 at 0.033, so even the brightest texel is about 0.95 rather
                // than full white.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                // The corners lie further than 1 from the centre, where the difference goes
                // negative. The clamp keeps them black instead of casting a negative value to a
                // byte.
                float v = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
                uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                p[0] = p[1] = p[2] = static_cast<uint8_t>(v * 255);
                p[3] = 255;
            }
        auto s = std::make_shared<Sprite>();
        s->name = "glow";
        s->texture = renderSystem->renderer()->CreateTexture(n, n, px.data());
        s->rect = {0, 0, n, n};
        s->pixelsPerUnit = 10;
        return s;
    }
    SpriteRenderer* AddSprite(const std::shared_ptr<Sprite>& s, Vector2 pos, const std::string& layer) {
        auto* sr = world.CreateObject("Sprite")->AddComponent<SpriteRenderer>();
        sr->sprite = Asset<Sprite>(s, s->name);
        sr->sortingLayerName = layer;
        sr->transform().SetPosition(pos);
        return sr;
    }

    // Runs one whole world frame and copies the result into `pixels`. Changes to lights or sprites
    // show up in At and Grey only after another call.
    void Render() {
        world.Frame();
        Renderer* r = renderSystem->renderer();
        r->SetTarget(nullptr);
        ASSERT_TRUE(r->ReadPixels(pixels));
    }
    // Looks up the pixel under a world point in the last picture, stored as rows of four bytes per
    // pixel. The clamp keeps points on the view's border inside the buffer: x = 8 maps to column
    // 160 and is read from 159.
    Rgb At(Vector2 worldPoint) const {
        Vector2 s = camera->WorldToScreenPoint(worldPoint);
        int x = std::clamp(static_cast<int>(s.x), 0, kWidth - 1),
            y = std::clamp(static_cast<int>(s.y), 0, kHeight - 1);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // One channel is enough on the white floor under white light, where red, green and blue are
    // equal.
    int Grey(Vector2 p) const { return At(p)[1]; }

    // Declared first so that it is built before, and destroyed after, the members below. Those
    // pointers refer to things the world owns.
    World world;
    RenderSystem* renderSystem = nullptr;
    LightingSystem* lightingSystem = nullptr;
    Camera* camera = nullptr;
    Light2D* ambient = nullptr;
    Light2D* flashlight = nullptr;
    ShadowCaster2D* wall = nullptr;
    std::vector<uint8_t> pixels;
};

}  // namespace

TEST_F(LightingPixelTest, BeamIsBrightShadowIsDarkAndAmbientFillsTheRest) {
    Render();
    // 3 units into the beam: 0.7 of the light plus the ambient.
    EXPECT_GT(Grey({-3, 0}), 200);
    // Straight behind the wall, and outside the cone: the ambient only.
    EXPECT_NEAR(Grey({2, 0}), kAmbient, 8);
    // This point is 9 units from the flashlight, still in range. The wall's edge at y = 1 casts
    // its shadow to about y = 1.5 here, so 0.3 is well inside.
    EXPECT_NEAR(Grey({3, 0.3f}), kAmbient, 8);
    EXPECT_NEAR(Grey({-6, 3}), kAmbient, 8);
    EXPECT_NEAR(Grey({-7.5f, 0}), kAmbient, 8);
    // Beside the wall's shadow the beam goes on.
    EXPECT_GT(Grey({1, 1.8f}), 100);
    // The wall's own lit face is not in its shadow.
    EXPECT_GT(Grey({-0.1f, 0}), 120);
    // Soft falloff: dimmer towards the end of the range.
    EXPECT_GT(Grey({-4, 0}), Grey({-1, 0.5f}) + 30);

    // With the wall gone the point 8 units out gets the last 0.2 of the falloff plus the ambient:
    // 0.4 * 255 = 102, clear of the bare 51.
    wall->SetEnabled(false);
    Render();
    EXPECT_GT(Grey({2, 0}), 80);
}

TEST_F(LightingPixelTest, OverLightingSpritesAreDrawnUnlit) {
    // Both squares are about 11.4 units from the flashlight, beyond its reach of 10, so their
    // sorting layers alone decide how bright they look.
    AddSprite(Solid(Color{1, 0, 0, 1}, 1, 1), {5, 3}, "OverLight");
    AddSprite(Solid(Color{0, 1, 0, 1}, 1, 1), {5, -3}, "Object");
    Render();
    Rgb over = At({5, 3});
    EXPECT_GE(over[0], 250);
    EXPECT_LE(over[1], 5);
    Rgb under = At({5, -3});  // in the dark: multiplied down to the ambient
    EXPECT_NEAR(under[1], kAmbient, 8);
    EXPECT_LE(under[0], 5);
}

TEST_F(LightingPixelTest, NoLightMeansAmbientEverywhereAndNoAmbientMeansBlack) {
    // Alpha scales a light's strength, so 0 puts the flashlight out while the component stays
    // enabled.
    flashlight->color.a = 0;
    Render();
    for (Vector2 p : {Vector2{-3, 0}, Vector2{2, 0}, Vector2{-7, -4}, Vector2{7, 4}})
        EXPECT_NEAR(Grey(p), kAmbient, 3);
    ambient->SetEnabled(false);
    Render();
    EXPECT_LE(Grey({-3, 0}), 2);
}

TEST_F(LightingPixelTest, LightSpritesAddLightWithoutShadows) {
    auto* glow = world.CreateObject("Glow")->AddComponent<LightSprite2D>();
    // Three units wide gives a rim 1.5 from the centre, so the point at y = -1.2, which is 1.8
    // away, must show no glow.
    glow->sprite = Asset<Sprite>(Glow(3), "glow");
    glow->transform().SetPosition({5, -3});
    glow->color = Color{1, 0.5f, 0, 0.8f};
    Render();
    Rgb centre = At({5, -3});
    EXPECT_GT(centre[0], 180);  // 0.2 + 0.8 of red
    EXPECT_GT(centre[1], 110);  // 0.2 + 0.4 of green
    EXPECT_LT(centre[2], kAmbient + 8);
    EXPECT_NEAR(Grey({5, -1.2f}), kAmbient, 8);  // beyond its rim
    glow->SetEnabled(false);
    Render();
    EXPECT_NEAR(Grey({5, -3}), kAmbient, 8);
}

TEST_F(LightingPixelTest, TheDisplayGainLiftsTheLightsAndLeavesTheAmbientDark) {
    // Weak lights leave room for doubling without hitting white. The beam at x = -3 adds 0.7 *
    // 0.25 * 255, about 45, so it goes from 96 to about 140. At full strength it would clip and
    // the ratio would be lost.
    flashlight->color.a = 0.25f;
    auto* glow = world.CreateObject("Glow")->AddComponent<LightSprite2D>();
    glow->sprite = Asset<Sprite>(Glow(3), "glow");
    glow->transform().SetPosition({5, -3});
    glow->color = Color{1, 1, 1, 0.3f};
    Render();
    const int beam = Grey({-3, 0}), sprite = Grey({5, -3});
    ASSERT_GT(beam, kAmbient + 30);
    lightingSystem->SetDisplayGain(2);
    Render();
    EXPECT_NEAR(Grey({-3, 0}) - kAmbient, 2 * (beam - kAmbient), 8) << "the beam's light doubled";
    EXPECT_NEAR(Grey({5, -3}) - kAmbient, 2 * (sprite - kAmbient), 8) << "a light sprite's too";
    EXPECT_NEAR(Grey({2, 0}), kAmbient, 3) << "the unlit dark stays as it was";
    EXPECT_NEAR(Grey({-7.5f, 3}), kAmbient, 3);
    // Out-of-range gains must end up within 0.25 to 4. NaN needs its own attention, since it
    // compares false with everything and slips through a plain range check.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 100.0f}) {
        lightingSystem->SetDisplayGain(bad);
        EXPECT_GE(lightingSystem->displayGain(), 0.25f) << bad;
        EXPECT_LE(lightingSystem->displayGain(), 4.0f) << bad;
    }
}

TEST_F(LightingPixelTest, PictureAgreesWithTheCpuModelAcrossTheView) {
    // More light kinds: a point lamp with shadows, and a row of wall pieces.
    auto* lamp = world.CreateObject("Lamp")->AddComponent<Light2D>();
    lamp->transform().SetPosition({4, 2});
    lamp->outerRadius = 4;
    lamp->innerRadius = 1;
    // The pieces are 1 wide and centred at x = 3, 4 and 5, so they join into one strip from 2.5 to
    // 5.5 below the lamp.
    for (int i = 0; i < 3; ++i) {
        auto* piece = world.CreateObject("Piece")->AddComponent<ShadowCaster2D>();
        piece->transform().SetPosition({3 + i * 1.0f, 0.5f});
        piece->size = {1, 0.4f};
    }
    Render();
    const auto& scene = lightingSystem->scene();
    int checked = 0;
    for (float y = -4.0f; y <= 4.0f; y += 0.5f)
        for (float x = -7.5f; x <= 7.5f; x += 0.5f) {
            // Only points whose surroundings agree: the light map is smoothed at its
            // reduced resolution, so edges are left out.
            float b = scene.BrightnessAt({x, y});
            bool clear = true;
            for (Vector2 d : {Vector2{0.3f, 0}, Vector2{-0.3f, 0}, Vector2{0, 0.3f}, Vector2{0, -0.3f}}) {
                float n = scene.BrightnessAt(Vector2{x, y} + d);
                // A point counts only if it and its four neighbours are all lit or all unlit and
                // differ by less than 0.1. That drops shadow edges and steep falloff.
                clear = clear && ((b == 0) == (n == 0)) && std::abs(n - b) < 0.1f;
            }
            if (!clear) continue;
            ++checked;
            // The ambient and the modelled light add up and are capped at white: a brightness of
            // 0.7 gives 0.9 * 255 = 229.
            int expected = static_cast<int>(std::min(1.0f, 0.2f + b) * 255);
            EXPECT_NEAR(Grey({x, y}), expected, 16) << x << ", " << y;
        }
    // The grid has 17 * 31 = 527 points. Requiring over 200 of them keeps the test from passing
    // because the filter threw nearly everything away.
    EXPECT_GT(checked, 200);
}

TEST_F(LightingPixelTest, LightMapResolutionDoesNotMoveTheLight) {
    for (int divisor : {1, 4}) {
        SCOPED_TRACE(divisor);
        lightingSystem->SetLightMapDivisor(divisor);
        Render();
        EXPECT_GT(Grey({-3, 0}), 200);
        EXPECT_NEAR(Grey({2, 0}), kAmbient, 10);
        EXPECT_NEAR(Grey({-6, 3}), kAmbient, 10);
    }
}

TEST_F(LightingPixelTest, ALightTakesPartOnlyIfItTargetsALayerUnderTheLighting) {
    auto* sensor = world.CreateObject("Sensor")->AddComponent<LightEventReceiver2D>();
    sensor->transform().SetPosition({-3, 0});
    // The floor is not on this layer and the layer is drawn over the lighting, so the light drops
    // out of both the picture and the amount the sensor reports.
    flashlight->targetSortingLayers = {"OverLight"};
    Render();
    EXPECT_NEAR(Grey({-3, 0}), kAmbient, 8);
    EXPECT_EQ(sensor->lightAmount(), 0.0f);

    // Created before the names change, so that the warning about the unknown layer is captured.
    // The valid name beside it must still work.
    LogCapture log;
    flashlight->targetSortingLayers = {"Nope", "Floor"};
    Render();
    EXPECT_GT(Grey({-3, 0}), 200);
    EXPECT_EQ(sensor->lightAmount(), 1.0f);
    EXPECT_TRUE(log.Contains("unknown sorting layer 'Nope'"));
}
