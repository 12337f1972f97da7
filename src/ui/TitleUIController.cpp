/*
 * Runs the title as two timed sequences. Start waits for its two checks, then sends the analytics
 * event, sets up the picture and the loading cover, and fades the screen in. ClickStartGame
 * cancels whatever is still running and fades out into the next scene. Both sequences drive the
 * same fadeImage, so they must not overlap.
 */
#include "ui/TitleUIController.h"

#include <string>

#include "core/SceneNames.h"
#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"
#include "platform/device/Device.h"
#include "platform/services/Services.h"
#include "platform/ui/UITweens.h"
#include "services/EventLogManager.h"
#include "services/IapManager.h"
#include "services/PermissionManager.h"

namespace duskhouse {

using engine::Sequence;
using engine::WaitSeconds;

void TitleUIController::Start() {
    // The lambda captures nothing and takes the controller as a parameter: a coroutine copies its
    // parameters into its own frame, while captures would die with the temporary lambda before the
    // sequence finishes.
    StartSequence([](TitleUIController* self) -> Sequence {
        // No tracking prompt from the title: the step passes at the next check.
        self->idfaCheck = true;
        while (!self->idfaCheck) co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        self->gdprCheck = false;
        // The permission notice is a phone matter; the desktop build skips it.
        if (!engine::Device::IsMobile()) self->gdprCheck = true;
        if (!self->gdprCheck) {
            auto* notice = Orbis::Content::PermissionManager::Instance();
            // The answer may come after the title has gone, so the callback keeps a handle and
            // tests it. Any answer lets the title go on; the state is only logged.
            notice->OnPermission(
                [self = engine::Ref<TitleUIController>(self)](Orbis::Content::PermissionState s) {
                    engine::Log::Info("state: " + std::string(Orbis::Content::ToString(s)));
                    if (auto* title = self.Get()) title->gdprCheck = true;
                });
        }
        while (!self->gdprCheck) co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        if (auto* log = EventLogManager::Instance()) log->SendAnalyticsEvent(AnalyticsEventType::enter_title);
        // Once isClear is stored as true the picture is nearly transparent at 0.1; with nothing
        // stored it stays at 1.
        if (auto* girl = self->girlSprite.Get())
            girl->color.a = GetStoredBool(SettingsKeys::isClear, false) ? 0.1f : 1.0f;
        Screens::SubscribeLoadingCover<TitleUIController>(self->loadingCover_);
        engine::services::Attribution().StartTracking(engine::Device::DeviceUniqueIdentifier());
        engine::DOFade(self->fadeImage.Get(), 0, 1.0f);
        co_await WaitSeconds{1.0f};
        if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(false);
    }(this));
}

void TitleUIController::ClickStartGame() {
    // Without this, a click during the opening fade would let the first sequence switch fadeImage
    // off in the middle of the fade to the next scene.
    StopAllSequences();
    StartSequence([](TitleUIController* self) -> Sequence {
        if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(true);
        if (auto* a = self->titleAnim.Get()) a->SetTrigger("StartTrigger");
        co_await WaitSeconds{0.8f};
        engine::DOFade(self->fadeImage.Get(), 1, 1.0f);
        co_await WaitSeconds{1.0f};
        // Reached 1.8 seconds after the click: 0.8 for the animation's head start, then 1.0 for
        // the full fade.
        if (!Screens::LoadFirstExisting({SceneNames::StartShow, SceneNames::InGame}, "Title")) {
            // Nothing to start yet: give the title back.
            engine::DOFade(self->fadeImage.Get(), 0, 0.5f);
            co_await WaitSeconds{0.5f};
            if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(false);
        }
    }(this));
}

void TitleUIController::ClickPurchaseNoAds() {
    if (auto* iap = IapManager::Instance()) iap->BuyProduct(IAPProductType::NoAds);
}
void TitleUIController::Update() {
    Screens::HandleBackKey();
}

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

}  // namespace duskhouse
