#pragma once
// The one purchase, NoAds: connects to the store on phones, starts a purchase,
// checks the receipt's signature and announces the product on the bus
// (GAIN_IAP_PRODUCT, or CANCEL_IAP_PRODUCT when it fails). A watchdog ends a
// purchase that runs longer than 15 s of game time. While a purchase runs the
// screens show the loading cover (loadingCoverOn / loadingCoverOff).
//
//   IapManager::Instance()->BuyProduct(IAPProductType::NoAds);
//   IapManager::Instance()->loadingCoverOn.AddListener([] { ...open "Loading"... });

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Callback.h"
#include "platform/services/Purchases.h"
#include "services/ServiceTypes.h"

namespace duskhouse {

// One product on sale (listed in scene data).
struct IAPProductData {
    IAPProductType productType = IAPProductType::NoAds;
    std::string productId;  // the same on both stores
};

struct IAPProductTypeComparer {
    bool operator()(IAPProductType a, IAPProductType b) const { return a == b; }
    size_t operator()(IAPProductType t) const { return static_cast<size_t>(static_cast<int32_t>(t)); }
};

class IapManager : public Singletone<IapManager>, public engine::services::IStoreListener {
public:
    static constexpr float kPurchaseTimeoutSeconds = 15.0f;

    IapManager();

    // The products on sale: NoAds under the configured store id.
    std::vector<IAPProductData> productList;
    std::unordered_map<IAPProductType, IAPProductData, IAPProductTypeComparer, IAPProductTypeComparer>
        productDic;
    bool m_PurchaseInProgress = false;
    std::string productIdInProcessing;
    engine::CallbackList<> onFailIapPay;
    engine::CallbackList<> loadingCoverOn;
    engine::CallbackList<> loadingCoverOff;
    float _activeCoverTimer = 0;

    // Starts buying a product by type (the purchase buttons, with NoAds).
    void BuyProduct(IAPProductType productType);
    void BuyProductID(const std::string& productID);
    // Calls successCallback at once; the store is not contacted.
    void Restore(const std::function<void()>& successCallback, const std::function<void()>& failCallback);
    bool IsInitialized() const;
    void InitializePurchasing();
    // Announces a gained product by store id.
    void PurchaseResult(const std::string& productId);
    // Reports the revenue of a purchase to the attribution service.
    void SendAttributionEvent(const engine::services::Product& product);

    // Store listener (main thread).
    void OnInitialized(engine::services::IStoreController* controller,
                       engine::services::IExtensionProvider* extensions) override;
    void OnInitializeFailed(engine::services::InitializationFailureReason reason) override;
    engine::services::PurchaseProcessingResult ProcessPurchase(
        const engine::services::Product& product) override;
    void OnPurchaseFailed(const engine::services::Product* product,
                          engine::services::PurchaseFailureReason reason) override;

    // The store controller is kept for the whole run, shared by every later scene.
    static engine::services::IStoreController* m_StoreController;
    static engine::services::IExtensionProvider* m_StoreExtensionProvider;
    // Which services the controller came from (a new World brings new ones).
    static uint64_t storeGeneration;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool ReceiptIsValid(const engine::services::Product& product);

    engine::services::ITransactionHistoryExtensions* m_TransactionHistoryExtensions = nullptr;
    bool initializing_ = false;
};

}  // namespace duskhouse
