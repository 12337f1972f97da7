/*
 * Runs the logo, title and in-game screens as timed sequences that fade images and lead on: logo
 * to title, title to the start show or the play scene. The title and in-game screens poll the back
 * key in Update through Screens::HandleBackKey and open popups by name through PopUpController.
 * Purchase notifications reach them through LoadingCover, whose handlers find the screen by
 * Instance() and open or close the "Loading" popup. Objects in the world reach the guide panel by
 * way of Object_ControlGuidePanel and the in-game controller.
 */
#include "ui/ScreenControllers.h"

#include "audio/SoundManager.h"
#include "core/DataManager.h"
#include "core/SceneNames.h"
#include "core/SettingsKeys.h"
#include "core/VarList.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/ui/UITweens.h"
#include "services/AdsManager.h"
#include "services/EventLogManager.h"
#include "services/IapManager.h"
#include "services/PermissionManager.h"
#include "ui/GuidePanel.h"
#include "ui/PopUp.h"
#include "ui/PopUp_Setting.h"

namespace duskhouse {

using engine::Sequence;
using engine::WaitSeconds;

namespace Screens {

void HandleBackKey() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    PopUpController* popups = PopUpController::Instance();
    if (!popups) return;
    // The key press is dropped while the cover shows, so Escape can neither close the cover nor
    // bring up the quit question during a purchase.
    if (popups->IsNowOpen("Loading")) return;
    // A notice over the settings closes first; the settings themselves take Escape
    // through their close button on a desktop.
    if (popups->ClosePopUpLastLayer()) return;
    // HoldsBackKey is also true in the frame the settings closed. Without this test the same
    // Escape press would close them and then open the quit popup. A missing popup or one of
    // another type gives null and falls through.
    if (auto* setting = dynamic_cast<PopUp_Setting*>(popups->Find("Setting"));
        setting && setting->HoldsBackKey())
        return;
    popups->OnOffPopUp("QuitGame");
}

void PlayClickSound() {
    if (auto* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ClickButton, 1, 1, false);
}

void OpenSetting() {
    if (auto* popups = PopUpController::Instance()) popups->OpenPopUp("Setting");
}

// Tries the names in the order given and stops at the first whose path resolves. With {StartShow,
// InGame}, InGame is looked at only if StartShow has no path. On false nothing was loaded, so the
// caller must bring its own screen back.
bool LoadFirstExisting(std::initializer_list<const char*> scenes, const char* who) {
    auto& sm = engine::World::Current().scenes();
    for (const char* s : scenes)
        if (!sm.ResolvePath(s).empty()) {
            sm.LoadScene(s);
            return true;
        }
    std::string names;
    for (const char* s : scenes) names += std::string(names.empty() ? "" : ", ") + s;
    engine::Log::Warning(std::string(who) + ": no scene to go on to (" + names + "); staying");
    return false;
}

}  // namespace Screens

// --- logo --------------------------------------------------------------------------

void LogoUIController::Start() {
    // The lambda captures nothing and takes the controller as a parameter. A coroutine keeps its
    // parameters in its own frame, while captures would die with the temporary lambda and dangle
    // after the first co_await.
    StartSequence([](LogoUIController* self) -> Sequence {
        if (auto* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ShowFrameEye, 1, 1, false);
        engine::DOFade(self->logoImage.Get(), 1, 0.5f);
        co_await WaitSeconds{0.5f};
        engine::DOFade(self->warningText.Get(), 1, 0.5f);
        // Counts from the start of the warning's fade: 0.5 s fading in, then 2 s with logo and
        // warning both fully shown.
        co_await WaitSeconds{2.5f};
        engine::DOFade(self->logoImage.Get(), 0, 0.5f);
        engine::DOFade(self->warningText.Get(), 0, 0.5f);
        // The two fade-outs take the first 0.5 s; the remaining 1.5 s stay empty before the ready
        // panel appears.
        co_await WaitSeconds{2.0f};
        engine::DOFade(self->readyPanel.Get(), 1, 0.5f);
        co_await WaitSeconds{1.7f};
        // Round the corners the way the sound will: right top, right bottom, left bottom, left top.
        engine::Ref<engine::GameObject>* order[8] = {
            &self->sound_RightTop_Big,      &self->sound_RightTop_Small, &self->sound_RightBottom_Big,
            &self->sound_RightBottom_Small, &self->sound_LeftBottom_Big, &self->sound_LeftBottom_Small,
            &self->sound_LeftTop_Big,       &self->sound_LeftTop_Small};
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < 8; ++i) {
                // Even places in the order are the big marks, odd ones the small. A big mark at
                // scale 1 is punched by 0.4 for 1 s, a small one by 0.2 for 0.5 s. The same mark
                // comes round again after 8 x 0.2 = 1.6 s, when its punch is over, so localScale
                // is read at rest.
                bool big = i % 2 == 0;
                if (auto* m = order[i]->Get()) {
                    engine::Vector3 s = m->transform().localScale();
                    float k = big ? 0.4f : 0.2f;
                    engine::Tweens().PunchScale(m->transform(), {s.x * k, s.y * k, s.z * k},
                                                big ? 1.0f : 0.5f, 1, 1);
                }
                // Waits even if a mark is missing, which keeps the rhythm. The three passes take
                // 23 x 0.2 + 0.7 = 5.3 s; with 6.7 s before them and the last 0.5 s that makes the
                // 12.5 s of kShowSeconds, which has to follow a change to any of these waits.
                co_await WaitSeconds{pass == 2 && i == 7 ? 0.7f : 0.2f};
            }
        engine::DOFade(self->readyPanel.Get(), 0, 0.5f);
        co_await WaitSeconds{0.5f};
        engine::World::Current().scenes().LoadScene(SceneNames::Title);
    }(this));
}

// --- the loading cover of a purchase -------------------------------------------------

void Screens::LoadingCover::Subscribe(std::function<void()> on, std::function<void()> off) {
    auto* iap = IapManager::Instance();
    // A second call is ignored while the first manager lives, so the handlers are not added twice.
    // With no manager nothing is kept, and a later call can still subscribe.
    if (!iap || iap_.Get()) return;
    iap_.Reset(iap);
    onId_ = iap->loadingCoverOn.AddListener(std::move(on));
    offId_ = iap->loadingCoverOff.AddListener(std::move(off));
}

// The Ref tells whether the manager still exists; if it went first, or Subscribe never took hold,
// there is nothing to remove. The ids mean something only to the manager that handed them out.
Screens::LoadingCover::~LoadingCover() {
    if (auto* iap = iap_.Get()) {
        iap->loadingCoverOn.RemoveListener(onId_);
        iap->loadingCoverOff.RemoveListener(offId_);
    }
}

// The handlers capture no pointer but ask for Instance() when they run, so a notification that
// finds no title screen does nothing.
void TitleUIController::SubscribeLoadingCover() {
    loadingCover_.Subscribe(
        [] {
            if (auto* t = Instance()) t->ActiveLoadingPanel();
        },
        [] {
            if (auto* t = Instance()) t->InactiveLoadingPanel();
        });
}

void InGameUIController::SubscribeLoadingCover() {
    loadingCover_.Subscribe(
        [] {
            if (auto* t = Instance()) t->ActiveLoadingPanel();
        },
        [] {
            if (auto* t = Instance()) t->InactiveLoadingPanel();
        });
}

// --- title -------------------------------------------------------------------------

void TitleUIController::Start() {
    StartSequence([](TitleUIController* self) -> Sequence {
        // No tracking prompt from the title: the step passes at the next check.
        self->idfaCheck = true;
        while (!self->idfaCheck) co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        // From here the sequence waits for gdprCheck: a desktop sets it at once, a phone only when
        // the permission notice calls back.
        self->gdprCheck = false;
        // The permission notice is a phone matter; the desktop build skips it.
        if (!engine::Device::IsMobile()) self->gdprCheck = true;
        if (!self->gdprCheck) {
            auto* notice = Orbis::Content::PermissionManager::Instance();
            // The answer may come after the title has gone, hence the Ref. Whatever state is
            // reported lets the title go on; the state itself is only logged.
            notice->OnPermission(
                [self = engine::Ref<TitleUIController>(self)](Orbis::Content::PermissionState s) {
                    engine::Log::Info("state: " + std::string(Orbis::Content::ToString(s)));
                    if (auto* title = self.Get()) title->gdprCheck = true;
                });
        }
        while (!self->gdprCheck) co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        // This event and the attribution tracking below come after the gdprCheck loop, so on a
        // phone neither starts before the notice has called back.
        if (auto* log = EventLogManager::Instance()) log->SendAnalyticsEvent(AnalyticsEventType::enter_title);
        // The girl is drawn nearly transparent (alpha 0.1) once isClear is stored as true, and
        // fully opaque otherwise, also when nothing is stored yet.
        if (auto* girl = self->girlSprite.Get())
            girl->color.a = GetStoredBool(SettingsKeys::isClear, false) ? 0.1f : 1.0f;
        self->SubscribeLoadingCover();
        engine::services::Attribution().StartTracking(engine::Device::DeviceUniqueIdentifier());
        engine::DOFade(self->fadeImage.Get(), 0, 1.0f);
        co_await WaitSeconds{1.0f};
        // Switched off once it is clear; ClickStartGame switches it on again before it fades back
        // in.
        if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(false);
    }(this));
}

void TitleUIController::ClickStartGame() {
    // Stops the opening sequence if it is still running. Its last step would otherwise switch
    // fadeImage off in the middle of the fade below. A second press starts this sequence over from
    // the beginning.
    StopAllSequences();
    StartSequence([](TitleUIController* self) -> Sequence {
        if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(true);
        if (auto* a = self->titleAnim.Get()) a->SetTrigger("StartTrigger");
        co_await WaitSeconds{0.8f};
        engine::DOFade(self->fadeImage.Get(), 1, 1.0f);
        co_await WaitSeconds{1.0f};
        // Reached 1.8 s after the press (0.8 s for the animation, 1 s for the fade), with the
        // screen fully covered.
        if (!Screens::LoadFirstExisting({SceneNames::StartShow, SceneNames::InGame}, "Title")) {
            // Nothing to start yet: give the title back.
            engine::DOFade(self->fadeImage.Get(), 0, 0.5f);
            co_await WaitSeconds{0.5f};
            if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(false);
        }
    }(this));
}

void TitleUIController::ClickPurchaseNoAds() {
    // Only starts the purchase. The cover is not opened here but by the handlers from
    // SubscribeLoadingCover, when the purchase manager raises loadingCoverOn.
    if (auto* iap = IapManager::Instance()) iap->BuyProduct(IAPProductType::NoAds);
}
void TitleUIController::ActiveLoadingPanel() {
    if (auto* p = PopUpController::Instance()) p->OpenPopUp("Loading");
}
void TitleUIController::InactiveLoadingPanel() {
    if (auto* p = PopUpController::Instance()) p->ClosePopUp("Loading");
}
void TitleUIController::Update() {
    Screens::HandleBackKey();
}

// --- in game -----------------------------------------------------------------------

void InGameUIController::Start() {
    StartSequence([](InGameUIController* self) -> Sequence {
        // Subscribed before the first wait, so a purchase notification during the opening fade
        // already reaches the cover.
        self->SubscribeLoadingCover();
        if (auto* ads = AdsManager::Instance()) ads->RequestBannerAd();
        engine::DOFade(self->fadeImage.Get(), 0, 1.0f);
        co_await WaitSeconds{1.0f};
        if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(false);
        // Asked only after the fade, and a count equal to the limit is enough. The popup itself
        // decides whether it really shows: it refuses on a desktop and after the first time.
        if (auto* data = DataManager::Instance(); data && data->GameCount() >= VarList::rateUsGameCount)
            if (auto* p = PopUpController::Instance()) p->OpenPopUp("RateUs");
    }(this));
}

void InGameUIController::ClickRetry() {
    // Reloads the play scene at once, with no fade and no check that the scene exists, unlike the
    // title's start.
    engine::World::Current().scenes().LoadScene(SceneNames::InGame);
}
void InGameUIController::ClickPurchaseNoAds() {
    if (auto* iap = IapManager::Instance()) iap->BuyProduct(IAPProductType::NoAds);
}
void InGameUIController::ActiveLoadingPanel() {
    if (auto* p = PopUpController::Instance()) p->OpenPopUp("Loading");
}
void InGameUIController::InactiveLoadingPanel() {
    if (auto* p = PopUpController::Instance()) p->ClosePopUp("Loading");
}
void InGameUIController::Update() {
    Screens::HandleBackKey();
}

// This and the next three pass the call on to the guide panel and silently do nothing if none is
// set.
void InGameUIController::ControlActiveGuidePanel(bool isActive) {
    if (auto* g = guidePanel.Get()) g->ControlActiveGuidePanel(isActive);
}
void InGameUIController::ActiveDurationGuidePanel(const std::string& targetString) {
    if (auto* g = guidePanel.Get()) g->ActiveDuration(targetString);
}
void InGameUIController::SetTextGuidePanel(const std::string& textKey) {
    if (auto* g = guidePanel.Get()) g->SetText(textKey);
}
void InGameUIController::ControlActiveGuidePanelFadeDir(bool isActive) {
    // Only sets the flag on the panel; this call neither shows nor hides it.
    if (auto* g = guidePanel.Get()) g->isFadeDir = isActive;
}

namespace {
// Finds the in-game screen for the forwarders below, or returns null with a warning. The log key
// contains the operation, so SetText and ControlActiveGuidePanel each warn once, and a trigger
// that fires again and again does not flood the log.
InGameUIController* InGame(const char* op) {
    InGameUIController* c = InGameUIController::Instance();
    if (!c)
        engine::Log::Once(std::string("no-ingame-ui:") + op, engine::LogLevel::Warning,
                          std::string("Object_ControlGuidePanel.") + op + ": no in-game screen");
    return c;
}
}  // namespace

void Object_ControlGuidePanel::ControlActiveGuidePanel(bool isActive) {
    if (auto* c = InGame("ControlActiveGuidePanel")) c->ControlActiveGuidePanel(isActive);
}
void Object_ControlGuidePanel::ControlActiveGuidePanelFadeDir(bool isActive) {
    if (auto* c = InGame("ControlActiveGuidePanelFadeDir")) c->ControlActiveGuidePanelFadeDir(isActive);
}
void Object_ControlGuidePanel::SetText(const std::string& textKey) {
    if (auto* c = InGame("SetText")) c->SetTextGuidePanel(textKey);
}
void Object_ControlGuidePanel::ActiveDurationGuidePanel(const std::string& targetString) {
    if (auto* c = InGame("ActiveDurationGuidePanel")) c->ActiveDurationGuidePanel(targetString);
}

void Object_TestApkLoadFinalMap::TmpLoadFinalMap() {
    InGameUIController* c = InGameUIController::Instance();
    engine::Image* fade = c ? c->fadeImage.Get() : nullptr;
    // With no in-game screen or no fade image there is nothing to fade, so the map loads at once.
    if (!fade) {
        engine::World::Current().scenes().LoadScene(SceneNames::InGame_FinalMap);
        return;
    }
    // The in-game Start switches this image off after its opening fade, so it has to be active
    // again for the fade to be seen.
    fade->gameObject().SetActive(true);
    // The scene loads only when the screen is covered, after 0.2 s. The completion captures
    // nothing, so it does not depend on this component or the image.
    engine::DOFade(fade, 1, 0.2f)->OnComplete([] {
        engine::World::Current().scenes().LoadScene(SceneNames::InGame_FinalMap);
    });
}

// Members are bound under the strings given here; renaming one in C++ leaves the bound name as it
// was until the string is changed too.
DH_REGISTER_COMPONENT(LogoUIController, Singletone<LogoUIController>) {
    t.Field<&LogoUIController::logoImage>("logoImage");
    t.Field<&LogoUIController::warningText>("warningText");
    t.Field<&LogoUIController::readyPanel>("readyPanel");
    t.Field<&LogoUIController::sound_LeftTop_Big>("sound_LeftTop_Big");
    t.Field<&LogoUIController::sound_LeftTop_Small>("sound_LeftTop_Small");
    t.Field<&LogoUIController::sound_LeftBottom_Big>("sound_LeftBottom_Big");
    t.Field<&LogoUIController::sound_LeftBottom_Small>("sound_LeftBottom_Small");
    t.Field<&LogoUIController::sound_RightTop_Big>("sound_RightTop_Big");
    t.Field<&LogoUIController::sound_RightTop_Small>("sound_RightTop_Small");
    t.Field<&LogoUIController::sound_RightBottom_Big>("sound_RightBottom_Big");
    t.Field<&LogoUIController::sound_RightBottom_Small>("sound_RightBottom_Small");
}

// The check flags and loadingCover_ stay unbound: Start sets them up on each run.
DH_REGISTER_COMPONENT(TitleUIController, Singletone<TitleUIController>) {
    t.Field<&TitleUIController::girlSprite>("girlSprite");
    t.Field<&TitleUIController::fadeImage>("fadeImage");
    t.Field<&TitleUIController::titleAnim>("titleAnim");
    t.Op<&TitleUIController::ClickStartGame>("ClickStartGame");
    t.Op<&TitleUIController::ClickSetting>("ClickSetting");
    t.Op<&TitleUIController::ClickPurchaseNoAds>("ClickPurchaseNoAds");
    t.Op<&TitleUIController::PlayClickSound>("PlayClickSound");
    t.Op<&TitleUIController::ActiveLoadingPanel>("ActiveLoadingPanel");
    t.Op<&TitleUIController::InactiveLoadingPanel>("InactiveLoadingPanel");
}

DH_REGISTER_COMPONENT(InGameUIController, Singletone<InGameUIController>) {
    t.Field<&InGameUIController::guidePanel>("guidePanel");
    t.Field<&InGameUIController::fadeImage>("fadeImage");
    t.Op<&InGameUIController::ClickRetry>("ClickRetry");
    t.Op<&InGameUIController::ClickSetting>("ClickSetting");
    t.Op<&InGameUIController::ClickPurchaseNoAds>("ClickPurchaseNoAds");
    t.Op<&InGameUIController::PlayClickSound>("PlayClickSound");
    t.Op<&InGameUIController::ActiveLoadingPanel>("ActiveLoadingPanel");
    t.Op<&InGameUIController::InactiveLoadingPanel>("InactiveLoadingPanel");
    t.Op<&InGameUIController::ControlActiveGuidePanel>("ControlActiveGuidePanel");
    t.Op<&InGameUIController::ActiveDurationGuidePanel>("ActiveDurationGuidePanel");
    t.Op<&InGameUIController::SetTextGuidePanel>("SetTextGuidePanel");
    t.Op<&InGameUIController::ControlActiveGuidePanelFadeDir>("ControlActiveGuidePanelFadeDir");
}

// The operations that trigger callback lists call by name. Each goes through InGame(), so a scene
// without the in-game screen gets a warning and no effect.
DH_REGISTER_COMPONENT(Object_ControlGuidePanel, engine::Component) {
    t.Op<&Object_ControlGuidePanel::ControlActiveGuidePanel>("ControlActiveGuidePanel");
    t.Op<&Object_ControlGuidePanel::ControlActiveGuidePanelFadeDir>("ControlActiveGuidePanelFadeDir");
    t.Op<&Object_ControlGuidePanel::SetText>("SetText");
    t.Op<&Object_ControlGuidePanel::ActiveDurationGuidePanel>("ActiveDurationGuidePanel");
}
DH_REGISTER_COMPONENT(Object_TestApkLoadFinalMap, engine::Component) {
    t.Op<&Object_TestApkLoadFinalMap::TmpLoadFinalMap>("TmpLoadFinalMap");
}

}  // namespace duskhouse
