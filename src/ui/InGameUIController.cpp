/*
 * Runs the opening of the play scene as one timed sequence and forwards interface calls to the
 * services and panels that carry them out. The guide panel methods pass straight to the referenced
 * GuidePanel and do nothing when there is none. The back key is handled through Screens on each
 * update.
 */
#include "ui/InGameUIController.h"

#include "core/DataManager.h"
#include "core/SceneNames.h"
#include "core/VarList.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Sequence.h"
#include "platform/core/World.h"
#include "platform/ui/UITweens.h"
#include "services/AdsManager.h"
#include "services/IapManager.h"
#include "ui/GuidePanel.h"
#include "ui/PopUp.h"

namespace duskhouse {

using engine::Sequence;
using engine::WaitSeconds;

void InGameUIController::Start() {
    // The controller is passed as a parameter, not captured, because the parameter lives in the
    // coroutine's frame across the wait while the lambda itself is a temporary.
    StartSequence([](InGameUIController* self) -> Sequence {
        Screens::SubscribeLoadingCover<InGameUIController>(self->loadingCover_);
        if (auto* ads = AdsManager::Instance()) ads->RequestBannerAd();
        engine::DOFade(self->fadeImage.Get(), 0, 1.0f);
        co_await WaitSeconds{1.0f};
        // The wait equals the fade's length, so the image is switched off once it is transparent.
        // It is looked up again because it may have gone during the wait.
        if (auto* f = self->fadeImage.Get()) f->gameObject().SetActive(false);
        // The test is "at least", so it holds for later game counts too, not just the one that
        // reaches the limit.
        if (auto* data = DataManager::Instance(); data && data->GameCount() >= VarList::rateUsGameCount)
            if (auto* p = PopUpController::Instance()) p->OpenPopUp("RateUs");
    }(this));
}

void InGameUIController::ClickRetry() {
    // Retrying loads the play scene anew, so this controller's opening sequence runs again with
    // it.
    engine::World::Current().scenes().LoadScene(SceneNames::InGame);
}
void InGameUIController::ClickPurchaseNoAds() {
    if (auto* iap = IapManager::Instance()) iap->BuyProduct(IAPProductType::NoAds);
}
void InGameUIController::Update() {
    Screens::HandleBackKey();
}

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
    // Sets the flag alone; the panel's Update picks it up and starts or stops moving the text
    // alpha.
    if (auto* g = guidePanel.Get()) g->isFadeDir = isActive;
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

}  // namespace duskhouse
