/*
 * Drives the settings popup: each control passes its value to the manager or setting that owns it,
 * and the marks and labels are then drawn from the owner's state. Opening refreshes every control
 * through SyncControls, so changes made elsewhere show up the next time. The popup replaces the
 * base open and close with a plain fade of its canvas group, on unscaled time because the game may
 * be paused. Most actions check that their manager exists, since the popup also works in scenes
 * without a player or a music box.
 */
#include "ui/PopUp_Setting.h"

#include "audio/SoundManager.h"
#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/UITweens.h"
#include "player/Player.h"
#include "services/IapManager.h"
#include "ui/CaptionPanel.h"
#include "ui/DesktopSettings.h"
#include "ui/LocalizationManager.h"
#include "world/MusicBoxSound.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {
constexpr float kFade = 0.3f;

// A missing key counts as full volume. NaN is tested first because std::clamp would return it
// unchanged; other values are limited, so 1.7 becomes 1 and -0.2 becomes 0.
float StoredVolume(const char* key) {
    float v = engine::GetSettings().GetFloat(key, 1.0f);
    return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

// Stands in for PopUp::Awake and doesn't call it, so both events must be connected here again.
// Panel scale and backdrop are left alone, as this popup only fades.
void PopUp_Setting::Awake() {
    onOpenEvent.AddListener([this] { OpenPopUp({}); });
    onCloseEvent.AddListener([this] { ClosePopUp(); });
    if (auto* group = popUpCanvas.Get()) group->alpha = 0;
}

void PopUp_Setting::OpenPopUp(const std::any&) {
    // Lets ClosePopUp work again; it stays locked after each close until the next opening.
    isClicked = false;
    shown_ = true;
    gameObject().SetActive(true);
    RefreshPause();
    if (auto* group = popUpCanvas.Get()) {
        // Stops a closing fade still under way, whose completion would deactivate the popup just
        // reopened.
        engine::Tweens().Kill(group);
        engine::DOFade(group, 1, kFade)->SetUpdate(true);
    }
    UpdateShadowSettingText();
    // Exactly one of the two layouts is shown, chosen anew at each opening.
    bool mobile = engine::Device::IsTouchFirst();
    if (auto* p = mobilePlatformPanel.Get()) p->SetActive(mobile);
    if (auto* p = pcPlatformPanel.Get()) p->SetActive(!mobile);
    SyncControls();
}

void PopUp_Setting::ClosePopUp() {
    // A second press during the 0.3 s fade is ignored, so the fade isn't restarted and the closing
    // frame isn't recorded twice.
    if (isClicked) return;
    isClicked = true;
    shown_ = false;
    RefreshPause();
    // HoldsBackKey compares this with the current frame.
    closedFrame_ = engine::Time::frameCount();
    engine::Ref<engine::GameObject> self(&gameObject());
    if (auto* group = popUpCanvas.Get()) {
        engine::Tweens().Kill(group);
        engine::DOFade(group, 0, kFade)->SetUpdate(true).OnComplete([self] {
            if (auto* o = self.Get()) o->SetActive(false);
        });
    } else {
        // With no canvas group there is no fade to wait for, so the popup hides immediately.
        gameObject().SetActive(false);
    }
}

// Fills the labels of both layouts, whichever is showing. The text is translated here and set as a
// finished string, so this must run again after a change of language as well as after a change of
// the shadow state. Without a DataManager shadows count as on.
void PopUp_Setting::UpdateShadowSettingText() {
    DataManager* data = DataManager::Instance();
    bool on = data ? data->isActiveShadow : true;
    // The label names what a press does: the state opposite to the current one.
    const std::string label = on ? Translate("꺼짐") : Translate("켜짐");
    const std::string state = on ? Translate("그림자상태켜짐") : Translate("그림자상태꺼짐");
    // The font is set along with the text so that the characters take the forms of the current
    // language.
    for (auto* ref : {&activeShadowSettingText_mobile, &activeShadowSettingText_pc})
        if (auto* t = ref->Get()) {
            t->SetText(label);
            UseLanguageFont(*t);
        }
    for (auto* ref : {&shadowStateText_mobile, &shadowStateText_pc})
        if (auto* t = ref->Get()) {
            t->SetText(state);
            UseLanguageFont(*t);
        }
}

void PopUp_Setting::ClickShadowSetting() {
    DataManager* data = DataManager::Instance();
    if (!data) {
        engine::Log::Warning("PopUp_Setting: no DataManager; the shadow switch does nothing");
        return;
    }
    bool value = !data->isActiveShadow;
    // The new value is stored before the event goes out, so a listener that reads DataManager
    // already finds it. The labels come last because they read it too.
    data->SetIsActiveShadow(value);
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::ON_OFF_SHADOW, this, value);
    UpdateShadowSettingText();
}

// Shows the loading popup, asks for the restore, and replaces the loading popup with a notice once
// an answer arrives. Without a purchase manager the same ending runs directly, so the loading
// popup doesn't stay up.
void PopUp_Setting::ClickRestore() {
    PopUpController* popups = PopUpController::Instance();
    if (popups) popups->OpenPopUp("Loading");
    // The same notice whether the restore found something or not; restored products
    // arrive through the purchase manager's own events.
    auto finished = [self = engine::Ref<PopUp_Setting>(this)] {
        auto* popup = self.Get();
        if (!popup) return;
        popup->StartSequence([]() -> engine::Sequence {
            // Keeps the loading popup up for at least one second even when the answer is
            // immediate. Real seconds are needed because scaled time stands still while the game
            // is paused.
            co_await engine::WaitRealSeconds{1.0f};
            // The controller is looked up again after the wait, as the one found at the click may
            // be gone by then.
            if (auto* p = PopUpController::Instance()) {
                p->ClosePopUp("Loading");
                p->OpenPopUp("SimpleNotice", std::any(Translate("구매복원완료팝업")));
            }
        }());
    };
    if (auto* iap = IapManager::Instance())
        iap->Restore(finished, finished);
    else
        finished();
}

void PopUp_Setting::ClickMusicboxOnOff(bool isOn) {
    if (MusicBoxSound* box = MusicBoxSound::Instance())
        box->ControlOnOffSound(isOn);
    else
        engine::Log::Info(std::string("PopUp_Setting: no music box in this scene to switch ") +
                          (isOn ? "on" : "off"));
    // The marks are read back from the music box instead of being set from isOn, so without a box
    // neither lights up.
    MarkMusicBox();
}

void PopUp_Setting::MarkMusicBox() {
    // Without a music box in the scene neither state is true: no mark.
    MusicBoxSound* box = MusicBoxSound::Instance();
    // The two flags aren't simple opposites: a box that is on gives true and false, one that is
    // off gives false and true, and no box gives false twice.
    const bool on = box && box->IsSoundOn(), off = box && !box->IsSoundOn();
    for (auto& m : musicBoxOnMarks)
        if (auto* g = m.Get()) g->color.a = on ? 1.0f : 0.0f;
    for (auto& m : musicBoxOffMarks)
        if (auto* g = m.Get()) g->color.a = off ? 1.0f : 0.0f;
}

// The number is cast to the enum without a range check, so callers must pass a valid
// FlashLightType value.
void PopUp_Setting::SetFlash(int type) {
    if (Player* p = Player::Instance())
        p->ControlFlashLight(static_cast<Player::FlashLightType>(type), 0.0f);
    else
        engine::Log::Info("PopUp_Setting: no player for the flashlight strength");
    MarkFlash();
}

void PopUp_Setting::MarkFlash() {
    // Without a child (the title) no level is current: no mark.
    using Level = Player::FlashLightType;
    const Player* p = Player::Instance();
    // OffFade belongs to none of the four groups below, so it serves as the value for no mark at
    // all.
    const Level level = p ? p->CurrentFlashLight() : Level::OffFade;
    auto mark = [](std::vector<engine::Ref<engine::Graphic>>& marks, bool on) {
        for (auto& m : marks)
            if (auto* g = m.Get()) g->color.a = on ? 1.0f : 0.0f;
    };
    // Both blinking levels share one mark, although ClickFlashBlink itself sets WeakBlink.
    mark(flashBlinkMarks, level == Level::WeakBlink || level == Level::MiddleBlink);
    mark(flashWeakMarks, level == Level::Weak);
    mark(flashMiddleMarks, level == Level::Middle);
    mark(flashStrongMarks, level == Level::Strong);
}
void PopUp_Setting::ClickFlashStrong() {
    SetFlash(static_cast<int>(Player::FlashLightType::Strong));
}
void PopUp_Setting::ClickFlashMiddle() {
    SetFlash(static_cast<int>(Player::FlashLightType::Middle));
}
void PopUp_Setting::ClickFlashWeak() {
    SetFlash(static_cast<int>(Player::FlashLightType::Weak));
}
void PopUp_Setting::ClickFlashBlink() {
    SetFlash(static_cast<int>(Player::FlashLightType::WeakBlink));
}

// --- desktop additions ---------------------------------------------------------------

void PopUp_Setting::SyncControls() {
    if (auto* s = musicSlider.Get()) s->value = StoredVolume(SettingsKeys::volumeBGM);
    if (auto* s = effectsSlider.Get()) s->value = StoredVolume(SettingsKeys::volumeSFX);
    if (auto* s = brightnessSlider.Get()) s->value = DesktopChoices::Brightness();
    // Setting the toggles without notification keeps this refresh from calling SetFullscreen and
    // SetCaptions as if the player had pressed them.
    if (auto* t = fullscreenToggle.Get()) t->SetIsOnWithoutNotify(DesktopChoices::Fullscreen());
    if (auto* t = captionsToggle.Get()) t->SetIsOnWithoutNotify(CaptionPanel::CaptionsOn());
    MarkLanguage();
    MarkMusicBox();
    MarkFlash();
}

void PopUp_Setting::MarkLanguage() {
    auto* loc = LocalizationManager::Instance();
    // -1 matches no index, so every mark is cleared when there is no manager. Otherwise mark i
    // stands for the language whose enum value is i, and the list in the scene must follow that
    // order.
    int current = loc ? static_cast<int>(loc->language) : -1;
    for (size_t i = 0; i < languageMarks.size(); ++i)
        if (auto* g = languageMarks[i].Get()) g->color.a = static_cast<int>(i) == current ? 1.0f : 0.0f;
}

// Without a sound manager the volume is stored directly, limited to 0 to 1, under the same key
// that StoredVolume reads, so the slider shows it again at the next opening. SetEffectsVolume
// works the same way.
void PopUp_Setting::SetMusicVolume(float volume) {
    if (auto* sm = SoundManager::Instance())
        sm->ChangeBGMVolume(volume);
    else
        engine::GetSettings().SetFloat(SettingsKeys::volumeBGM, std::clamp(volume, 0.0f, 1.0f));
}
void PopUp_Setting::SetEffectsVolume(float volume) {
    if (auto* sm = SoundManager::Instance())
        sm->ChangeSFXVolume(volume);
    else
        engine::GetSettings().SetFloat(SettingsKeys::volumeSFX, std::clamp(volume, 0.0f, 1.0f));
}
void PopUp_Setting::ChooseLanguage(int language) {
    // The language must change first, because the shadow labels are translated and the mark is
    // chosen from the manager's current language.
    if (auto* loc = LocalizationManager::Instance()) loc->ApplyLanguage(static_cast<LanguageType>(language));
    UpdateShadowSettingText();
    MarkLanguage();
}
void PopUp_Setting::SetFullscreen(bool fullscreen) {
    DesktopChoices::SetFullscreen(fullscreen);
}
void PopUp_Setting::SetBrightness(float value) {
    DesktopChoices::SetBrightness(value);
}
void PopUp_Setting::SetCaptions(bool on) {
    CaptionPanel::SetCaptionsOn(on);
}

// True while the popup is showing and for the rest of the frame in which it closed, so that one
// key press can't close it and also act on something else. Closed in frame 500, it still answers
// true in frame 500 and false from 501 on, although the fade is still running. Mobile devices get
// false throughout.
bool PopUp_Setting::HoldsBackKey() const {
    if (engine::Device::IsMobile()) return false;
    bool showing = gameObject().activeInHierarchy() && !isClicked;
    // A closedFrame_ of 0 means not closed yet, which keeps frame 0 from matching by accident.
    return showing || (closedFrame_ != 0 && closedFrame_ == engine::Time::frameCount());
}

// Scene data refers to these fields and operations by the quoted names, so a renamed member should
// keep its string.
DH_REGISTER_COMPONENT(PopUp_Setting, PopUp) {
    t.Field<&PopUp_Setting::mobilePlatformPanel>("mobilePlatformPanel");
    t.Field<&PopUp_Setting::pcPlatformPanel>("pcPlatformPanel");
    t.Field<&PopUp_Setting::activeShadowSettingText_mobile>("activeShadowSettingText_mobile");
    t.Field<&PopUp_Setting::activeShadowSettingText_pc>("activeShadowSettingText_pc");
    t.Field<&PopUp_Setting::shadowStateText_mobile>("shadowStateText_mobile");
    t.Field<&PopUp_Setting::shadowStateText_pc>("shadowStateText_pc");
    t.Field<&PopUp_Setting::musicBoxOnMarks>("musicBoxOnMarks");
    t.Field<&PopUp_Setting::musicBoxOffMarks>("musicBoxOffMarks");
    t.Field<&PopUp_Setting::flashBlinkMarks>("flashBlinkMarks");
    t.Field<&PopUp_Setting::flashWeakMarks>("flashWeakMarks");
    t.Field<&PopUp_Setting::flashMiddleMarks>("flashMiddleMarks");
    t.Field<&PopUp_Setting::flashStrongMarks>("flashStrongMarks");
    t.Field<&PopUp_Setting::musicSlider>("musicSlider");
    t.Field<&PopUp_Setting::effectsSlider>("effectsSlider");
    t.Field<&PopUp_Setting::brightnessSlider>("brightnessSlider");
    t.Field<&PopUp_Setting::fullscreenToggle>("fullscreenToggle");
    t.Field<&PopUp_Setting::captionsToggle>("captionsToggle");
    t.Field<&PopUp_Setting::languageMarks>("languageMarks");
    t.Op<&PopUp_Setting::ClickShadowSetting>("ClickShadowSetting");
    t.Op<&PopUp_Setting::ClickRestore>("ClickRestore");
    t.Op<&PopUp_Setting::ClickMusicboxOnOff>("ClickMusicboxOnOff");
    t.Op<&PopUp_Setting::ClickFlashStrong>("ClickFlashStrong");
    t.Op<&PopUp_Setting::ClickFlashMiddle>("ClickFlashMiddle");
    t.Op<&PopUp_Setting::ClickFlashWeak>("ClickFlashWeak");
    t.Op<&PopUp_Setting::ClickFlashBlink>("ClickFlashBlink");
    t.Op<&PopUp_Setting::SetMusicVolume>("SetMusicVolume");
    t.Op<&PopUp_Setting::SetEffectsVolume>("SetEffectsVolume");
    t.Op<&PopUp_Setting::ChooseLanguage>("ChooseLanguage");
    t.Op<&PopUp_Setting::SetFullscreen>("SetFullscreen");
    t.Op<&PopUp_Setting::SetBrightness>("SetBrightness");
    t.Op<&PopUp_Setting::SetCaptions>("SetCaptions");
}

}  // namespace duskhouse
