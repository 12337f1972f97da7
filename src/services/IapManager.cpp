/*
 * Runs a store purchase from start to end. Start connects to the store on phones, BuyProduct
 * checks that a purchase can begin, and BuyProductID hands it to the controller. The store answers
 * through ProcessPurchase or OnPurchaseFailed, and Update calls the latter itself when no answer
 * comes in time. m_PurchaseInProgress spans that wait and blocks a second BuyProduct. The
 * controller and extensions are static and outlive one manager, so they are tied to the services
 * generation they came from, and Start must compare it before they are used.
 */
#include "services/IapManager.h"

#include <cmath>
#include <cstdio>

#include "core/EventLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/services/ReceiptValidator.h"
#include "platform/services/Services.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
namespace svc = engine::services;

// Shared by successive managers and not owned here: nothing in this class frees them.
svc::IStoreController* IapManager::m_StoreController = nullptr;
svc::IExtensionProvider* IapManager::m_StoreExtensionProvider = nullptr;
uint64_t IapManager::storeGeneration = 0;

namespace {
// "F0" in en-US: the nearest whole number, no separators.
std::string WholeNumber(double value) {
    char buf[64];
    // Rounds halves away from zero first: 2.5 gives "3", where %.0f alone would print "2". A value
    // such as -0.4 becomes "-0", which the next line turns into "0".
    std::snprintf(buf, sizeof(buf), "%.0f", std::round(value));
    return std::string(buf) == "-0" ? "0" : buf;
}

std::string Decimal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%g", value);
    return buf;
}

void PostCancel(engine::Component* sender) {
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::CANCEL_IAP_PRODUCT, sender);
}
}  // namespace

IapManager::IapManager() {
    productList = {{IAPProductType::NoAds, svc::Config().noAdsProductId}};
}

void IapManager::Awake() {
    AwakeSingletone();
}

void IapManager::Start() {
    if (storeGeneration != svc::Generation()) {
        // A controller from services that no longer exist is not ours to use.
        m_StoreController = nullptr;
        m_StoreExtensionProvider = nullptr;
    }
    if (!engine::Device::IsMobile()) return;
    // Filled only on phones. try_emplace keeps the first entry if productList names a type twice.
    for (const auto& p : productList) productDic.try_emplace(p.productType, p);
    if (!m_StoreController) InitializePurchasing();
}

void IapManager::OnDestroy() {
    // The store was given this object as its listener and must not call back into a destroyed one.
    svc::Store().ForgetListener(this);
}

bool IapManager::IsInitialized() const {
    engine::Log::Info(std::string("m_StoreController ") + (m_StoreController ? "present" : "missing"));
    engine::Log::Info(std::string("m_StoreExtensionProvider ") +
                      (m_StoreExtensionProvider ? "present" : "missing"));
    return m_StoreController != nullptr && m_StoreExtensionProvider != nullptr;
}

// The outcome comes through OnInitialized or OnInitializeFailed. productDic must be filled first,
// since it supplies the product list.
void IapManager::InitializePurchasing() {
    if (IsInitialized()) {
        engine::Log::Info("init return");
        return;
    }
    std::vector<svc::ProductDefinition> products;
    for (const auto& [type, data] : productDic) {
        svc::ProductDefinition def;
        def.id = data.productId;
        def.type = svc::ProductType::NonConsumable;
        def.storeSpecificIds = {{svc::kAppleAppStore, data.productId}, {svc::kGooglePlay, data.productId}};
        products.push_back(std::move(def));
    }
    svc::Store().Initialize(this, products);
}

void IapManager::OnInitialized(svc::IStoreController* controller, svc::IExtensionProvider* extensions) {
    engine::Log::Info("OnInitialized: PASS");
    engine::Log::Info("Available items:");
    if (controller) {
        for (const svc::Product* p : controller->All()) {
            if (!p->availableToPurchase) continue;
            const auto& m = p->metadata;
            engine::Log::Info(p->transactionID + " - " + m.localizedTitle + " - " + m.localizedDescription +
                              " - " + m.isoCurrencyCode + " - " + Decimal(m.localizedPrice) + " - " +
                              m.localizedPriceString + " - " + p->transactionID + " - " + p->receipt);
        }
    }
    m_StoreController = controller;
    m_StoreExtensionProvider = extensions;
    // Recorded with the controller, so that a later Start can tell whether both still belong to
    // the current services.
    storeGeneration = svc::Generation();
    m_TransactionHistoryExtensions = extensions ? extensions->TransactionHistory() : nullptr;
}

void IapManager::OnInitializeFailed(svc::InitializationFailureReason reason) {
    loadingCoverOff.Invoke();
    engine::Log::Info("Billing failed to initialize!");
    switch (reason) {
        case svc::InitializationFailureReason::PurchasingUnavailable:
            engine::Log::Info("Billing disabled!");
            break;
        case svc::InitializationFailureReason::NoProductsAvailable:
            engine::Log::Info("No products available for purchase!");
            break;
        case svc::InitializationFailureReason::AppNotKnown:
            engine::Log::Error("Is your App correctly uploaded on the relevant publisher console?");
            break;
    }
}

// The checks run in this order so that the desktop, where productDic is empty, reports a cancelled
// purchase before the lookup could return silently. A repeated press during a purchase changes
// nothing.
void IapManager::BuyProduct(IAPProductType productType) {
    if (!svc::Store().IsAvailable()) {
        // The desktop has no store: say so rather than do nothing.
        engine::Log::Info("Purchase of " + std::string(ToString(productType)) +
                          ": not available on this platform");
        PostCancel(this);
        return;
    }
    auto it = productDic.find(productType);
    if (it == productDic.end()) return;
    if (m_PurchaseInProgress) {
        engine::Log::Info("Please wait, purchase in progress");
        return;
    }
    if (!IsInitialized()) {
        engine::Log::Error("Purchasing is not initialized");
        return;
    }
    if (m_StoreController->WithID(it->second.productId))
        BuyProductID(it->second.productId);
    else
        engine::Log::Error("No product has id " + it->second.productId);
}

void IapManager::BuyProductID(const std::string& productID) {
    // From here each early return must lift the cover again; on the normal path it stays up until
    // ProcessPurchase or OnPurchaseFailed.
    loadingCoverOn.Invoke();
    if (!IsInitialized()) {
        InitializePurchasing();
        engine::Log::Info("BuyProductID FAIL. Not initialized.");
        loadingCoverOff.Invoke();
        return;
    }
    // Set before InitiatePurchase, so that an answer delivered inside that call clears the flag
    // and is not overwritten afterwards.
    m_PurchaseInProgress = true;
    const svc::Product* product = m_StoreController->WithID(productID);
    if (product && product->availableToPurchase) {
        engine::Log::Info("Purchasing product asychronously: " + product->definition.id);
        productIdInProcessing = productID;
        m_StoreController->InitiatePurchase(*product);
        return;
    }
    loadingCoverOff.Invoke();
    engine::Log::Info(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
}

// Counts game time only while a purchase runs and starts from 0 for the next one. At 0.5 s per
// update, the 30th brings the timer to 15.0, which is not yet over the limit, and the 31st ends
// the purchase.
void IapManager::Update() {
    if (!m_PurchaseInProgress) {
        _activeCoverTimer = 0;
        return;
    }
    _activeCoverTimer += engine::Time::deltaTime();
    if (_activeCoverTimer > kPurchaseTimeoutSeconds) {
        _activeCoverTimer = 0;
        // No product is at hand, so null is passed. The store itself is not told: a late
        // ProcessPurchase is still checked and, with a valid receipt, granted.
        OnPurchaseFailed(nullptr, svc::PurchaseFailureReason::Unknown);
    }
}

// The product may be null, as it is from Update. The callbacks run while m_PurchaseInProgress is
// still true, so a BuyProduct made from one is refused; the flag is cleared before the bus
// notification, whose listeners can buy again.
void IapManager::OnPurchaseFailed(const svc::Product* product, svc::PurchaseFailureReason reason) {
    onFailIapPay.Invoke();
    loadingCoverOff.Invoke();
    engine::Log::Info("Purchase failed: " + (product ? product->definition.id : std::string("null")) +
                      " / error : " + std::string(svc::ToString(reason)));
    if (m_TransactionHistoryExtensions) {
        engine::Log::Info("Store specific error code: " +
                          m_TransactionHistoryExtensions->GetLastStoreSpecificPurchaseErrorCode());
        if (auto description = m_TransactionHistoryExtensions->GetLastPurchaseFailureDescription())
            engine::Log::Info("Purchase failure description message: " + *description);
    }
    m_PurchaseInProgress = false;
    PostCancel(this);
}

// Two tests must pass: the validator accepts the receipt, and at least one of its entries names
// this product. A valid receipt listing A and B passes for B and fails for C.
bool IapManager::ReceiptIsValid(const svc::Product& product) {
    auto& store = svc::Store();
    svc::ReceiptValidator validator(store.ReceiptPublicKey(svc::kGooglePlay),
                                    store.ReceiptPublicKey(svc::kAppleAppStore), store.BundleIdentifier());
    const svc::ReceiptCheck check = validator.Validate(product.receipt);
    if (!check.valid) {
        engine::Log::Info("Invalid receipt, not unlocking content (" + check.error + ")");
        return false;
    }
    bool forThisProduct = false;
    for (const auto& entry : check.entries) forThisProduct |= entry.productID == product.definition.id;
    if (!forThisProduct) {
        engine::Log::Info("Invalid receipt, not unlocking content (the receipt is for another product)");
        return false;
    }
    engine::Log::Info("Receipt is valid. Contents:");
    for (const auto& entry : check.entries) {
        engine::Log::Info(entry.productID);
        engine::Log::Info(entry.purchaseDate);
        engine::Log::Info(entry.transactionID);
    }
    return true;
}

// Announces and reports only a purchase whose receipt passes. After a valid one loadingCoverOff
// can fire twice, in PurchaseResult and here, so its listeners must accept a repeat. Complete is
// returned in either case.
svc::PurchaseProcessingResult IapManager::ProcessPurchase(const svc::Product& product) {
    if (ReceiptIsValid(product)) {
        PurchaseResult(product.definition.id);
        SendAttributionEvent(product);
    } else {
        // Nothing is granted; the purchase still ends here, so the player hears of it.
        PostCancel(this);
    }
    loadingCoverOff.Invoke();
    m_PurchaseInProgress = false;
    return svc::PurchaseProcessingResult::Complete;
}

// Finds the type by searching for the store id, since productDic is keyed by type. An unknown id
// announces nothing.
void IapManager::PurchaseResult(const std::string& productId) {
    for (const auto& [type, data] : productDic) {
        if (data.productId != productId) continue;
        if (auto* bus = EventLibrary::Instance())
            bus->PostNotification(EVENT_TYPE::GAIN_IAP_PRODUCT, this, type);
        loadingCoverOff.Invoke();
        return;
    }
}

void IapManager::SendAttributionEvent(const svc::Product& product) {
    const double price = static_cast<float>(product.metadata.localizedPrice);
    auto send = [&](const char* name, const char* revenueKey, double revenue) {
        const svc::EventParameter params[] = {
            {"af_currency", product.metadata.isoCurrencyCode},
            {revenueKey, WholeNumber(revenue)},
            {"af_quantity", "1"},
            {"af_item", product.definition.id},
        };
        svc::Attribution().SendEvent(name, params);
    };
    // A price of 4.99 is reported as revenue "5" and net revenue "3" (4.99 * 0.7 = 3.493): the
    // share is taken before rounding.
    send("af_purchase", "af_revenue", price);
    send("af_net_iap", "af_net_rev", price * 0.7);
}

void IapManager::Restore(const std::function<void()>& successCallback, const std::function<void()>&) {
    if (successCallback) successCallback();
}

DH_REGISTER_COMPONENT(IapManager, Singletone<IapManager>) {
    t.Field<&IapManager::onFailIapPay>("onFailIapPay");
    t.Field<&IapManager::loadingCoverOn>("loadingCoverOn");
    t.Field<&IapManager::loadingCoverOff>("loadingCoverOff");
    t.Op<&IapManager::BuyProduct>("BuyProduct");
    t.Op<&IapManager::BuyProductID>("BuyProductID");
    t.Op<&IapManager::InitializePurchasing>("InitializePurchasing");
}

}  // namespace duskhouse
