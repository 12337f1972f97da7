#pragma once
// The game's data store: the values that outlive a run (games started, revives used,
// the no-ads product, the shadow setting) and the progress values of the current
// game that analytics reports. Lives on the object that survives scene loads.

#include <string>

#include "core/EventLibrary.h"
#include "core/Singletone.h"
#include "services/ServiceTypes.h"

namespace duskhouse {

class DataManager : public Singletone<DataManager> {
public:
    // Phones below this much memory start with shadows off on their first run.
    static constexpr int kLowMemoryShadowLimitMB = 4000;

    // While true no ghost can end the game (a test switch set in scene data).
    bool isInvincivility = false;
    // Whether lights cast shadows; settled on the first frame.
    bool isActiveShadow = true;
    // The no-ads product is owned; always true off phones.
    bool isPurchasNoAds = false;
    // Revives used in the current game (not stored).
    int retryCount = 0;
    // The last map piece created (not stored).
    std::string currentCreatedMapName = "not_start";

    // Games started, stored under "gameCount"; every write is stored at once.
    int GameCount() const;
    void SetGameCount(int value);
    // Revives used over all games, stored under "allRetryCount".
    int AllRetryCount() const;
    void SetAllRetryCount(int value);

    // Marks the no-ads product owned and stores it.
    void PurchaseNoAds();
    // Bus listener for GAIN_IAP_PRODUCT.
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);
    // NoAds marks the product owned; other products do nothing.
    void OnIAP(IAPProductType product);
    // Sets and stores the shadow setting (the settings popup posts ON_OFF_SHADOW itself).
    void SetIsActiveShadow(bool value);
    // Deletes every stored value the game keeps.
    void DeleteAllSavedData();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool listening_ = false;
};

}  // namespace duskhouse
