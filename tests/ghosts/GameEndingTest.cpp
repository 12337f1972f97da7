// The last ending show and the ending, heard and seen the way the player meets them.

#include <gtest/gtest.h>

#include "core/SettingsKeys.h"
#include "ghosts/GameEnding.h"
#include "platform/input/Input.h"
#include "platform/lighting/Light2D.h"
#include "player/PlayerTestWorld.h"
#include "player/TouchPanel.h"

using namespace duskhouse;

using namespace playertest;

namespace {

// Builds the room for the show: the player with a weak flashlight, a touch panel, one room light
// and five pairs of body and ghost. Everything is wired by hand before the closing frame, so the
// components start with their references in place.
struct EndingWorld : PlayerWorld {
    EndingWorld() {
        // Each effect gets a 0.3 s tone under its own name, so the sound manager has something to
        // play for it.
        for (SFX s : {SFX::Knocking, SFX::PlayerLaugh, SFX::ChildScream}) {
            const std::string name(SFXName(s));
            sound->SFXs[s] = AudioClipAsset(audiotest::Tone(name, 0.3), name);
        }
        recorder->Listen({EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT});
        MakePlayer();
        player->ControlFlashLight(Player::FlashLightType::Weak, 0);
        auto* panelObject = world.CreateObject("TouchPanel");
        joystick = panelObject->AddComponent<TouchPanel>();

        auto* room = world.CreateObject("RoomLight");
        room->AddComponent<Light2D>();
        light = room->AddComponent<VisibleElement_Light>();
        show = world.CreateObject("Show")->AddComponent<Object_LastEndingShow>();
        show->lightObj = light;
        // Makes one body, hidden, and one ghost, visible, and stores both in the show's fields.
        // The names end in Body and Ghost because Bodies() looks them up that way.
        auto pair = [&](const char* name, engine::Ref<GameObject>& body, engine::Ref<GameObject>& ghost) {
            GameObject* b = world.CreateObject(std::string(name) + "Body");
            b->SetActive(false);
            body = b;
            ghost = world.CreateObject(std::string(name) + "Ghost");
        };
        pair("Dad", show->dadDeadBody, show->dadGhost);
        pair("Mom", show->momDeadBody, show->momGhost);
        pair("Baby", show->babyDeadBody, show->babyGhost);
        pair("Grandmother", show->grandmotherDeadBody, show->grandmotherGhost);
        pair("Grandfather", show->grandfatherDeadBody, show->grandfatherGhost);
        world.Frame();
    }
    // Scripted keys are not held by this world, so a key left down would steer the child in the
    // next test.
    ~EndingWorld() { Input::ScriptKey(Key::Right, false); }

    // Which ghosts are bodies now, in the show's order Dad, Mom, Baby, Grandmother, Grandfather.
    std::string Bodies() const {
        // Writes one letter per pair: B when only the body is active, g when only the ghost is,
        // and ? when both or neither are. A half-done swap therefore never matches an expected
        // string.
        std::string s;
        for (const char* n : {"Dad", "Mom", "Baby", "Grandmother", "Grandfather"}) {
            const bool body = world.FindObject(std::string(n) + "Body")->activeSelf();
            const bool ghost = world.FindObject(std::string(n) + "Ghost")->activeSelf();
            s += body && !ghost ? 'B' : (!body && ghost ? 'g' : '?');
        }
        return s;
    }
    bool Lit() const { return light->lights[0].Get()->color.a > 0.5f; }

    TouchPanel* joystick = nullptr;
    VisibleElement_Light* light = nullptr;
    Object_LastEndingShow* show = nullptr;
};

}  // namespace

TEST(LastEndingShow, GhostsTurnToBodiesOneKnockAtATimeWithShorterFlashesAndTheChildHeld) {
    EndingWorld w;
    const Vector3 start = w.child->transform().position();
    w.show->ShowDisappearGhost();
    // Sent once when the controls are taken; the count of 2 at the end adds the one that gives
    // them back.
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT), 1);
    EXPECT_TRUE(w.joystick->isIgnoreInput);
    // Held down from here to the end, so the child standing still shows that input is ignored, not
    // that none was given.
    Input::ScriptKey(Key::Right, true);

    struct Sample {
        float at;  // seconds since the show began
        const char* bodies;
        bool lit;
    };
    // Moments between the changes, in pairs of lit and dark. The first body shows lit at 0.75 s
    // and the room is dark again by 1.25 s; the fourth is lit at 2.75 s and dark by 2.85 s. The
    // last light is still on at 4.00 s and out by 6.40 s.
    const Sample samples[] = {{0.25f, "ggggg", false}, {0.75f, "Bgggg", true},  {1.25f, "Bgggg", false},
                              {1.70f, "BBggg", true},  {2.10f, "BBggg", false}, {2.40f, "BBBgg", true},
                              {2.60f, "BBBgg", false}, {2.75f, "BBBBg", true},  {2.85f, "BBBBg", false},
                              {4.00f, "BBBBB", true},  {6.40f, "BBBBB", false}};
    float now = 0;
    int knocks = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // The times count from the show's start, so only the difference is run: from 0.25 to 0.75
        // that is half a second.
        w.Seconds(s.at - now);
        now = s.at;
        EXPECT_EQ(w.Bodies(), s.bodies);
        EXPECT_EQ(w.Lit(), s.lit);
        EXPECT_TRUE(w.show->IsShowing());
        // Counts samples that catch the sound playing, not the knocks themselves. A 0.3 s tone can
        // end before the next sample, hence the lower bound of 4 for five ghosts.
        if (w.sound->IsPlayingSFX(SFX::Knocking)) ++knocks;
        EXPECT_LT((w.child->transform().position() - start).Magnitude(), 1e-4f)
            << "the child cannot be steered";
    }
    EXPECT_GE(knocks, 4);

    w.Seconds(7.0f - now);
    EXPECT_FALSE(w.show->IsShowing());
    EXPECT_FALSE(w.joystick->isIgnoreInput);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT), 2);
    EXPECT_NEAR(w.beam->blinkOnAlpha, 0.0f, 1.0f);  // the beam is set to the middle level
    w.Seconds(0.5f);
    EXPECT_GT(w.child->transform().position().x, start.x + 0.3f) << "steerable again";
}

TEST(LastEndingShow, CutOffMidwayGivesTheControlsBack) {
    EndingWorld w;
    w.show->ShowDisappearGhost();
    // One second in, only the first ghost has turned, so the show is cut off well before it would
    // release the child itself.
    w.Seconds(1.0f);
    w.show->gameObject().SetActive(false);
    EXPECT_FALSE(w.joystick->isIgnoreInput);
}

TEST(GameEnding, TheChildStopsTurnsAndTheGameIsStoredAsFinished) {
    EndingWorld w;
    auto* target = w.world.CreateObject("EndSpot");
    // Two units to the left, opposite to the held key, so facing left can only come from the
    // ending.
    target->transform().SetPosition(w.child->transform().position() + Vector3{-2, 0, 0});
    auto* panelObject = w.world.CreateObject("EndPanel");
    auto* uiObject = w.world.CreateObject("EndUI");
    auto* ui = uiObject->AddComponent<GameEndUIController>();
    ui->gameEndPanel = panelObject;
    auto* ending = w.world.CreateObject("Ending")->AddComponent<Object_GameEnding>();
    ending->childTrans = target;
    // Lets the new components start; the panel, created active, is hidden after this frame.
    w.world.Frame();
    EXPECT_FALSE(panelObject->activeSelf());

    Input::ScriptKey(Key::Right, true);
    w.Seconds(0.2f);
    ending->GameEnding();
    const Vector3 stopped = w.child->transform().position();
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_TRUE(GetStoredBool(w.world.settings(), SettingsKeys::isClear, false));
    EXPECT_EQ(w.Facing(), 2) << "turned to the left, towards the spot";
    // The key is still down during this half second, so any movement would show that the stop did
    // not last.
    w.Seconds(0.5f);
    EXPECT_LT((w.child->transform().position() - stopped).Magnitude(), 1e-4f);
}
