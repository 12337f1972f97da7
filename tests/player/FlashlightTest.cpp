// The flashlight's strength levels, its pickup and the on-screen switch.

#include <gtest/gtest.h>

#include <set>

#include "PlayerTestWorld.h"
#include "player/FlashlightButton.h"

using namespace duskhouse;

using namespace playertest;

namespace {

using Level = Player::FlashLightType;

TEST(Flashlight, OffFadeDimsTheBeamOverOneSecondThenSwitchesTheAnimationOff) {
    PlayerWorld w;
    w.MakePlayer();
    w.player->ActiveFlashlight();
    w.player->ControlFlashLight(Level::Middle, 0);
    w.world.Frame();
    ASSERT_FLOAT_EQ(w.beamLight->color.a, 0.2f);
    w.player->ControlFlashLight(Level::OffFade, 1);
    // Halfway through the one-second fade the alpha has gone from 0.2 to 0.1, while the light and
    // the animation flag must both still be on.
    w.Seconds(0.5f);
    EXPECT_NEAR(w.beamLight->color.a, 0.1f, 0.01f);
    EXPECT_TRUE(w.beamLight->enabled());
    EXPECT_TRUE(w.anim->GetBool("isOnLight"));
    // Brings the total to 1.05 seconds, just past the end of the fade, so the last step does not
    // hang on a single frame.
    w.Seconds(0.55f);
    EXPECT_EQ(w.beamLight->color.a, 0.0f);
    EXPECT_FALSE(w.beamLight->enabled());
    EXPECT_FALSE(w.anim->GetBool("isOnLight"));
    EXPECT_TRUE(w.held->activeSelf()) << "levels never hide the flashlight objects";
}

TEST(Flashlight, OnlyTheLaterOfTwoLevelChangesSwitchesTheAnimation) {
    PlayerWorld w;
    w.MakePlayer();
    ASSERT_FALSE(w.anim->GetBool("isOnLight"));
    w.player->ControlFlashLight(Level::Strong, 1);
    w.Seconds(0.5f);
    w.player->ControlFlashLight(Level::Weak, 1);
    // Now 1.1 seconds after the first change but only 0.6 after the second. A flag still false
    // means the second change cancelled the first one's pending switch; another 0.5 seconds passes
    // the second's own deadline.
    w.Seconds(0.6f);  // the first change's switch would have come by now
    EXPECT_FALSE(w.anim->GetBool("isOnLight"));
    w.Seconds(0.5f);
    EXPECT_TRUE(w.anim->GetBool("isOnLight"));
    EXPECT_NEAR(w.beamLight->color.a, 0.1f, 1e-4);
}

TEST(Flashlight, BlinkLevelsAlternateAndSteadyLevelsHold) {
    for (auto [level, expected] : {std::pair{Level::MiddleBlink, std::set<float>{0.02f, 0.2f}},
                                   std::pair{Level::Middle, std::set<float>{0.2f}}}) {
        PlayerWorld w;
        w.MakePlayer();
        // Blinking is enabled for both levels, so the steady one must hold because of its level
        // and not because the beam's switch is off.
        w.beam->useBlink = true;
        w.beam->blinkTime = 0.2f;
        w.player->ControlFlashLight(level, 0);
        std::set<float> seen;
        for (int i = 0; i < 120; ++i) {
            w.world.Frame();
            seen.insert(w.beamLight->color.a);
        }
        // The set drops repeats, so 120 frames reduce to the distinct alphas seen. Exact equality
        // also rules out values in between: a blink must jump, not fade.
        EXPECT_EQ(seen, expected) << static_cast<int>(level);
    }
}

TEST(Flashlight, APickupFliesIntoTheHandAndASecondOneMeanwhileIsIgnored) {
    PlayerWorld w;
    w.MakePlayer();
    auto* first = w.world.CreateObject("Torch1");
    first->transform().SetPosition({0, 2, 0});
    first->transform().SetRotation(90);  // lying sideways: the flight turns it to the facing
    auto* second = w.world.CreateObject("Torch2");
    second->transform().SetPosition({1, 0, 0});
    w.player->OnCheckGainFlashLight(first);
    EXPECT_TRUE(w.sound->IsPlayingSFX(SFX::GainFlashLight)) << "the pickup sound starts with the flight";
    // Lets the first flight get under way, so the second pickup arrives in the middle of it.
    w.world.Frame();
    w.player->OnCheckGainFlashLight(second);
    w.Seconds(0.5f);
    EXPECT_FALSE(first->activeSelf()) << "picked up";
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(second->transform().position(), Vector3(1, 0, 0));
    EXPECT_TRUE(w.held->activeSelf());
    EXPECT_TRUE(w.anim->GetBool("isOnLight"));
}

TEST(Flashlight, TheButtonHidesThenShowsTheFlashlightWithASwitchSoundEachTime) {
    PlayerWorld w;
    w.MakePlayer();
    w.player->ActiveFlashlight();
    auto* button = w.world.CreateObject("Button")->AddComponent<FlashlightButton>();
    button->ClickFlashlightButton();
    EXPECT_FALSE(w.held->activeSelf());
    EXPECT_TRUE(w.sound->IsPlayingSFX(SFX::Switch));
    // The first click's sound must have ended, or the last check would pass on it even if the
    // second click were silent.
    w.Seconds(0.2f);
    ASSERT_FALSE(w.sound->IsPlayingSFX(SFX::Switch));
    button->ClickFlashlightButton();
    EXPECT_TRUE(w.held->activeSelf());
    EXPECT_TRUE(w.sound->IsPlayingSFX(SFX::Switch));
}

}  // namespace
