/*
 * Checks that a playing sound gets a text caption with a marker for its side, and that the caption
 * obeys the on/off setting. CaptionWorld builds a silent world with a camera, a two-line panel and
 * one captioned source to the left. The tests start sounds, step frames and read the line texts,
 * since a line changes only as frames run. The setting is reached through static calls, so each
 * test puts it into a known state before playing anything.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/EventLibrary.h"
#include "core/SettingsKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "ui/CaptionPanel.h"
#include "ui/LocalizationManager.h"
#include "ui/SoundCaption.h"

using namespace duskhouse;

namespace {

using engine::Vector3;

TEST(Captions, TheMarkerShowsTheSideASoundComesFrom) {
    struct Case {
        Vector3 emitter;
        CaptionDirection expected;
    };
    // The first emitter is Around because both offsets, 0.5, are below the 1.5 passed in. The last
    // is Left although it is further up (3.5) than sideways (3), so the larger offset does not
    // simply win.
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, CaptionDirection::Around}, {{-4, 0, 0}, CaptionDirection::Left},
        {{4, 1, 0}, CaptionDirection::Right},        {{0, 5, 0}, CaptionDirection::Up},
        {{-1, -5, 0}, CaptionDirection::Down},       {{-3, 3.5f, 0}, CaptionDirection::Left},
    };
    for (auto& c : cases) EXPECT_EQ(DirectionOf({0, 0, 0}, c.emitter, 1.5f), c.expected) << c.emitter.x;
    // A side adds its arrow and two spaces in front; Around leaves the text as it is.
    EXPECT_EQ(CaptionPanel::Decorate("숨소리", CaptionDirection::Left), "◀  숨소리");
    EXPECT_EQ(CaptionPanel::Decorate("숨소리", CaptionDirection::Around), "숨소리");
}

// The raw pointers refer to components of world, so they may be used only while it lives.
struct CaptionWorld {
    CaptionWorld() {
        engine::EngineConfig c;
        c.language = "en";
        world = std::make_unique<engine::World>(c);
        world->AddSystem(std::make_unique<engine::AudioSystem>(*world, engine::AudioOutput::Null));
        auto* managers = world->CreateObject("Managers");
        managers->AddComponent<KestrelLibrary::EventSystem::EventManager>();
        world->BeginConstruction();
        auto* loc = managers->AddComponent<LocalizationManager>();
        loc->LoadSheetText(
            R"([{"key": "숨", "kr": "숨소리", "en": "Breathing", "jp": "息", "tw": "呼吸", "cn": "呼吸"}])",
            "test");
        world->EndConstruction();
        world->ActivateBuilt(managers);
        world->CreateObject("Camera")->AddComponent<engine::Camera>();
        auto* hud = world->CreateObject("Captions");
        line = hud->AddComponent<engine::Text>();
        world->BeginConstruction();
        panel = hud->AddComponent<CaptionPanel>();
        // Both lines are added before EndConstruction and ActivateBuilt, so the panel has them
        // when it becomes active. Their order counts: the tests expect a single caption in the
        // first.
        panel->lines.push_back(engine::Ref<engine::Text>(line));
        second = hud->AddComponent<engine::Text>();
        panel->lines.push_back(engine::Ref<engine::Text>(second));
        world->EndConstruction();
        world->ActivateBuilt(hud);
        auto* ghost = world->CreateObject("Ghost");
        // Five units left of the camera, which is never moved; this is where the left arrow in the
        // expected texts comes from.
        ghost->transform().SetPosition({-5, 0, 0});
        source = ghost->AddComponent<engine::AudioSource>();
        // Keeps the source silent until a test calls Play.
        source->playOnAwake = false;
        source->spatialBlend = 1;
        source->clip = engine::Asset<engine::AudioClip>(audiotest::Tone("Breath", 0.5), "Breath");
        ghost->AddComponent<SoundCaption>()->captionKey = "숨";
        world->Frame();
    }
    std::unique_ptr<engine::World> world;
    engine::Text* line = nullptr;
    engine::Text* second = nullptr;
    CaptionPanel* panel = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST(Captions, ALineShowsWhileTheSoundPlaysAndCaptionsAreOn) {
    CaptionWorld w;
    // A first start: nothing stored, captions on.
    engine::GetSettings().DeleteKey(SettingsKeys::isActiveCaption);
    w.source->Play();
    w.world->Frame();
    EXPECT_EQ(w.line->text, "◀  Breathing");
    // The player's own choice of off is kept, and on again is shown.
    CaptionPanel::SetCaptionsOn(false);
    w.world->Frame();
    EXPECT_EQ(w.line->text, "");
    EXPECT_FALSE(CaptionPanel::CaptionsOn());
    CaptionPanel::SetCaptionsOn(true);
    w.world->Frame();
    EXPECT_EQ(w.line->text, "◀  Breathing");
    // The sound ends after 0.5 s; the line stays for the hold second, then goes.
    for (int i = 0; i < 60; ++i) w.world->Frame();
    // 63 frames have run since Play, 1.05 s at 60 frames a second: past the 0.5 s tone but short
    // of 1.5 s, where the hold ends.
    EXPECT_FALSE(w.source->isPlaying());
    EXPECT_EQ(w.line->text, "◀  Breathing");
    // 40 more make 103 frames, about 1.72 s, so the hold is over.
    for (int i = 0; i < 40; ++i) w.world->Frame();
    EXPECT_EQ(w.line->text, "");
    // Turned off while playing: the line goes at once.
    w.source->Play();
    w.world->Frame();
    EXPECT_NE(w.line->text, "");
    CaptionPanel::SetCaptionsOn(false);
    w.world->Frame();
    EXPECT_EQ(w.line->text, "");
}

// The caption is matched across sources: two objects on opposite sides play at once with one key,
// and only the first line may fill.
TEST(Captions, TwoSourcesOfOneSoundShowOneLine) {
    CaptionWorld w;
    // A second foot of the same ghost, on the other side, with the same caption.
    auto* foot = w.world->CreateObject("OtherFoot");
    foot->transform().SetPosition({5, 0, 0});
    auto* other = foot->AddComponent<engine::AudioSource>();
    other->playOnAwake = false;
    other->spatialBlend = 1;
    other->clip = w.source->clip;
    foot->AddComponent<SoundCaption>()->captionKey = "숨";
    w.world->Frame();
    // Set outright, because this test does not clear what an earlier one may have stored.
    CaptionPanel::SetCaptionsOn(true);
    w.source->Play();
    other->Play();
    w.world->Frame();
    EXPECT_NE(w.line->text, "");
    EXPECT_EQ(w.second->text, "") << "the caption shows once";
    CaptionPanel::SetCaptionsOn(false);
}

}  // namespace
