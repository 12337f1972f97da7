#pragma once
// The purchase service: a store controller with the product list, a purchase flow
// answered through the listener (main thread), and the store's transaction history.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::NonConsumable;
    std::map<std::string, std::string> storeSpecificIds;  // store name -> id in that store
};

struct ProductMetadata {
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;
    double localizedPrice = 0;
    std::string localizedPriceString;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    std::string transactionID;
    std::string receipt;  // the store's signed receipt of the last purchase (see ReceiptValidator.h)
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
enum class PurchaseProcessingResult { Complete, Pending };

std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

inline constexpr const char* kGooglePlay = "GooglePlay";
inline constexpr const char* kAppleAppStore = "AppleAppStore";

class IStoreController {
public:
    virtual ~IStoreController() = default;
    // The product with this id, or null.
    virtual const Product* WithID(const std::string& id) const = 0;
    virtual std::vector<const Product*> All() const = 0;
    virtual void InitiatePurchase(const Product& product) = 0;
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

class ITransactionHistoryExtensions {
public:
    virtual ~ITransactionHistoryExtensions() = default;
    virtual std::string GetLastStoreSpecificPurchaseErrorCode() const = 0;
    virtual std::optional<std::string> GetLastPurchaseFailureDescription() const = 0;
};

class IExtensionProvider {
public:
    virtual ~IExtensionProvider() = default;
    virtual ITransactionHistoryExtensions* TransactionHistory() = 0;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized(IStoreController* controller, IExtensionProvider* extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
    // product is null when the failure is not tied to one.
    virtual void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) = 0;
};

class IStore {
public:
    virtual ~IStore() = default;
    // False where the platform has no store (desktop): nothing can be bought.
    virtual bool IsAvailable() const = 0;
    // Connects with these products; the answer comes through the listener.
    virtual void Initialize(IStoreListener* listener, const std::vector<ProductDefinition>& products) = 0;
    // Stops callbacks to this listener (it is going away).
    virtual void ForgetListener(IStoreListener* listener) = 0;
    // The key material the receipts of this store are checked with.
    virtual std::string ReceiptPublicKey(std::string_view storeName) const = 0;
    // The application's identifier as the stores know it.
    virtual std::string BundleIdentifier() const = 0;
};

}  // namespace engine::services
