/*
 * Plays the close of the game as timed sequences that scene data and animations start by
 * registered name. ShowDisappearGhost runs ShowCor, which locks input, swaps each ghost for its
 * body in the dark and lights the result. The ending proper goes through separate entry points:
 * Object_GameEnding::GameEnding hands the player its target, GameEndUIController switches the
 * panel, and GameEnd ends with the load of the title scene. The flags showing_ and started_ keep a
 * sequence from being started over itself, and showing_ also tells OnDisable whether input has to
 * be given back.
 */
#include "ghosts/GameEnding.h"

#include "audio/SoundManager.h"
#include "core/EventLibrary.h"
#include "core/SceneNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITweens.h"
#include "player/Player.h"
#include "services/EventLogManager.h"
#include "ui/InGameUIController.h"
#include "world/EventPropFlags.h"
#include "world/VisibleElement_Light.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {

void PlaySFX(SFX sfx) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(sfx, 1.0f, 1.0f, false);
}

// A reference that is unset, or whose object has been destroyed, is passed over, so a half-filled
// scene still plays the rest of its steps.
void SetActive(const engine::Ref<engine::GameObject>& ref, bool active) {
    if (engine::GameObject* o = ref.Get()) o->SetActive(active);
}

void SendEndingAnalytics() {
    if (auto* log = EventLogManager::Instance()) log->SendAnalyticsEvent(AnalyticsEventType::game_ending);
}
// The in-game screen's full-screen fade image, from clear to black.
void FadeToBlack(float seconds) {
    InGameUIController* screen = InGameUIController::Instance();
    engine::Image* fade = screen ? screen->fadeImage.Get() : nullptr;
    if (!fade) {
        engine::Log::Warning("GameEnd: no in-game screen fade image; the title comes without the fade");
        return;
    }
    // Alpha goes to zero before the object is switched on, or a leftover alpha could show for a
    // moment before the fade takes over.
    fade->color.a = 0.0f;
    fade->gameObject().SetActive(true);
    engine::DOFade(fade, 1.0f, seconds);
}

}  // namespace

// --- the last ending show ------------------------------------------------------------

void Object_LastEndingShow::ShowDisappearGhost() {
    if (showing_) {
        engine::Log::Info("Object_LastEndingShow: the show is already running");
        return;
    }
    StartSequence(ShowCor());
}

void Object_LastEndingShow::IgnoreInput(bool ignore) {
    if (auto* bus = EventLibrary::Instance())
        bus->PostNotification(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT, this, ignore);
}

engine::Sequence Object_LastEndingShow::ShowCor() {
    // Pointers to members let one static table name the fields without an instance; the loop
    // resolves them with this->*, so a further ghost needs just its two fields and a row here.
    struct Step {
        engine::Ref<engine::GameObject> Object_LastEndingShow::*deadBody;
        engine::Ref<engine::GameObject> Object_LastEndingShow::*ghost;
        float litTime;
        float darkTime;
    };
    // Each flash shorter than the last, the last one held.
    static constexpr Step kSteps[] = {
        {&Object_LastEndingShow::dadDeadBody, &Object_LastEndingShow::dadGhost, 0.5f, 0.5f},
        {&Object_LastEndingShow::momDeadBody, &Object_LastEndingShow::momGhost, 0.4f, 0.4f},
        {&Object_LastEndingShow::babyDeadBody, &Object_LastEndingShow::babyGhost, 0.2f, 0.2f},
        {&Object_LastEndingShow::grandmotherDeadBody, &Object_LastEndingShow::grandmotherGhost, 0.1f, 0.1f},
        {&Object_LastEndingShow::grandfatherDeadBody, &Object_LastEndingShow::grandfatherGhost, 3.0f, 1.0f},
    };

    // The running time is 0.5 s of dark plus the lit and dark times of each row: 0.5 + 1.0 + 0.8 +
    // 0.4 + 0.2 + 4.0 = 6.9 s. A change to the table changes the length stated in the header.
    showing_ = true;
    IgnoreInput(true);
    if (VisibleElement_Light* light = lightObj.Get()) {
        light->blinkOffTime = 0.15f;
        light->ControlOnOffImmediate(false);
    } else {
        // A missing light costs only the flashes: the knocks, the swaps and the waits go on as
        // usual.
        engine::Log::Warning("Object_LastEndingShow '" + gameObject().name + "': lightObj is not set");
    }
    co_await engine::WaitSeconds{0.5f};

    for (const Step& step : kSteps) {
        PlaySFX(SFX::Knocking);
        // The swap happens while the light is off, so the child sees the result and not the
        // change. Moving it below the switch-on would show the ghost popping out.
        SetActive(this->*step.deadBody, true);
        SetActive(this->*step.ghost, false);
        if (VisibleElement_Light* light = lightObj.Get()) light->ControlOnOffImmediate(true);
        co_await engine::WaitSeconds{step.litTime};
        // The light is fetched again after the wait, because it may have been destroyed in the
        // meantime and a pointer kept across co_await would dangle.
        if (VisibleElement_Light* light = lightObj.Get()) light->ControlOnOffImmediate(false);
        co_await engine::WaitSeconds{step.darkTime};
    }

    if (Player* player = Player::Instance()) player->ControlFlashLight(Player::FlashLightType::Middle, 0.0f);
    PlaySFX(SFX::Switch);
    IgnoreInput(false);
    // Input is already released here; clearing the flag keeps a later OnDisable from releasing it
    // a second time and lets the show be started again.
    showing_ = false;
}

void Object_LastEndingShow::OnDisable() {
    // Cut off (its piece went away): never leave the child unsteerable.
    if (!showing_) return;
    showing_ = false;
    IgnoreInput(false);
}

// --- reaching the end -----------------------------------------------------------------

void Object_GameEnding::GameEnding() {
    // Both the player and the target are checked before anything happens, so the analytics event
    // goes out only when the child really was handed its target.
    Player* player = Player::Instance();
    if (!player) {
        engine::Log::Warning("Object_GameEnding '" + gameObject().name + "': no player in the scene");
        return;
    }
    engine::GameObject* target = childTrans.Get();
    if (!target) {
        engine::Log::Warning("Object_GameEnding '" + gameObject().name + "': childTrans is not set");
        return;
    }
    player->EnterChildTrigger(&target->transform());
    SendEndingAnalytics();
}

// --- the ending panel -------------------------------------------------------------------

void GameEndUIController::Start() {
    // The panel starts hidden whatever state the scene was saved in; the GameEnding operation
    // brings it up.
    ControlActive(false);
}

void GameEndUIController::ControlActive(bool isActive) {
    SetActive(gameEndPanel, isActive);
}

void GameEnd::PlaySoundPlayerLaugh() {
    PlaySFX(SFX::PlayerLaugh);
}

void GameEnd::PlayGameEnd() {
    // Nothing sets started_ back, so a repeated animation event cannot run a second scream, fade
    // and scene load on this component.
    if (started_) return;
    started_ = true;
    StartSequence(GameEndCor());
}

engine::Sequence GameEnd::GameEndCor() {
    PlaySFX(SFX::ChildScream);
    co_await engine::WaitSeconds{3.0f};
    FadeToBlack(2.0f);
    // This wait equals the fade length passed above, so the title loads once the screen is fully
    // black, 5 s after the scream. Change both numbers together. Without a fade image the wait
    // still runs.
    co_await engine::WaitSeconds{2.0f};
    // The shared flags are reset ahead of the load, so the title and any game begun from it do not
    // meet the props' state from the finished game.
    EventPropFlags::ResetForNewGame();
    gameObject().world().scenes().LoadScene(SceneNames::Title);
}

// The strings are the names by which scene data reaches the fields and operations. Renaming a
// member is harmless while its string stays; changing the string breaks the binding.
DH_REGISTER_COMPONENT(Object_LastEndingShow, Object) {
    using T = Object_LastEndingShow;
    t.Field<&T::lightObj>("lightObj");
    t.Field<&T::dadDeadBody>("dadDeadBody");
    t.Field<&T::dadGhost>("dadGhost");
    t.Field<&T::momDeadBody>("momDeadBody");
    t.Field<&T::momGhost>("momGhost");
    t.Field<&T::babyDeadBody>("babyDeadBody");
    t.Field<&T::babyGhost>("babyGhost");
    t.Field<&T::grandmotherDeadBody>("grandmotherDeadBody");
    t.Field<&T::grandmotherGhost>("grandmotherGhost");
    t.Field<&T::grandfatherDeadBody>("grandfatherDeadBody");
    t.Field<&T::grandfatherGhost>("grandfatherGhost");
    t.Op<&T::ShowDisappearGhost>("ShowDisappearGhost");
}
DH_REGISTER_COMPONENT(Object_GameEnding, Object) {
    t.Field<&Object_GameEnding::childTrans>("childTrans");
    t.Op<&Object_GameEnding::GameEnding>("GameEnding");
}
// This type does not override Awake, so the base's Awake does the registering; the parent is named
// here to match.
DH_REGISTER_COMPONENT(GameEndUIController, Singletone<GameEndUIController>) {
    t.Field<&GameEndUIController::gameEndPanel>("gameEndPanel");
    t.Op<&GameEndUIController::ControlActive>("ControlActive");
    t.Op<&GameEndUIController::GameEnding>("GameEnding");
}
DH_REGISTER_COMPONENT(GameEnd, engine::Component) {
    t.Op<&GameEnd::PlaySoundPlayerLaugh>("PlaySoundPlayerLaugh");
    t.Op<&GameEnd::PlayGameEnd>("PlayGameEnd");
}

}  // namespace duskhouse
