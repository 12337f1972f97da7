// Light-event receivers measured headless, on the CPU model of the lighting.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/lighting/LightSprite2D.h"
#include "platform/lighting/LightTweens.h"
#include "platform/lighting/LightingSystem.h"
#include "platform/lighting/ShadowCaster2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"

using namespace engine;

namespace {

// Shared by Rig and by the one test that builds its own World without the lighting system.
EngineConfig HeadlessConfig() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// A headless world with the lighting system and helpers to furnish it.
struct Rig {
    Rig() : world(HeadlessConfig()) {
        // The system goes in before any helper runs, so the lights, casters and receivers made
        // later are created in a world that already has it.
        world.AddSystem(std::make_unique<LightingSystem>(world, world.config()));
    }

    // Sets radius and angles outright, so that the expected figures do not rest on the component's
    // defaults. With a radius of 8 a 1 x 1 receiver at (0, 5) is wholly in range, and its nearest
    // corners lie about 6 degrees off the axis, well inside the inner cone.
    Light2D* AddLight(LightType2D type, Vector2 pos, float rotation = 0) {
        auto* l = world.CreateObject("Light")->AddComponent<Light2D>();
        l->type = type;
        l->transform().SetPosition(pos);
        l->transform().SetRotation(rotation);
        l->outerRadius = 8;
        l->innerAngle = 40;
        l->outerAngle = 60;
        return l;
    }
    // At the origin, pointing up (+y).
    Light2D* AddFlashlight() { return AddLight(LightType2D::Cone, {0, 0}); }
    ShadowCaster2D* AddWall(Vector2 center, Vector2 size) {
        auto* c = world.CreateObject("Wall")->AddComponent<ShadowCaster2D>();
        c->transform().SetPosition(center);
        c->size = size;
        return c;
    }
    LightEventReceiver2D* AddReceiver(Vector2 pos, Vector2 size = {1, 1}) {
        auto* r = world.CreateObject("Receiver")->AddComponent<LightEventReceiver2D>();
        r->transform().SetPosition(pos);
        r->size = size;
        return r;
    }
    // Runs one whole frame before reading, so changes made since the last call are seen by the
    // same frame that measures them. Each call therefore moves the entire world on, tweens and
    // pending destruction included.
    float Measure(LightEventReceiver2D* r) {
        world.Frame();
        return r->lightAmount();
    }

    World world;
};

// Deriving from Rig lets the tests use the helpers and the world unqualified, and gives each
// TEST_F a fresh world. The table test uses plain TEST and makes a Rig per case instead.
class LightReceiverTest : public ::testing::Test, public Rig {};

}  // namespace

TEST(LightReceiver, ReportsHowMuchOfItsShapeTheLightReaches) {
    struct Case {
        const char* what;
        // Called after the flashlight and receiver exist but before the first frame, so a case may
        // change either of them or add walls, and the only measurement sees the finished scene.
        std::function<void(Rig&, Light2D&, LightEventReceiver2D&)> setup;
        float expected;
    };
    const Case cases[] = {
        {"inside the cone", [](auto&, auto&, auto&) {}, 1.0f},
        {"behind a wall",
         [](auto& t, auto&, auto&) {
             // Spans x -2 to 2. Rays to the receiver's nearest corners (±0.5, 4.5) are only about
             // 0.36 off the axis at the wall's far face, y = 3.25, so all of them are stopped.
             t.AddWall({0, 3}, {4, 0.5f});
         },
         0.0f},
        {"half behind a wall",
         [](auto& t, auto&, auto&) {
             // Spans x -2 to 0. The light sits at x = 0, so a ray to a point left of the axis
             // stays left of it and hits the wall, while one to the right passes.
             t.AddWall({-1, 3}, {2, 0.5f});
         },
         0.5f},
        {"light disabled", [](auto&, auto& l, auto&) { l.SetEnabled(false); }, 0.0f},
        {"light's object inactive", [](auto&, auto& l, auto&) { l.gameObject().SetActive(false); }, 0.0f},
        {"light at alpha 0", [](auto&, auto& l, auto&) { l.color.a = 0; }, 0.0f},
        {"light at intensity 0", [](auto&, auto& l, auto&) { l.intensity = 0; }, 0.0f},
        {"cone turned away",
         [](auto&, auto& l, auto&) {
             l.transform().SetUp({0, -1, 0});
         },
         0.0f},
        {"cone turned sideways", [](auto&, auto& l, auto&) { l.transform().SetRotation(90); }, 0.0f},
        {"out of range", [](auto&, auto& l, auto&) { l.outerRadius = 4; }, 0.0f},
        {"wall with its caster disabled",
         [](auto& t, auto&, auto&) {
             t.AddWall({0, 3}, {4, 0.5f})->SetEnabled(false);
         },
         1.0f},
        {"wall, light with shadows off",
         [](auto& t, auto& l, auto&) {
             t.AddWall({0, 3}, {4, 0.5f});
             l.shadowsEnabled = false;
         },
         1.0f},
        {"wall beside the beam's path",
         [](auto& t, auto&, auto&) {
             // Spans x 2 to 4, far outside the 0.36 or so that the rays to the receiver need at
             // this height.
             t.AddWall({3, 3}, {2, 0.5f});
         },
         1.0f},
        {"wall beyond the receiver",
         [](auto& t, auto&, auto&) {
             // Starts at y = 6.75, while the receiver ends at y = 5.5: a caster darkens only what
             // lies behind it.
             t.AddWall({0, 7}, {4, 0.5f});
         },
         1.0f},
        {"too weak to count", [](auto&, auto& l, auto&) { l.color.a = 0.05f; }, 0.0f},
        {"weak but over a lowered threshold",
         [](auto&, auto& l, auto& r) {
             l.color.a = 0.05f;
             // The light fades linearly to 0 at 8 units, so 0.05 is about 0.019 at the receiver's
             // centre and 0.015 at its far corners. Both are above 0.01, and what passes the
             // threshold counts in full.
             r.threshold = 0.01f;
         },
         1.0f},
        {"a dark colour gives no light",
         [](auto&, auto& l, auto&) {
             // Full alpha and intensity do not help here: the colour channels scale the brightness
             // too.
             l.color = Color{0, 0, 0, 1};
         },
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig t;  // a flashlight and, 5 units ahead, a 1 x 1 receiver
        Light2D* light = t.AddFlashlight();
        LightEventReceiver2D* r = t.AddReceiver({0, 5});
        c.setup(t, *light, *r);
        // The tolerance is there for the half-covered case, where the exact share depends on where
        // the sample points fall. The cases at 0 and 1 simply share the check.
        EXPECT_NEAR(t.Measure(r), c.expected, 0.13f);
    }
}

TEST_F(LightReceiverTest, PointLightFadesWithDistanceAndCountsAboveTheThreshold) {
    Light2D* lamp = AddLight(LightType2D::Point, {0, 0});
    lamp->outerRadius = 4;  // linear fade: 0.1 of full strength at 3.6 units
    // Size 0 makes the receiver a single point, so the answer is 0 or 1. At 3.5 of 4 units the
    // light has 0.125 of its strength left, at 3.7 only 0.075, and the threshold lies between
    // them. The nearer one reports 1, not 0.125, because the amount is the lit share of the shape
    // and not the brightness.
    LightEventReceiver2D* nearer = AddReceiver({3.5f, 0}, {0, 0});
    LightEventReceiver2D* farther = AddReceiver({0, -3.7f}, {0, 0});
    world.Frame();
    EXPECT_EQ(nearer->lightAmount(), 1.0f);
    EXPECT_EQ(farther->lightAmount(), 0.0f);
}

TEST_F(LightReceiverTest, AmbientLightCountsOnlyWhenAsked) {
    // Placed far from the receiver on purpose: a global light has no range, so its position must
    // not matter.
    Light2D* ambient = AddLight(LightType2D::Global, {50, 50});
    ambient->color = Color{1, 1, 1, 0.5f};
    LightEventReceiver2D* r = AddReceiver({0, 5});
    EXPECT_EQ(Measure(r), 0.0f);
    r->includeAmbient = true;
    // A brightness of 0.5 is over the threshold at every point, hence 1 and not 0.5.
    EXPECT_EQ(Measure(r), 1.0f);
}

TEST_F(LightReceiverTest, WallPiecesThatMeetCastOneShadowAndDoNotDarkenEachOther) {
    // A wall of four pieces (y 3 to 3.5) with the gaps a map's placement leaves:
    // seams at x = -1 and 0 open by 1e-4, the one at 1 closed.
    const float gap = 1e-4f;
    // Left and right x of each piece. The next line turns a pair into centre and width: {1, 2}
    // becomes 1.5 and 1.
    const float edges[4][2] = {{-2, -1 - gap}, {-1, 0}, {gap, 1}, {1, 2}};
    for (auto& e : edges) AddWall({(e[0] + e[1]) * 0.5f, 3.25f}, {e[1] - e[0], 0.5f});
    Light2D* lamp = AddLight(LightType2D::Point, {0, 0});
    lamp->outerRadius = 10;
    // Points whose ray from the lamp passes through the middle of a seam.
    std::vector<LightEventReceiver2D*> behindSeams;
    // Scaling by 6 / 3.5 carries a point on the wall's far face (y = 3.5) along its ray to y = 6.
    // The seam at 1 gives x = 1.714, and that ray crosses x = 1 exactly at y = 3.5.
    for (float seamX : {-1 - gap / 2, gap / 2, 1.0f})
        behindSeams.push_back(AddReceiver({seamX * 6 / 3.5f, 6}, {0, 0}));
    // A point on the first piece, next to the seam: its ray crosses the second piece
    // and leaves it through the side that faces away from the lamp, which must not
    // shadow the neighbour it touches.
    LightEventReceiver2D* onPiece = AddReceiver({-1.05f, 3.45f}, {0, 0});
    world.Frame();
    for (auto* r : behindSeams) EXPECT_EQ(r->lightAmount(), 0.0f) << r->transform().position().x;
    EXPECT_EQ(onPiece->lightAmount(), 1.0f);
}

TEST_F(LightReceiverTest, ACasterNeverShadowsItsOwnLitSide) {
    AddFlashlight();
    // Covers y 4 to 6, so rays to the receiver enter through the lower face and end inside without
    // coming out at the back. If the near face cast the shadow, the result would be 0.
    AddWall({0, 5}, {4, 2});
    LightEventReceiver2D* onWall = AddReceiver({0, 5}, {1, 1});  // fully inside the wall
    EXPECT_EQ(Measure(onWall), 1.0f);
}

TEST_F(LightReceiverTest, PolygonAndRotatedCastersBlockWhereTheyStand) {
    AddFlashlight();
    auto* wedge = AddWall({0, 3}, {1, 1});
    wedge->shape = ShadowShape2D::Polygon;
    // The points are relative to the caster's position, so the wedge stands at y 3 to 3.5 and
    // spans x -2 to 2. Moving the transform below must carry the shadow along.
    wedge->points = {{-2, 0}, {0, 0.5f}, {2, 0}};  // clockwise: the winding does not matter
    LightEventReceiver2D* r = AddReceiver({0, 5});
    EXPECT_EQ(Measure(r), 0.0f);
    wedge->transform().SetPosition({0, 10});
    EXPECT_EQ(Measure(r), 1.0f);
    // A plank beside the beam, turned across it.
    auto* plank = AddWall({1.5f, 3}, {4, 0.2f});
    // Upright, the plank fills x 1.4 to 1.6 and misses the beam to the receiver. Turned back to 0
    // it spans x -0.5 to 3.5 at y = 3, which covers the 0.34 or so that the rays need on either
    // side.
    plank->transform().SetRotation(90);
    EXPECT_EQ(Measure(r), 1.0f);
    plank->transform().SetRotation(0);
    EXPECT_EQ(Measure(r), 0.0f);
}

// Which edges lie inside another caster is worked out again when any caster moves:
// a piece buried in a larger one casts nothing of its own until that one goes.
TEST_F(LightReceiverTest, APieceUncoveredByAMovedCasterCastsItsOwnShadow) {
    AddFlashlight();
    AddWall({0, 3}, {4, 0.5f});
    // Covers x -3 to 3 and y 2.5 to 3.5, so the smaller wall lies completely inside it.
    ShadowCaster2D* cover = AddWall({0, 3}, {6, 1});
    LightEventReceiver2D* r = AddReceiver({0, 5});
    EXPECT_EQ(Measure(r), 0.0f);
    cover->transform().SetPosition({0, 10});  // beyond the receiver
    EXPECT_EQ(Measure(r), 0.0f) << "the uncovered piece cast nothing";
    // Burying the piece again must not open a hole: the cover has to take over the shadow in the
    // same frame.
    cover->transform().SetPosition({0, 3});
    EXPECT_EQ(Measure(r), 0.0f);
}

TEST_F(LightReceiverTest, SwitchingCastersAtRunTimeTakesEffectTheSameFrame) {
    AddFlashlight();
    ShadowCaster2D* wall = AddWall({0, 3}, {4, 0.5f});
    LightEventReceiver2D* r = AddReceiver({0, 5});
    EXPECT_EQ(Measure(r), 0.0f);
    // One frame passes between a switch and its check, so a shadow kept from the frame before
    // would show up here.
    wall->SetEnabled(false);
    EXPECT_EQ(Measure(r), 1.0f);
    wall->SetEnabled(true);
    EXPECT_EQ(Measure(r), 0.0f);
    world.Destroy(wall);  // gone for the lighting at once, freed at the frame's end
    // The caster is freed when this frame ends, so the wall pointer must not be used after this
    // call.
    EXPECT_EQ(Measure(r), 1.0f);
}

TEST_F(LightReceiverTest, ReportsEveryFrameAndStaysStillForAStillScene) {
    AddFlashlight();
    AddWall({-1, 3}, {2, 0.5f});
    LightEventReceiver2D* r = AddReceiver({0, 5});
    std::vector<float> reports;
    r->onLightAmount.AddListener([&](float v) { reports.push_back(v); });
    world.RunFrames(10);
    // An ASSERT, because front() below is undefined on an empty vector. Ten frames must give ten
    // calls, although the value does not change between them.
    ASSERT_EQ(reports.size(), 10u);
    // Exact equality: the sample points must not shift from frame to frame, or a half-lit receiver
    // would flicker.
    for (float v : reports) EXPECT_EQ(v, reports.front());
    EXPECT_NEAR(reports.front(), 0.5f, 0.13f);
}

TEST_F(LightReceiverTest, MeasuresOnTheSpotBeforeItsFirstFrame) {
    AddFlashlight();
    LightEventReceiver2D* r = AddReceiver({0, 5});
    // A ghost's first-frame hook reads its sensor before any late frame has run.
    EXPECT_FALSE(r->hasMeasurement());
    // No frame has run, so the value has to be worked out during this call from the objects as
    // they stand.
    EXPECT_EQ(r->lightAmount(), 1.0f);
}

TEST(LightReceiver, MeasuresEvenWithoutTheLightingSystem) {
    World bare(HeadlessConfig());
    auto* l = bare.CreateObject("Light")->AddComponent<Light2D>();
    l->type = LightType2D::Point;
    auto* r = bare.CreateObject("Receiver")->AddComponent<LightEventReceiver2D>();
    r->transform().SetPosition({1, 0});
    // The lamp keeps its default radius and strength, which must be enough at 1 unit. As above, no
    // frame runs before the read.
    EXPECT_EQ(r->lightAmount(), 1.0f);
}

TEST_F(LightReceiverTest, LightSpritesLightReceiversUnlessTheySayNot) {
    auto glow = std::make_shared<Sprite>();
    glow->name = "glow";
    // No texture is set, so the measurement can rest only on the sprite's size and the object's
    // position.
    glow->rect = {0, 0, 200, 200};
    glow->pixelsPerUnit = 100;  // 2 x 2 world units
    auto* s = world.CreateObject("Glow")->AddComponent<LightSprite2D>();
    s->sprite = Asset<Sprite>(glow, glow->name);
    s->transform().SetPosition({10, 0});
    LightEventReceiver2D* centre = AddReceiver({10, 0}, {0, 0});
    // The glow reaches 1 unit from its centre, to x = 11, which leaves this point half a unit
    // outside.
    LightEventReceiver2D* outside = AddReceiver({11.5f, 0}, {0, 0});
    world.Frame();
    EXPECT_EQ(centre->lightAmount(), 1.0f);
    EXPECT_EQ(outside->lightAmount(), 0.0f);
    s->affectsReceivers = false;
    EXPECT_EQ(Measure(centre), 0.0f);
    // Switched back on first, so that the alpha of 0 alone explains the darkness that follows.
    s->affectsReceivers = true;
    s->color.a = 0;
    EXPECT_EQ(Measure(centre), 0.0f);
}

TEST_F(LightReceiverTest, TweensDriveTheLightAndTheReceiverFollows) {
    Light2D* light = AddFlashlight();
    LightEventReceiver2D* r = AddReceiver({0, 5});
    ASSERT_NE(DOFade(light, 0.0f, 0.5f), nullptr);
    world.RunFrames(40);  // 0.67 s at 60 frames per second
    // Compared exactly: a finished tween must land on its end value, not merely close to it.
    EXPECT_EQ(light->color.a, 0.0f);
    EXPECT_EQ(r->lightAmount(), 0.0f);

    // The target colour has alpha 1, so this also undoes the fade above and the receiver is lit
    // again. 30 frames are 0.5 s, well past the 0.2 s it takes.
    DOColor(light, Color{1, 0.5f, 0, 1}, 0.2f)->SetEase(Ease::Linear);
    world.RunFrames(30);
    EXPECT_NEAR(light->color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(light->color.a, 1.0f, 1e-5f);
    EXPECT_EQ(r->lightAmount(), 1.0f);

    DOIntensity(light, 0.0f, 0.2f);
    world.RunFrames(30);
    EXPECT_EQ(light->intensity, 0.0f);
    EXPECT_EQ(r->lightAmount(), 0.0f);

    // Killing by the light stops its tweens where they are.
    DOIntensity(light, 1.0f, 10.0f);
    world.RunFrames(2);
    // Kill returns how many tweens it stopped. The answer is 1 although four were started on this
    // light, so the three finished ones are no longer counted.
    EXPECT_EQ(world.tweens().Kill(light), 1);
    // The cast gives the null pointer the light's type for the overload choice. A null target
    // yields no tween.
    EXPECT_EQ(DOFade(static_cast<Light2D*>(nullptr), 1, 1), nullptr);
}

TEST_F(LightReceiverTest, ADestroyedLightGoesDarkAtOnce) {
    Light2D* light = AddFlashlight();
    LightEventReceiver2D* r = AddReceiver({0, 5});
    EXPECT_EQ(Measure(r), 1.0f);
    // Destroys the whole object, where the caster test destroys just a component. The light
    // pointer is not to be used after the next frame.
    world.Destroy(&light->gameObject());
    EXPECT_EQ(Measure(r), 0.0f);
}

TEST_F(LightReceiverTest, ReceiversAndCastersTakeTheirShapeFromColliders) {
    AddFlashlight();
    // Mom's sensor: her body collider, not the receiver's own box.
    auto* r = AddReceiver({0, 5}, {0, 0});
    auto* body = r->gameObject().AddComponent<CircleCollider2D>();
    body->radius = 0.5f;
    auto* wallObject = world.CreateObject("Wall");
    wallObject->transform().SetPosition({-1, 3});
    auto* wallCollider = wallObject->AddComponent<BoxCollider2D>();
    wallCollider->size = {2, 0.5f};  // covers x -2 to 0: half of her
    auto* caster = wallObject->AddComponent<ShadowCaster2D>();
    caster->shape = ShadowShape2D::Collider;
    EXPECT_NEAR(Measure(r), 0.5f, 0.13f);
    // Now spans x -3 to 1, which takes in every ray to the body. Nothing is called on the caster:
    // it has to notice the change by itself.
    wallCollider->size = {4, 0.5f};  // the caster follows its collider's shape
    EXPECT_EQ(Measure(r), 0.0f);
    wallCollider->SetEnabled(false);  // no collider, no shadow
    EXPECT_EQ(Measure(r), 1.0f);
    // An open edge collider blocks from both sides.
    auto* fence = world.CreateObject("Fence")->AddComponent<EdgeCollider2D>();
    // Spans x -2 to 2 between the light and the receiver. The box collider is still disabled, so
    // the fence alone must bring the darkness back.
    fence->points = {{-2, 3}, {0, 3.2f}, {2, 3}};
    fence->gameObject().AddComponent<ShadowCaster2D>()->shape = ShadowShape2D::Collider;
    EXPECT_EQ(Measure(r), 0.0f);
}

TEST_F(LightReceiverTest, ACasterWithoutItsColliderCastsNothingAndSaysSo) {
    AddFlashlight();
    LightEventReceiver2D* r = AddReceiver({0, 5});
    auto* caster = AddWall({0, 3}, {4, 0.5f});
    // The size given to AddWall stays set, but it is no fallback: without a collider the caster
    // blocks nothing.
    caster->shape = ShadowShape2D::Collider;
    // Must exist before Measure runs, since the message is expected from that frame.
    LogCapture log;
    EXPECT_EQ(Measure(r), 1.0f);
    EXPECT_TRUE(log.Contains("takes its shape from a Collider2D but the object has none"));
}

TEST_F(LightReceiverTest, ARoomBuiltFromSceneDataLightsAndShadows) {
    // The wall and Mom repeat the half-covered layout used above, this time from scene text, so
    // the type and field names of the format are tested along with the lighting. Glow names no
    // sprite and must add no light to either receiver.
    BuildScene(world, *SceneData::FromText(R"({"objects": [
      {"name": "Flashlight", "position": [0, 0], "components": [
        {"type": "Light2D", "lightType": 1, "color": [1, 1, 1, 0.5], "intensity": 2, "outerRadius": 8,
         "innerAngle": 40, "outerAngle": 60, "falloff": 1, "shadowsEnabled": true,
         "targetSortingLayers": ["Floor", "Character"]}]},
      {"name": "Wall", "position": [-1, 3], "components": [
        {"type": "ShadowCaster2D", "shape": 0, "size": [2, 0.5]}]},
      {"name": "Mom", "position": [0, 5], "components": [
        {"type": "LightEventReceiver2D", "size": [1, 1], "threshold": 0.1, "sampleGrid": 4}]},
      {"name": "Behind", "position": [0, -3], "components": [{"type": "LightEventReceiver2D"}]},
      {"name": "Glow", "components": [{"type": "LightSprite2D", "color": [1, 0.6, 0.2, 0.7]}]}
    ]})",
                                           "lit_room.json"));
    auto* mom = world.FindObject("Mom")->GetComponent<LightEventReceiver2D>();
    EXPECT_NEAR(Measure(mom), 0.5f, 0.13f);
    // A cone: nothing behind it.
    EXPECT_EQ(world.FindObject("Behind")->GetComponent<LightEventReceiver2D>()->lightAmount(), 0.0f);
    // With the wall out of the way the full beam must reach her, which shows that the 0.5 above
    // came from its shadow and not from the light's own shape.
    world.FindObject("Wall")->GetComponent<ShadowCaster2D>()->SetEnabled(false);
    EXPECT_EQ(Measure(mom), 1.0f);
}
