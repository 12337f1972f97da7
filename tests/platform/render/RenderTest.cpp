#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Threads.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 160;
constexpr int kHeight = 90;  // with orthographic size 4.5: 10 pixels per world unit

const Color kBackground{0, 0, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

// The qualified call is needed: inside this namespace the plain name finds this function and hides
// the engine's, which takes the size.
EngineConfig OffscreenConfig() {
    return engine::OffscreenConfig(kWidth, kHeight);
}

// An offscreen world with a camera at the origin showing 16 x 9 world units.
class RenderTest : public ::testing::Test {
protected:
    // Ownership of the render system moves into the world, so the raw pointer is taken before the
    // move and is good for as long as the world keeps the system. 4.5 is half the view height: 90
    // pixels over 9 units gives the 10 pixels per unit that the pixel checks count on.
    explicit RenderTest(EngineConfig config = OffscreenConfig()) : world(config) {
        auto system = CreateRenderSystem(world, world.config());
        render = system.get();
        world.AddSystem(std::move(system));
        camera = world.CreateObject("Camera")->AddComponent<Camera>();
        camera->orthographicSize = 4.5f;
        camera->backgroundColor = kBackground;
    }
    // A fatal failure here keeps the test body from running, where a null renderer would be
    // dereferenced as soon as a sprite is made.
    void SetUp() override { ASSERT_NE(render->renderer(), nullptr) << "no offscreen output"; }

    // A w x h world-unit sprite in a texture of its own; `paint` colours each pixel
    // from (u, v) in 0..1, v from the top of the image.
    std::shared_ptr<Sprite> MakeSprite(float w, float h, const std::function<Color(float u, float v)>& paint,
                                       Vector2 pivot = {0.5f, 0.5f}) {
        // Ten texels per unit matches both pixelsPerUnit below and the scale of the view, so at
        // scale 1 one texel covers one screen pixel. A 2 x 1 sprite becomes 20 x 10 texels;
        // fractions of a texel are cut off.
        const int pw = static_cast<int>(w * 10), ph = static_cast<int>(h * 10);
        std::vector<uint8_t> px(static_cast<size_t>(pw) * ph * 4);
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                // Sampling at pixel centres keeps u and v off the borders: with 20 columns, column
                // 9 gives 0.475 and column 10 gives 0.525, so a test for u < 0.5 splits the image
                // into equal halves.
                Color c = paint((x + 0.5f) / pw, (y + 0.5f) / ph);
                uint8_t* p = &px[(static_cast<size_t>(y) * pw + x) * 4];
                // Channels must lie in 0..1 to fit a byte. The product is cut off, not rounded
                // (0.5 gives 127), in the same way as in ToRgb, so both sides of a comparison
                // agree.
                p[0] = static_cast<uint8_t>(c.r * 255), p[1] = static_cast<uint8_t>(c.g * 255);
                p[2] = static_cast<uint8_t>(c.b * 255), p[3] = static_cast<uint8_t>(c.a * 255);
            }
        }
        auto s = std::make_shared<Sprite>();
        s->name = "test";
        s->texture = render->renderer()->CreateTexture(pw, ph, px.data());
        // Without smoothing, texels keep their exact colours up to the edge, which the equality
        // checks on pixels rely on.
        s->texture->SetScaleLinear(false);
        s->rect = {0, 0, pw, ph};
        s->pivot = pivot;
        s->pixelsPerUnit = 10;
        return s;
    }
    std::shared_ptr<Sprite> Solid(Color c, float w = 1, float h = 1) {
        return MakeSprite(w, h, [c](float, float) { return c; });
    }
    // Each call makes a new object, so the order of the calls is the creation order that breaks
    // ties between equal layers and orders. Several renderers may share one sprite. The returned
    // pointer belongs to the world.
    SpriteRenderer* Add(const std::shared_ptr<Sprite>& s, Vector3 pos, const std::string& layer = "Default",
                        int order = 0) {
        auto* sr = world.CreateObject("Sprite")->AddComponent<SpriteRenderer>();
        sr->sprite = Asset<Sprite>(s, s->name);
        sr->sortingLayerName = layer;
        sr->sortingOrder = order;
        sr->transform().SetPosition(pos);
        return sr;
    }
    // The pixel under a world point in the last frame (renders one if none yet).
    Rgb At(Vector2 worldPoint) {
        // Later calls reuse the stored frame, so a test that moves or changes something must call
        // Render itself or it reads the old picture.
        if (!framed_) Render();
        Vector2 s = camera->WorldToScreenPoint(worldPoint);
        // The point must be inside the view, since the result indexes the buffer directly. World
        // (0, 0) is pixel (80, 45), and (-2, 1) is pixel (60, 35), because y grows downwards on
        // screen.
        return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // Rows are stored from the top, four bytes a pixel. Alpha is dropped, so comparisons are on
    // colour alone.
    Rgb Pixel(int x, int y) const {
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Runs one whole world frame and then copies the output. If the read fails, the assertion
    // returns before framed_ is set, so after a failed first frame the next At tries again.
    void Render() {
        world.Frame();
        render->renderer()->SetTarget(nullptr);
        ASSERT_TRUE(render->renderer()->ReadPixels(pixels_));
        framed_ = true;
    }

    World world;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;

private:
    std::vector<uint8_t> pixels_;
    bool framed_ = false;
};

// Cuts off fractions as MakeSprite does; rounding here would make half tones differ by one from
// the drawn pixels.
Rgb ToRgb(Color c) {
    return {static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)};
}

}  // namespace

// Every case gets its own spot, 3 units from the next, and the sprites are 1 unit wide, so the
// five pairs share one frame without touching. Red is created first in each pair: wherever red is
// expected, layer or order must have beaten creation order.
TEST_F(RenderTest, SortingLayerThenOrderThenCreationDecidesWhatIsInFront) {
    struct Case {
        const char* what;
        const char* layerA;  // red, created first
        int orderA;
        const char* layerB;  // green, created second, same place
        int orderB;
        Color front;
    };
    const Case cases[] = {
        {"a higher layer wins whatever the order", "Character", -5, "Floor", 100, kRed},
        {"same layer: the higher order is in front", "Object", 3, "Object", 1, kRed},
        {"same layer and order: the later one is in front", "Object", 0, "Object", 0, kGreen},
        {"an over-lighting layer is above the layers under it", "OverLight", 0, "Effect", 50, kRed},
        {"an unknown layer sorts as Default", "NoSuchLayer", 1, "Default", 0, kRed},
    };
    auto red = Solid(kRed), green = Solid(kGreen);
    float x = -6;
    for (const auto& c : cases) {
        Add(red, {x, 0}, c.layerA, c.orderA);
        Add(green, {x, 0}, c.layerB, c.orderB);
        x += 3;
    }
    // Walks the same positions again in the same order, so case and spot match. The first At
    // renders the frame, after all ten sprites exist.
    x = -6;
    for (const auto& c : cases) {
        EXPECT_EQ(At({x, 0}), ToRgb(c.front)) << c.what;
        x += 3;
    }
}

// The passes are registered out of order on purpose: UI comes first and lighting 5 before lighting
// 1. The recorded calls therefore show that stage, then the number within a stage, decides when a
// pass runs.
TEST_F(RenderTest, LightingPassesDrawBetweenTheLayersUnderAndOverTheLighting) {
    std::vector<std::string> calls;
    int once = 0;
    render->AddPass(RenderStage::UI, 0, [&](Renderer&) { calls.push_back("ui"); });
    render->AddPass(RenderStage::WorldOverlay, 0, [&](Renderer&) { calls.push_back("overlay"); });
    render->AddPass(RenderStage::Lighting, 5, [&](Renderer&) { calls.push_back("light5"); });
    // Fills the whole target with black in the middle of the frame, so what was drawn before it
    // disappears and what is drawn after it stays visible.
    render->AddPass(RenderStage::Lighting, 1, [&](Renderer& r) {
        calls.push_back("light1");
        r.FillRect({0, 0, static_cast<float>(r.width()), static_cast<float>(r.height())}, Color::black());
    });
    // The variable is captured by reference because its value arrives when AddPass returns, after
    // the lambda was built. A copy would hold 0 and ask to remove the wrong pass.
    once = render->AddPass(RenderStage::UI, 9, [&](Renderer&) {
        calls.push_back("once");
        render->RemovePass(once);  // a pass may remove itself while it runs
    });
    auto red = Solid(kRed);
    Add(red, {-2, 0}, "Top");
    Add(red, {2, 0}, "Floor");

    EXPECT_EQ(render->FirstOverLightingLayer(), render->SortingLayerIndex("OverLight"));
    // This lookup runs the first frame, which also puts the first five entries into calls.
    EXPECT_EQ(At({-2, 0}), ToRgb(kRed));
    EXPECT_EQ(At({2, 0}), (Rgb{0, 0, 0})) << "a layer under the lighting is covered by it";
    // The second frame adds four entries, not five, since the self-removing pass is gone. The list
    // is not cleared in between, so the check below covers both frames.
    Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"light1", "light5", "overlay", "ui", "once", "light1",
                                               "light5", "overlay", "ui"}));
}

TEST_F(RenderTest, TintMultipliesTheSpriteAndOpaqueBlackIsBlack) {
    auto art = Asset<Sprite>::Load("floor_wood");  // from the built art atlas
    ASSERT_TRUE(art);
    // A placeholder would also draw something, so the colour checks below mean little unless the
    // real art was found.
    ASSERT_FALSE(art->placeholder);
    ASSERT_NE(art->texture, nullptr);
    Add(art.shared(), {-4, 0});
    // Multiplying by zero gives black whatever the art holds, while the art still hides the blue
    // behind it.
    Add(art.shared(), {0, 0})->color = Color::black();
    Add(Solid(Color::white()), {4, 0})->color = {1, 1, 1, 0.5f};

    Rgb wood = At({-4, 0});
    EXPECT_GT(wood[0], 60) << "the art itself is drawn";
    // The background has blue 255, so a low blue value shows that the pixel comes from the sprite.
    EXPECT_LT(wood[2], 100);
    EXPECT_EQ(At({0, 0}), (Rgb{0, 0, 0}));
    Rgb half = At({4, 0});  // half-transparent white over blue
    // Half of white's 255 plus half of the background's 0 is 127.5 for red. Blue is 255 in both,
    // so it stays 255. The tolerance leaves room for rounding in the blend.
    EXPECT_NEAR(half[0], 128, 3);
    EXPECT_NEAR(half[2], 255, 3);
}

// With the pivot at the origin, the image covers x 0..2 and y 0..2, and a flip moves it to the
// other side of the axis. For flipX, the point (-0.5, 1.5) shows what was at (0.5, 1.5): u 0.25, v
// 0.25, which is yellow. The last probe of each case lies in an area that another flip setting
// would fill, and must be bare.
TEST_F(RenderTest, FlipsMirrorTheSpriteAboutItsPivot) {
    // 2 x 2 units, pivot at the bottom-left corner; quadrants of the image:
    // top-left yellow, top-right green, bottom-left red, bottom-right black.
    auto quad = MakeSprite(
        2, 2, [](float u, float v) { return Color(u < 0.5f ? 1.f : 0.f, v < 0.5f ? 1.f : 0.f, 0); }, {0, 0});
    auto* sr = Add(quad, {0, 0});
    const Rgb yellow{255, 255, 0}, green{0, 255, 0}, red{255, 0, 0}, black{0, 0, 0}, bg = ToRgb(kBackground);
    struct Case {
        bool flipX, flipY;
        std::vector<std::pair<Vector2, Rgb>> probes;
    };
    const Case cases[] = {
        {false, false, {{{0.5f, 1.5f}, yellow}, {{1.5f, 0.5f}, black}, {{-0.5f, 0.5f}, bg}}},
        {true, false, {{{-0.5f, 1.5f}, yellow}, {{-1.5f, 1.5f}, green}, {{0.5f, 0.5f}, bg}}},
        {false, true, {{{0.5f, -0.5f}, red}, {{0.5f, -1.5f}, yellow}, {{0.5f, 0.5f}, bg}}},
        {true, true, {{{-0.5f, -0.5f}, red}, {{-1.5f, -1.5f}, green}, {{0.5f, 0.5f}, bg}}},
    };
    for (const auto& c : cases) {
        sr->flipX = c.flipX;  // read again every frame
        sr->flipY = c.flipY;
        // Needed for each case, because At would go on reading the frame of the previous flip
        // setting.
        Render();
        for (const auto& [p, want] : c.probes)
            EXPECT_EQ(At(p), want) << "flipX " << c.flipX << " flipY " << c.flipY << " at " << p.x << ","
                                   << p.y;
    }
}

TEST_F(RenderTest, TheSpriteFollowsItsObjectsRotationScaleAndParent) {
    auto bar = Solid(kRed, 2, 1);  // 2 wide, 1 high, pivot in the centre
    auto* sr = Add(bar, {0, 0});
    auto& t = sr->transform();
    struct Case {
        const char* what;
        float rotation;
        Vector3 scale;
        Vector2 inside, outside;
    };
    // Unrotated, the bar covers x -1..1 and y -0.5..0.5, so 0.8 is inside along x and outside
    // along y; the quarter turn swaps the two. Twice the width reaches x 2, between the probes at
    // 1.8 and 2.2.
    const Case cases[] = {
        {"unrotated", 0, {1, 1, 1}, {0.8f, 0}, {0, 0.8f}},
        {"rotated a quarter turn", 90, {1, 1, 1}, {0, 0.8f}, {0.8f, 0}},
        {"scaled twice as wide", 0, {2, 1, 1}, {1.8f, 0}, {2.2f, 0}},
    };
    for (const auto& c : cases) {
        t.SetLocalRotation(c.rotation);
        t.SetLocalScale(c.scale);
        Render();
        EXPECT_EQ(At(c.inside), ToRgb(kRed)) << c.what;
        EXPECT_EQ(At(c.outside), ToRgb(kBackground)) << c.what;
    }
    // The parent's quarter turn sends the local offset (2, 0) to (0, 2), which puts the bar's
    // centre at (3, 3). The bar inherits the turn and stands upright, covering x 2.5..3.5 and y
    // 2..4.
    auto* parent = world.CreateObject("Parent");
    parent->transform().SetPosition({3, 1});
    parent->transform().SetLocalRotation(90);
    // The local values are set after attaching, so neither the double width from the last case nor
    // anything the attachment does to them is left in the result.
    sr->gameObject().SetParent(parent, false);
    t.SetLocalPosition({2, 0});  // ends up 2 units above the parent
    t.SetLocalRotation(0);
    t.SetLocalScale({1, 1, 1});
    Render();
    EXPECT_EQ(At({3, 3.8f}), ToRgb(kRed));
    EXPECT_EQ(At({3.8f, 3}), ToRgb(kBackground));
}

// A frame that draws the same sprites as the last reuses its order when that is
// still right; an order or layer changed in between must still be seen.
TEST_F(RenderTest, OrderAndLayerChangesBetweenFramesAreSeen) {
    // Red is created first but has the higher order, so falling back to creation order would show
    // green at once.
    SpriteRenderer* a = Add(Solid(kRed), {0, 0}, "Object", 1);
    SpriteRenderer* b = Add(Solid(kGreen), {0, 0}, "Object", 0);
    Render();
    EXPECT_EQ(At({0, 0}), ToRgb(kRed));
    // Order 2 now beats red's 1 in the same layer, the reverse of the order used by the frame
    // before.
    b->sortingOrder = 2;
    Render();
    EXPECT_EQ(At({0, 0}), ToRgb(kGreen)) << "a changed order was not seen";
    // Red still has the lower order, 1 against 2, so it can come to the front through its layer
    // alone.
    a->sortingLayerName = "OverLight";
    Render();
    EXPECT_EQ(At({0, 0}), ToRgb(kRed)) << "a changed layer was not seen";
    // Nothing changed since the last frame, so this one may reuse the order, and it must be the
    // new one.
    Render();
    EXPECT_EQ(At({0, 0}), ToRgb(kRed));
}

// The clear under an opaque floor is skipped only when the floor leaves no pixel
// uncovered: a gap must show the background, never what the last frame left there.
TEST_F(RenderTest, AGapInAnOpaqueFloorShowsTheBackgroundNotTheLastFrame) {
    auto tile = Solid(kRed);
    // These fields are filled in by hand because the sprite was not loaded: it is declared opaque,
    // with its visible part being the full 10 x 10 pixel rectangle.
    tile->opaque = true;
    tile->visibleKnown = true;
    tile->visible = {0, 0, tile->rect.w, tile->rect.h};
    // Kept in creation order, row by row from y -5 with x running fastest, so the tile at column x
    // and row y has index (y + 5) * 16 + (x + 8). The tiles span x -8..8 and y -5..5, a little
    // more than the view's height.
    std::vector<SpriteRenderer*> tiles;
    for (int y = -5; y < 5; ++y)
        for (int x = -8; x < 8; ++x) tiles.push_back(Add(tile, {x + 0.5f, y + 0.5f, 0}, "Floor"));
    Render();
    EXPECT_EQ(At({0.5f, 0.5f}), ToRgb(kRed));
    // Opposite corners are checked as well, since the floor must reach the edges for the clear to
    // be unnecessary.
    EXPECT_EQ(Pixel(0, 0), ToRgb(kRed));
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), ToRgb(kRed));

    SpriteRenderer* middle = tiles[5 * 16 + 8];  // the tile at (0.5, 0.5)
    middle->SetEnabled(false);
    Render();
    // The frame before had red here, so blue shows that the target really was cleared again.
    EXPECT_EQ(At({0.5f, 0.5f}), ToRgb(kBackground));
    EXPECT_EQ(At({-2.5f, 0.5f}), ToRgb(kRed));

    // Nudged by most of a pixel, the tile leaves a seam of one pixel column.
    middle->SetEnabled(true);
    // The tile now starts at x 0.07, which is 80.7 on screen, while its left neighbour ends at 80.
    // Pixel column 80 is left bare, and the point (0, 0.5) falls into it.
    middle->transform().SetPosition({0.57f, 0.5f, 0});
    Render();
    const Vector2 seam = camera->WorldToScreenPoint({0.0f, 0.5f});
    EXPECT_EQ(Pixel(static_cast<int>(seam.x), static_cast<int>(seam.y)), ToRgb(kBackground));
}

// A tiled sprite repeats its image from the area's bottom-left corner and cuts the
// last row and column (never squeezes them); flips and turns move the whole area.
TEST_F(RenderTest, ATiledSpriteRepeatsItsImageOverItsAreaAndCutsTheLastRepeat) {
    // Left half red, right half green; the top half adds blue.
    auto image = MakeSprite(2, 2, [](float u, float v) {
        return Color(u < 0.5f ? 1.f : 0.f, u < 0.5f ? 0.f : 1.f, v < 0.5f ? 1.f : 0.f);
    });
    auto* sr = Add(image, {0, 0});
    sr->drawMode = SpriteDrawMode::Tiled;
    sr->size = {4.5f, 1.5f};  // x -2.25..2.25, y -0.75..0.75: 4.5 x 1.5 repeats of 1 x 1
    // The 2 x 2 image is drawn at half size, so a colour quarter is 0.5 units wide. The probe at
    // (-1.95, -0.45) is 0.3 from the left and bottom edges, so red; the one at (2.05, 0.55) is 4.3
    // from the left, which is 0.3 into the fifth repeat, so red again.
    sr->tileSize = {1, 1};
    const Rgb red{255, 0, 0}, cyan{0, 255, 255}, bg = ToRgb(kBackground);
    // Points of the unturned, unflipped area: the first repeat's bottom-left and
    // top-right quarters, the cut corner (the left half of the bottom half of the
    // image: red, where a squeezed repeat would show green), and just outside.
    const std::pair<Vector2, Rgb> probes[] = {
        {{-1.95f, -0.45f}, red}, {{-1.45f, 0.05f}, cyan}, {{2.05f, 0.55f}, red},
        {{2.35f, 0.05f}, bg},    {{0.05f, 0.85f}, bg},
    };
    // The probes are written once for the plain area, and place carries them to where the flip or
    // turn puts that part of the image. The quarter turn sends (-1.95, -0.45) to (0.45, -1.95),
    // where the same red is expected.
    struct Case {
        const char* what;
        bool flipX;
        float rotation;
        Vector2 (*place)(Vector2);
    };
    const Case cases[] = {
        {"as it is", false, 0, [](Vector2 p) { return p; }},
        {"mirrored", true, 0,
         [](Vector2 p) {
             return Vector2{-p.x, p.y};
         }},
        {"turned a quarter", false, 90,
         [](Vector2 p) {
             return Vector2{-p.y, p.x};
         }},
    };
    for (const auto& c : cases) {
        // Both settings are written for each case, so the mirrored case leaves no flip behind for
        // the turned one.
        sr->flipX = c.flipX;
        sr->transform().SetLocalRotation(c.rotation);
        Render();
        for (const auto& [p, want] : probes) {
            const Vector2 at = c.place(p);
            EXPECT_EQ(At(at), want) << c.what << " at " << at.x << "," << at.y;
        }
    }
}

// Repeats share their edges exactly: an opaque tiled floor over the whole view leaves
// no seam (so the clear under it is skipped), and one that stops short keeps it.
TEST_F(RenderTest, AnOpaqueTiledFloorCoversTheViewWithoutSeamsOrKeepsTheClear) {
    auto tile = Solid(kRed);
    tile->opaque = true;
    tile->visibleKnown = true;
    tile->visible = {0, 0, tile->rect.w, tile->rect.h};
    // The floor spans x -8.02..8.28 and y -4.58..4.72, just beyond the view. Offset and repeat
    // size are uneven on purpose: repeats of 7.3 x 6.1 pixels put most inner edges between pixel
    // borders, where a rounding gap would show.
    auto* floor = Add(tile, {0.13f, 0.07f}, "Floor");
    floor->drawMode = SpriteDrawMode::Tiled;
    floor->size = {16.3f, 9.3f};
    floor->tileSize = {0.73f, 0.61f};
    Render();
    // Mismatches are counted, so a broken floor gives one message instead of up to 14400.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) wrong += Pixel(x, y) != ToRgb(kRed);
    EXPECT_EQ(wrong, 0) << "pixels of the floor not red";

    floor->size = {15.0f, 9.3f};  // now from x -7.37: the left edge of the view is bare
    Render();
    // The floor's left edge is now at 6.3 on screen. Column 0 was red in the last frame, so blue
    // shows that the clear took place.
    EXPECT_EQ(Pixel(0, kHeight / 2), ToRgb(kBackground));
    EXPECT_EQ(At({0, 0}), ToRgb(kRed));
}

TEST_F(RenderTest, OffScreenSpritesAreCulledWithoutLosingOnesThatOverlapTheEdge) {
    auto red = Solid(kRed);
    std::vector<SpriteRenderer*> far;
    // These start at x 20 and the view ends at 8, so none is visible at first.
    for (int i = 0; i < 200; ++i) far.push_back(Add(red, {20.0f + i * 2.0f, (i % 7) * 5.0f - 15.0f}));
    // The sprite covers x -11..-7. Culling by its centre at -9 would drop it, though the strip
    // from -8 to -7 is in view.
    Add(Solid(kGreen, 4, 2), {-9, 0});  // centre a unit left of the view, right edge 1 unit inside
    Add(red, {0, 0});
    EXPECT_EQ(At({-7.5f, 0}), ToRgb(kGreen));
    EXPECT_EQ(At({0, 0}), ToRgb(kRed));
    EXPECT_EQ(At({5, 3}), ToRgb(kBackground));

    // This one was at (40, 0) and was culled in the first frame. It moves to the spot just seen to
    // be bare, so the culling result must not be kept once a sprite moves.
    far[10]->transform().SetPosition({5, 3});  // comes into view
    Render();
    EXPECT_EQ(At({5, 3}), ToRgb(kRed));
}

// A window reads an atlas in the background: until a sprite of the frame has its
// texture the frame is the loading cover (the house's dark, not half a room); the
// largest atlas (4096x4096) goes up in bands over several frames, then shows.
TEST_F(RenderTest, ASpriteWhoseAtlasIsStillOnItsWayShowsTheLoadingCoverUntilItIsUp) {
    SpriteLibrary& library = SpriteLibrary::Get();
    struct Restore {
        ~Restore() {
            SpriteLibrary::Get().SetLoading(SpriteLibrary::Loading::Immediate);
            SpriteLibrary::Get().Reload();
        }
    } restore;
    library.Reload();
    library.SetLoading(SpriteLibrary::Loading::Background);
    const std::shared_ptr<Sprite> backdrop = library.Find("go_backdrop");
    ASSERT_FALSE(backdrop->placeholder);
    EXPECT_TRUE(backdrop->loading);
    EXPECT_FALSE(backdrop->texture);
    Add(backdrop, {0, 0, 0});
    const Rgb dark{5, 6, 13};  // the cover's blue-black
    Render();
    EXPECT_EQ(Pixel(2, 2), dark);
    int frames = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (library.loading() && std::chrono::steady_clock::now() < until) {
        EXPECT_EQ(Pixel(2, 2), dark) << "frame " << frames;
        Render();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(library.loading());
    EXPECT_GE(frames, 8) << "64 MB go up a band a frame";
    EXPECT_FALSE(backdrop->loading);
    ASSERT_TRUE(backdrop->texture);
    Render();
    EXPECT_NE(Pixel(kWidth / 2, kHeight / 2), dark);
    EXPECT_NE(Pixel(kWidth / 2, kHeight / 2), ToRgb(kBackground)) << "the backdrop is drawn";

    // Without threads (a browser build without them) the art is read at once instead.
    library.Reload();
    threads::SetAvailableForTesting(false);
    const std::shared_ptr<Sprite> again = library.Find("go_backdrop");
    threads::SetAvailableForTesting(true);
    EXPECT_FALSE(again->loading);
    EXPECT_TRUE(again->texture);
}

TEST_F(RenderTest, ASceneWithAMissingSpriteLoadsShowsAPlaceholderAndLogsOneLine) {
    // Created before the scene is built, so that lines logged during loading are counted too.
    LogCapture log;
    auto data = SceneData::FromText(R"({"objects": [
        {"name": "A", "position": [-3, 0],
         "components": [{"type": "SpriteRenderer", "sprite": "no_such_sprite_9c1"}]},
        {"name": "B", "position": [3, 0],
         "components": [{"type": "SpriteRenderer", "sprite": "no_such_sprite_9c1"}]},
        {"name": "Floor", "position": [0, 3],
         "components": [{"type": "SpriteRenderer", "sprite": "floor_wood", "sortingLayerName": "Floor",
                         "color": [1, 1, 1, 1], "flipX": true, "sortingOrder": 2}]}
    ]})",
                                    "missing_sprite.json");
    ASSERT_NO_THROW(BuildScene(world, *data));
    auto* a = world.FindObject("A")->GetComponent<SpriteRenderer>();
    // A missing sprite still gives a usable handle: it points to the placeholder and keeps the
    // name that was asked for.
    ASSERT_TRUE(a->sprite);
    EXPECT_TRUE(a->sprite->placeholder);
    EXPECT_EQ(a->sprite.name(), "no_such_sprite_9c1");
    auto* floor = world.FindObject("Floor")->GetComponent<SpriteRenderer>();
    EXPECT_FALSE(floor->sprite->placeholder);
    EXPECT_TRUE(floor->flipX);
    EXPECT_EQ(floor->sortingOrder, 2);

    // Two frames and two objects with the same missing name make repeated logging visible: one
    // line per object or per frame would raise the counts below above 1.
    Render();
    Render();
    EXPECT_EQ(log.Count("no_such_sprite_9c1", true), 1u);
    EXPECT_EQ(log.Count("Missing sprite 'no_such_sprite_9c1'", true), 1u);
    // The placeholder is a magenta and black checker where the sprite would be.
    int magenta = 0, black = 0;
    // The centre is pixel (50, 45), so the loops read the 8 x 8 block from (46, 41) to (53, 48).
    // Asking for more than 8 of its 64 pixels in each colour leaves the checker's exact size and
    // phase open.
    Vector2 c = camera->WorldToScreenPoint({-3, 0});
    for (int y = static_cast<int>(c.y) - 4; y < static_cast<int>(c.y) + 4; ++y) {
        for (int x = static_cast<int>(c.x) - 4; x < static_cast<int>(c.x) + 4; ++x) {
            Rgb p = Pixel(x, y);
            magenta += p == Rgb{255, 0, 255};
            black += p == Rgb{0, 0, 0};
        }
    }
    EXPECT_GT(magenta, 8);
    EXPECT_GT(black, 8);
}

// Does not use the fixture, whose SetUp demands a renderer; here the system must exist while its
// renderer is null.
TEST(RenderHeadlessTest, WithoutAnOutputSpritesStillResolveAndFramesRun) {
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.AddSystem(CreateRenderSystem(world, config));
    ASSERT_NE(GetRenderSystem(), nullptr);
    EXPECT_EQ(GetRenderSystem()->renderer(), nullptr);
    auto data = SceneData::FromText(
        R"({"objects": [{"name": "Wall", "components": [{"type": "SpriteRenderer", "sprite": "house/wall"}]},
                        {"name": "Cam", "components": [{"type": "Camera"}]}]})",
        "headless.json");
    ASSERT_NO_THROW(BuildScene(world, *data));
    auto* sr = world.FindObject("Wall")->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(sr->sprite);
    // Being found and having a texture are separate: the sprite's data is real while its texture
    // stays null. A width of 100 pixels and a world width of 1 mean 100 pixels per unit.
    EXPECT_FALSE(sr->sprite->placeholder);
    EXPECT_EQ(sr->sprite->texture, nullptr);
    EXPECT_EQ(sr->sprite->rect.w, 100);
    EXPECT_FLOAT_EQ(sr->sprite->worldSize().x, 1.0f);
    // The family's metadata reaches the sprite: the chair stands on a pivot near its foot.
    auto chair = Asset<Sprite>::Load("prop_chair");
    EXPECT_FLOAT_EQ(chair->pivot.y, 0.2f);
    EXPECT_EQ(chair.get(), Asset<Sprite>::Load("house/prop_chair").get()) << "one shared sprite per name";
    // Frames must run with sprites whose texture is null.
    world.RunFrames(3);
}

TEST(RenderHeadlessTest, WindowQuitAsksTheGameToQuitAndResizeSetsTheScreenSize) {
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.AddSystem(CreateInputSystem(world, config));
    world.AddSystem(CreateRenderSystem(world, config));
    // The event waits until the next Frame, so the sizes are checked after it. A resize alone must
    // not request a quit, hence the check before the second event.
    Input::ScriptWindowEvent({WindowEventKind::Resized, 800, 600});
    world.Frame();
    EXPECT_EQ(ScreenWidth(), 800);
    EXPECT_EQ(ScreenHeight(), 600);
    EXPECT_FALSE(world.quitRequested());
    Input::ScriptWindowEvent({WindowEventKind::Quit});
    world.Frame();
    EXPECT_TRUE(world.quitRequested());
}

TEST(RenderHeadlessTest, ADamagedSortingLayerFileIsReportedAndTheBuiltInLayersAreUsed) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("dh_render_layers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "project");
    { std::ofstream(dir / "project" / "sorting_layers.json") << "{\"layers\": [\"Floor\", "; }
    // The temporary stream closed at the end of its statement, so the cut-off JSON is on disk
    // before anything reads it.
    EngineConfig config;
    config.headless = true;
    config.assetDir = dir.string();
    // The damaged file is reported while the render system is being created, so the capture has to
    // start earlier.
    LogCapture log;
    World world(config);
    auto system = CreateRenderSystem(world, config);
    EXPECT_EQ(log.Count("sorting_layers.json", true), 1u);
    EXPECT_GE(system->SortingLayerIndex("Character"), 0);
    EXPECT_EQ(system->FirstOverLightingLayer(), system->SortingLayerIndex("OverLight"));
    // EXPECT failures do not return, so the directory is removed even when a check above fails.
    std::filesystem::remove_all(dir);
}

TEST(CameraTest, WorldToScreenAndBackRoundTripAtAnySize) {
    World world;
    auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    struct Case {
        int w, h;
        float size;
        Vector3 pos;
    };
    const Case cases[] = {
        {1280, 720, 5, {0, 0, -10}}, {1920, 1080, 3.5f, {12.25f, -4, -10}}, {800, 1280, 7, {-3, 9, 0}}};
    for (const auto& c : cases) {
        SetScreenSize(c.w, c.h);
        cam->orthographicSize = c.size;
        cam->transform().SetPosition(c.pos);
        // The camera's own position must land in the middle of the screen, wherever the camera
        // stands.
        Vector2 centre = cam->WorldToScreenPoint(c.pos);
        EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3f);
        EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3f);
        // orthographicSize is half the view height; y grows downwards on screen.
        EXPECT_NEAR(cam->WorldToScreenPoint(c.pos + Vector3{0, c.size, 0}).y, 0.0f, 1e-3f);
        // The width follows from the height and the aspect ratio: for 1280 x 720 and size 5 it is
        // 10 * 1280 / 720, about 17.78 units.
        EXPECT_NEAR(cam->WorldView().w, 2 * c.size * c.w / c.h, 1e-4f);
        // Two opposite corners and a point between pixels. The tolerance is wider here because two
        // conversions add up their rounding.
        for (Vector2 s : {Vector2{0, 0}, Vector2{17.5f, 300.25f}, Vector2{float(c.w), float(c.h)}}) {
            Vector2 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
            EXPECT_NEAR(back.x, s.x, 1e-2f);
            EXPECT_NEAR(back.y, s.y, 1e-2f);
        }
    }
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The screen size lives outside the world, so it is set back for tests that run later in the
    // same process.
    SetScreenSize(1280, 720);
}

TEST(ScreenshotTest, WritesThePngOfTheRequestedFrameOrOfTheLastOne) {
    struct Case {
        const char* frames;  // null: no --frames
        int framesRun;
    };
    for (const Case& c : {Case{"3", 5}, Case{nullptr, 3}}) {
        auto path = std::filesystem::temp_directory_path() /
                    ("dh_shot_" + std::to_string(::getpid()) + (c.frames ? "_n" : "_end") + ".png");
        // A file left by an earlier run could otherwise load and pass for the new screenshot.
        std::filesystem::remove(path);
        {
            // The world lives in this inner block so that it is shut down before the file is
            // loaded, and anything written at the end of the run is already there.
            EngineConfig config = OffscreenConfig();
            config.extra.erase("offscreen");  // the screenshot alone asks for the output
            config.extra["screenshot"] = path.string();
            if (c.frames) config.extra["frames"] = c.frames;
            World world(config);
            world.AddSystem(CreateRenderSystem(world, config));
            auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
            cam->orthographicSize = 4.5f;
            cam->backgroundColor = kBackground;
            auto* sr = world.CreateObject("S")->AddComponent<SpriteRenderer>();
            sr->sprite = Asset<Sprite>::Load("floor_tile");
            world.RunFrames(3);
            // After the requested frame the file no longer changes.
            sr->transform().SetPosition({c.frames ? 50.0f : 0.0f, 0});
            // With "3" requested, two more frames run with the tile at x 50, far out of view, so a
            // file overwritten later would lack the tile. Without a request no more frames run and
            // the tile stays in place.
            world.RunFrames(c.framesRun - 3);
        }
        ImageData shot;
        ASSERT_TRUE(LoadImageFile(path.string(), shot)) << path;
        EXPECT_EQ(shot.width, kWidth);
        EXPECT_EQ(shot.height, kHeight);
        auto px = [&](int x, int y) {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        EXPECT_EQ(px(2, 2), ToRgb(kBackground));
        // Two pixels off the centre, (82, 47), is still on the tile, while (2, 2) above is far
        // from it.
        EXPECT_NE(px(kWidth / 2 + 2, kHeight / 2 + 2), ToRgb(kBackground)) << "the tile is in the picture";
        EXPECT_EQ(shot.rgba[3], 255);
        std::filesystem::remove(path);
    }
}
