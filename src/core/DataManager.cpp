/*
 * Holds the no-ads ownership and the shadow option as fields backed by the world's settings store,
 * and passes the game and retry counters straight through to that store. Awake gives the fields a
 * usable early value, then Start subscribes to purchase events and loads what was stored. A
 * purchase event travels from OnEvent through OnIAP to PurchaseNoAds, which updates field and
 * store together. OnDestroy ends the subscription.
 */
#include "core/DataManager.h"

#include <string>

#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

namespace {
engine::Settings& Store(const engine::Component& c) {
    return c.gameObject().world().settings();
}
}  // namespace

void DataManager::Awake() {
    AwakeSingletone();
    // Off phones the product is owned from the start: the first piece's analytics event is
    // sent before this store's first frame.
    if (!engine::Device::IsMobile()) isPurchasNoAds = true;
}

void DataManager::Start() {
    if (auto* bus = EventLibrary::Instance()) {
        bus->AddListener(EVENT_TYPE::GAIN_IAP_PRODUCT, EventLibrary::OnEvent(this, &DataManager::OnEvent));
        // Set only once the listener is added, so OnDestroy removes nothing when there was no bus.
        // Loading below goes on either way.
        listening_ = true;
    } else {
        engine::Log::Error("DataManager: no event bus; purchases will not be recorded");
    }

    auto& store = Store(*this);
    SettingsKeys::ReportMistypedKeys(store);
    if (engine::Device::IsMobile()) {
        // On phones ownership comes from the store, and a missing key counts as not bought.
        isPurchasNoAds = GetStoredBool(store, SettingsKeys::isPurchasNoAds, false);
    } else {
        isPurchasNoAds = true;
    }

    // A stored choice wins over the memory check, so a player's own setting survives on a
    // low-memory phone.
    if (SettingsKeys::IsStored(store, SettingsKeys::isActiveShadow)) {
        isActiveShadow = GetStoredBool(store, SettingsKeys::isActiveShadow, true);
    } else {
        const int memoryMB = engine::Device::SystemMemoryMB();
        // The comparison is strict: a phone with exactly the limit keeps shadows, and off phones
        // memory is not considered.
        if (engine::Device::IsMobile() && memoryMB < kLowMemoryShadowLimitMB) {
            // "/n" is two characters on purpose: the line is logged exactly like this.
            engine::Log::Info("System memory: " + std::to_string(memoryMB) +
                              "/nThis device is row-spec. Shadow option off.");
            isActiveShadow = false;
        } else {
            isActiveShadow = true;
        }
        // Storing the default makes later starts take the branch above, until the key is deleted.
        SetStoredBool(store, SettingsKeys::isActiveShadow, isActiveShadow);
    }
}

void DataManager::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    // The bus may already be gone at teardown, so it is looked up again rather than kept from
    // Start.
    if (auto* bus = EventLibrary::Instance())
        bus->RemoveListener(EVENT_TYPE::GAIN_IAP_PRODUCT, EventLibrary::OnEvent(this, &DataManager::OnEvent));
}

int DataManager::GameCount() const {
    return Store(*this).GetInt(SettingsKeys::gameCount, 0);
}

void DataManager::SetGameCount(int value) {
    Store(*this).SetInt(SettingsKeys::gameCount, value);
}

int DataManager::AllRetryCount() const {
    return Store(*this).GetInt(SettingsKeys::allRetryCount, 0);
}

void DataManager::SetAllRetryCount(int value) {
    Store(*this).SetInt(SettingsKeys::allRetryCount, value);
}

void DataManager::PurchaseNoAds() {
    isPurchasNoAds = true;
    SetStoredBool(Store(*this), SettingsKeys::isPurchasNoAds, true);
}

void DataManager::OnEvent(EVENT_TYPE eventType, engine::Component*, const EventParam& param) {
    if (eventType == EVENT_TYPE::GAIN_IAP_PRODUCT) OnIAP(param.AsIAPProductType());
}

void DataManager::OnIAP(IAPProductType product) {
    // Other products are ignored here.
    if (product == IAPProductType::NoAds) PurchaseNoAds();
}

void DataManager::SetIsActiveShadow(bool value) {
    isActiveShadow = value;
    SetStoredBool(Store(*this), SettingsKeys::isActiveShadow, value);
}

// Removes only the keys listed in SettingsKeys::All. The fields keep their current values until
// something sets them again, such as Start on a new instance.
void DataManager::DeleteAllSavedData() {
    auto& store = Store(*this);
    for (const char* key : SettingsKeys::All) store.DeleteKey(key);
}

DH_REGISTER_COMPONENT(DataManager, Singletone<DataManager>) {
    t.Field<&DataManager::isInvincivility>("isInvincivility");
    t.Field<&DataManager::isActiveShadow>("isActiveShadow");
    t.Field<&DataManager::isPurchasNoAds>("isPurchasNoAds");
    t.Field<&DataManager::retryCount>("retryCount");
    t.Field<&DataManager::currentCreatedMapName>("currentCreatedMapName");
    t.Op<&DataManager::PurchaseNoAds>("PurchaseNoAds");
    t.Op<&DataManager::OnIAP>("OnIAP");
    t.Op<&DataManager::SetIsActiveShadow>("SetIsActiveShadow");
    t.Op<&DataManager::DeleteAllSavedData>("DeleteAllSavedData");
}

}  // namespace duskhouse
