#pragma once
// The pulsing no-ads button: starts the purchase, hides itself and removes the
// banner once the product is owned.

#include "core/EventLibrary.h"
#include "core/Singletone.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace duskhouse {

class NoAdsButton : public engine::Component {
public:
    static constexpr float kWigglePeriodSeconds = 2.0f;

    // The objects of the button's two layers, wiggled against each other.
    engine::Ref<engine::GameObject> backImage;
    engine::Ref<engine::GameObject> frontImage;

    // Bound to the button: buys NoAds when online, else the network notice.
    void ClickPurchaseNoAds();
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Sequence Wiggle();
    bool listening_ = false;
};

}  // namespace duskhouse
