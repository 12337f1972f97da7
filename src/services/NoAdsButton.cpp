/*
 * Shows the no-ads button while the product is not owned, and takes it away once it is bought.
 * Start settles the visibility and starts the endless Wiggle; a click only asks IapManager to buy.
 * The result comes back over the event bus to OnEvent, which hides the button and removes the
 * banner.
 */
#include "services/NoAdsButton.h"

#include "audio/SoundManager.h"
#include "core/DataManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/Tween.h"
#include "platform/device/Device.h"
#include "services/AdsManager.h"
#include "services/IapManager.h"
#include "services/ServiceNotices.h"
#include "ui/LocalizationManager.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void NoAdsButton::Start() {
    if (auto* bus = EventLibrary::Instance()) {
        // Listens before ownership is checked; listening_ records it so that OnDestroy removes
        // only what was added.
        bus->AddListener(EVENT_TYPE::GAIN_IAP_PRODUCT, EventLibrary::OnEvent(this, &NoAdsButton::OnEvent));
        listening_ = true;
    }
    auto* data = DataManager::Instance();
    // Off phones the product is always owned, whether or not the store has started yet.
    const bool owned = !engine::Device::IsMobile() || (data && data->isPurchasNoAds);
    gameObject().SetActive(!owned);
    if (!owned) StartSequence(Wiggle());
}

void NoAdsButton::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    if (auto* bus = EventLibrary::Instance())
        bus->RemoveListener(EVENT_TYPE::GAIN_IAP_PRODUCT, EventLibrary::OnEvent(this, &NoAdsButton::OnEvent));
}

engine::Sequence NoAdsButton::Wiggle() {
    for (;;) {
        // The wait comes first, so the first wiggle starts after 2 s. The layers are then punched
        // by 20 and -20, in opposite directions; both are looked up anew each round because they
        // may be gone.
        co_await engine::WaitSeconds{kWigglePeriodSeconds};
        if (auto* back = backImage.Get())
            engine::Tweens().PunchRotation(back->transform(), 20.0f, 0.3f, 1, 1);
        if (auto* front = frontImage.Get())
            engine::Tweens().PunchRotation(front->transform(), -20.0f, 0.3f, 1, 1);
    }
}

void NoAdsButton::ClickPurchaseNoAds() {
    // Offline, the notice replaces both the click sound and the purchase.
    if (!engine::Device::IsInternetReachable()) {
        ServiceNotices::OpenSimpleNotice(Translate("네트워크확인문구"));
        return;
    }
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(SFX::ClickButton, 1.0f, 1.0f, false);
    if (auto* iap = IapManager::Instance()) iap->BuyProduct(IAPProductType::NoAds);
}

void NoAdsButton::OnEvent(EVENT_TYPE eventType, engine::Component*, const EventParam& param) {
    // The type is tested first, so the parameter is read as a product only for GAIN_IAP_PRODUCT.
    if (eventType != EVENT_TYPE::GAIN_IAP_PRODUCT || param.AsIAPProductType() != IAPProductType::NoAds)
        return;
    gameObject().SetActive(false);
    if (auto* ads = AdsManager::Instance()) ads->DestroyBanner();
}

DH_REGISTER_COMPONENT(NoAdsButton, engine::Component) {
    t.Field<&NoAdsButton::backImage>("backImage");
    t.Field<&NoAdsButton::frontImage>("frontImage");
    t.Op<&NoAdsButton::ClickPurchaseNoAds>("ClickPurchaseNoAds");
}

}  // namespace duskhouse
