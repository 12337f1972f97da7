// Fades, blinking and flicker of the light elements.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightSprite2D.h"
#include "world/LightFlashing.h"
#include "world/VisibleElement_Light.h"

using namespace duskhouse;

using namespace engine;

namespace {

// One world with one lamp, meant for a single Make call: a second would replace root and append to
// the same list of lights. The lights are children of the lamp and are never handed to the
// element, which has to find them itself.
struct LightRig {
    World world;
    GameObject* root = nullptr;
    std::vector<Light2D*> lights;
    LightSprite2D* sprite = nullptr;
    // An element object with `n` lights (and a light sprite) built before its creation hooks run.
    template <class C>
    C* Make(int n, bool withSprite, std::function<void(C*)> setup = {}) {
        // The lights exist before the component is added, and setup runs before construction ends,
        // so the creation hooks see both the children and the chosen settings.
        world.BeginConstruction();
        root = world.CreateObject("Lamp");
        for (int i = 0; i < n; ++i) lights.push_back(world.CreateObject("L", root)->AddComponent<Light2D>());
        if (withSprite) sprite = world.CreateObject("Glow", root)->AddComponent<LightSprite2D>();
        C* c = root->AddComponent<C>();
        if (setup) setup(c);
        world.EndConstruction();
        world.ActivateBuilt(root);
        return c;
    }
};

// At 60 frames a second, 25 frames are 0.42 s, still inside the 0.5 s dim phase, and 35 frames are
// 0.58 s, just past it. The level jumps between 0.3 and 0.8 with no fade.
TEST(VisibleElementLight, ImmediateOnWithBlinkingStartsWithTheDimPhase) {
    LightRig r;
    auto* e = r.Make<VisibleElement_Light>(1, false, [](auto* c) {
        c->useBlink = true;
        c->blinkOnAlpha = 0.8f;
        c->blinkOffAlpha = 0.3f;
        c->blinkOffTime = 0.5f;
        c->blinkTime = 1.0f;
    });
    e->ControlOnOffImmediate(true);
    EXPECT_FLOAT_EQ(r.lights[0]->color.a, 0.3f);
    r.world.RunFrames(25);
    EXPECT_FLOAT_EQ(r.lights[0]->color.a, 0.3f);
    r.world.RunFrames(10);
    EXPECT_FLOAT_EQ(r.lights[0]->color.a, 0.8f);
    EXPECT_TRUE(e->IsBlinking());
}

// The second pass, with levels 0.5 and 0.2, is the control: it shows that the callback does fire
// within the same two seconds when the levels differ.
TEST(VisibleElementLight, EqualBlinkLevelsNeverCallTheDimPhaseCallback) {
    for (float off : {0.5f, 0.2f}) {
        LightRig r;
        auto* e = r.Make<VisibleElement_Light>(1, false, [off](auto* c) {
            c->blinkOnAlpha = 0.5f;
            c->blinkOffAlpha = off;
            c->blinkTime = 0.1f;
        });
        int calls = 0;
        e->onBlinkOffEvent.AddListener([&] { ++calls; });
        e->Blink();
        r.world.RunFrames(120);
        if (off == 0.5f)
            EXPECT_EQ(calls, 0);
        else
            EXPECT_GT(calls, 3);
    }
}

// HoldSteady counts its holders. Here the count goes 1, 2, 1, 0, and the surplus release must not
// keep the blink from resuming.
TEST(VisibleElementLight, HeldSteadyTheBlinkStaysBrightAndDimsAgainOnceLetGo) {
    LightRig r;
    auto* e = r.Make<VisibleElement_Light>(1, false, [](auto* c) {
        c->useBlink = true;
        c->blinkOnAlpha = 0.2f;
        c->blinkOffAlpha = 0.02f;
        c->blinkOffTime = 0.3f;
        c->blinkTime = 0.2f;
    });
    int dimCalls = 0;
    e->onBlinkOffEvent.AddListener([&] { ++dimCalls; });
    e->ControlOnOffImmediate(true);
    ASSERT_FLOAT_EQ(r.lights[0]->color.a, 0.02f) << "a dim phase first";
    e->HoldSteady(true);
    EXPECT_FLOAT_EQ(r.lights[0]->color.a, 0.2f) << "held in a dim phase: bright at once";
    // Taken after the opening dim phase, so that one is not held against the steady stretch.
    const int before = dimCalls;
    float lowest = 1;
    // 240 frames are four seconds, while the dim and bright times add up to half a second, so
    // several dim phases would fall in here if the hold failed.
    for (int i = 0; i < 240; ++i) {
        r.world.Frame();
        lowest = std::min(lowest, r.lights[0]->color.a);
    }
    EXPECT_FLOAT_EQ(lowest, 0.2f);
    EXPECT_EQ(dimCalls, before) << "no dim phase while held";
    EXPECT_TRUE(e->IsBlinking()) << "the loop runs on";
    // A second holder (another ghost in reach): the first letting go leaves it held.
    e->HoldSteady(true);
    e->HoldSteady(false);
    for (int i = 0; i < 240; ++i) {
        r.world.Frame();
        lowest = std::min(lowest, r.lights[0]->color.a);
    }
    EXPECT_FLOAT_EQ(lowest, 0.2f) << "still held by the other";
    // The last holder lets go; lowest carries on from the earlier loops, where it stayed at 0.2,
    // so a drop to 0.02 must come from the frames below.
    e->HoldSteady(false);
    e->HoldSteady(false);  // one release too many changes nothing
    for (int i = 0; i < 240; ++i) {
        r.world.Frame();
        lowest = std::min(lowest, r.lights[0]->color.a);
    }
    EXPECT_FLOAT_EQ(lowest, 0.02f) << "let go, it blinks again";
}

// The fade has to run from 0.2 down to 0.1. Started from the dim 0.02 instead, its first frame
// would give about 0.021, and the lowest level seen would fall under 0.1.
TEST(VisibleElementLight, ALevelChangeInADimPhaseFadesFromTheBrightLevelNotFromTheDark) {
    LightRig r;
    auto* e = r.Make<VisibleElement_Light>(1, false, [](auto* c) {
        c->useBlink = true;
        c->blinkOnAlpha = 0.2f;
        c->blinkOffAlpha = 0.02f;
        c->blinkOffTime = 0.3f;
        c->blinkTime = 0.2f;
    });
    e->ControlOnOffImmediate(true);
    ASSERT_FLOAT_EQ(r.lights[0]->color.a, 0.02f) << "a dim phase";
    // A piece's entry sets a new level over a second, as the child steps in.
    e->ChangeLightAlpha(0.1f, 1.0f);
    float lowest = 1;
    for (int i = 0; i < 60; ++i) {
        r.world.Frame();
        lowest = std::min(lowest, r.lights[0]->color.a);
    }
    EXPECT_GE(lowest, 0.1f) << "the beam never sits in the dark through the fade";
    EXPECT_NEAR(r.lights[0]->color.a, 0.1f, 1e-4f);
}

// After 15 frames, 0.25 s of the 0.5 s fade, levels are half way from 1 to 0; 20 frames more take
// it past the end, where the components are disabled.
TEST(VisibleElementLight, AFadeToZeroKeepsLightsOnUntilTheEndThenSwitchesThemOff) {
    LightRig r;
    auto* e = r.Make<VisibleElement_Light>(2, true);
    e->ControlOnOff(false, 0.5f);
    r.world.RunFrames(15);
    EXPECT_TRUE(r.lights[0]->enabled());
    EXPECT_NEAR(r.lights[0]->color.a, 0.5f, 0.05f);
    EXPECT_NEAR(r.sprite->color.a, 0.5f, 0.05f);
    r.world.RunFrames(20);
    for (auto* l : r.lights) EXPECT_FALSE(l->enabled());
    EXPECT_FALSE(r.sprite->enabled());
    // Back on: enabled on the first step, ends at blinkOnAlpha.
    e->ControlOnOff(true, 0.5f);
    // Read with no frame run since the call, so the lights must be enabled by the call itself.
    EXPECT_TRUE(r.lights[1]->enabled());
    r.world.RunFrames(35);
    EXPECT_FLOAT_EQ(r.lights[1]->color.a, 1.0f);
}

// With the root switch off, the element ignores ControlVisiable. Twenty frames are 0.33 s, so a
// 0.1 s fade would have finished by the check.
TEST(VisibleElementLight, RoomVisibilityLeavesAnUnrootedLightAlone) {
    LightRig r;
    auto* e = r.Make<VisibleElement_Light>(1, false);
    e->ControlOnOffRoot(false);
    e->ControlVisiable(false, 0.1f);
    r.world.RunFrames(20);
    EXPECT_TRUE(r.lights[0]->enabled());
    EXPECT_EQ(r.lights[0]->color.a, 1.0f);
}

// Activation starts a single loop for the whole lamp, while a fade-in ends with one per light and
// one for the sprite, 2 + 1 = 3. A fade-out stops the loops at once, before its first frame, so
// flicker cannot overwrite the falling levels.
TEST(LightFlashing, FadingInTwoLightsAndASpriteEndsWithThreeFlickerLoops) {
    LightRig r;
    auto* f = r.Make<LightFlashing>(2, true, [](auto* c) { c->time = 0.2f; });
    EXPECT_EQ(f->FlickerLoopCount(), 1) << "flickers from activation";
    f->FadeLights(false, 0.5f);
    EXPECT_EQ(f->FlickerLoopCount(), 0);
    r.world.RunFrames(40);
    EXPECT_FALSE(r.lights[0]->enabled());
    EXPECT_FALSE(r.sprite->enabled());
    f->FadeLights(true, 1.0f);
    // 70 frames are about 1.17 s, past the one-second fade-in, after which the three loops are
    // expected.
    r.world.RunFrames(70);
    EXPECT_EQ(f->FlickerLoopCount(), 3);
    EXPECT_TRUE(r.lights[0]->enabled() && r.lights[1]->enabled() && r.sprite->enabled());
}

}  // namespace
