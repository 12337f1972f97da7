/*
 * These tests take purchases through the shop manager, from the request to the granted or
 * cancelled product, and check receipt validation on its own. The helpers build receipts signed
 * with generated keys and then damage one part at a time. StoreWorld sets up a fake store with a
 * single product, and the tests play the store's part themselves: after BuyProduct they call
 * ProcessPurchase or OnPurchaseFailed and read the outcome from the bus, the player data, the
 * cover counters and the attribution events. The fake store's keys and products must be set before
 * the manager's first frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/ReceiptValidator.h"
#include "platform/services/Services.h"
#include "services/AdsManager.h"
#include "services/IapManager.h"
#include "services/NoAdsButton.h"
#include "services/ServiceTestWorld.h"

using namespace duskhouse;

using namespace servicetest;
namespace svc = engine::services;

namespace {

// The function-local static creates the pair on first use and keeps it for the process. Signer and
// validator therefore see the same key in every test, and the slow 2048-bit generation runs once.
const svc::RsaKeyPair& StoreKeys() {
    static const svc::RsaKeyPair keys = svc::GenerateRsaKeyPair(2048);
    return keys;
}
// An unrelated pair for receipts that are well formed and correctly signed, but by a key the store
// does not know.
const svc::RsaKeyPair& OtherKeys() {
    static const svc::RsaKeyPair keys = svc::GenerateRsaKeyPair(2048);
    return keys;
}

constexpr const char* kProduct = "duskhouse.noads";
constexpr const char* kBundle = "com.duskhouse.test";

// The defaults give a valid Google Play receipt, so a call that overrides one argument differs
// from a good receipt in that respect alone.
std::string Receipt(const std::string& product = kProduct, const std::string& bundle = kBundle,
                    const std::string& store = svc::kGooglePlay, const svc::RsaKeyPair& keys = StoreKeys()) {
    return svc::MakeSignedReceipt(store, keys.privatePem, bundle, product, "GPA.1234", 1766577600000);
}

// Rewrites the receipt's payload with `edit` applied to it.
std::string EditPayload(const std::string& receipt, void (*edit)(nlohmann::json&)) {
    // The payload is JSON text stored as a string inside the outer JSON, so it takes two parses to
    // reach and two dumps to put back.
    auto outer = nlohmann::json::parse(receipt);
    auto payload = nlohmann::json::parse(outer["Payload"].get<std::string>());
    // Nothing is signed again after the edit, so a change to the purchase data leaves the old
    // signature standing over different text.
    edit(payload);
    outer["Payload"] = payload.dump();
    return outer.dump();
}

// A Google Play receipt over `purchase` as given, signed with the store's key.
std::string SignedPurchase(const nlohmann::json& purchase) {
    // The text is dumped once and used both as the signed input and as the embedded value. The
    // signature covers exact bytes, so the two must not be serialised separately.
    const std::string data = purchase.dump();
    const nlohmann::json payload = {
        {"json", data},
        {"signature", svc::SignBase64(StoreKeys().privatePem, data, svc::SignatureHash::Sha1)}};
    return nlohmann::json{
        {"Store", svc::kGooglePlay}, {"TransactionID", "GPA.1234"}, {"Payload", payload.dump()}}
        .dump();
}

// `state` is taken as JSON so that tests can pass a wrong type, such as the text "0". A null
// leaves the field out altogether instead of writing a null value.
nlohmann::json Purchase(const nlohmann::json& state) {
    nlohmann::json p = {{"orderId", "GPA.1234"},
                        {"packageName", kBundle},
                        {"productId", kProduct},
                        {"purchaseTime", 1766577600000}};
    if (!state.is_null()) p["purchaseState"] = state;
    return p;
}

// Starts from state 0, the paid state, so the replaced field is the only thing wrong with the
// purchase.
nlohmann::json PurchaseWith(const char* field, const nlohmann::json& value) {
    nlohmann::json p = Purchase(0);
    p[field] = value;
    return p;
}

// Rewrites the receipt's outer object with `edit` applied to it.
std::string EditOuter(const std::string& receipt, void (*edit)(nlohmann::json&)) {
    // Only the envelope changes here; the signed purchase data and its signature stay as they were
    // unless `edit` replaces the payload itself.
    auto outer = nlohmann::json::parse(receipt);
    edit(outer);
    return outer.dump();
}

struct StoreWorld : ServiceWorld {
    IapManager* iap;
    int coverOn = 0, coverOff = 0;
    explicit StoreWorld(bool mobile = true, int listed = 1, bool offline = false)
        : ServiceWorld(mobile, false, "", offline) {
        // Both stores share one public key, so a key mismatch cannot hide what a test is about
        // when it switches the store.
        fakes.store->keys = {{svc::kGooglePlay, StoreKeys().publicPem},
                             {svc::kAppleAppStore, StoreKeys().publicPem}};
        svc::Product p;
        p.definition.id = kProduct;
        p.availableToPurchase = true;
        p.metadata = {"No ads", "Removes the ads", "USD", 1.99, "$1.99"};
        fakes.store->products.push_back(p);
        iap = Add<IapManager>();
        // `listed` repeats the same entry, so 2 gives a list with a duplicate. The list and both
        // listeners are put in place before the first frame, ahead of the manager's set-up.
        iap->productList.assign(listed, {IAPProductType::NoAds, kProduct});
        iap->loadingCoverOn.AddListener([this] { ++coverOn; });
        iap->loadingCoverOff.AddListener([this] { ++coverOff; });
        Frame();
    }
    // Works on a copy, so the receipt does not end up on the product in the fake store's own list.
    svc::Product Purchased(std::string receipt) {
        svc::Product p = fakes.store->products[0];
        p.receipt = std::move(receipt);
        return p;
    }
};

}  // namespace

TEST(IapManager, OnTheDesktopAPurchaseReportsNotAvailable) {
    StoreWorld w(false);
    w.fakes.store->available = false;
    engine::LogCapture log;
    w.iap->BuyProduct(IAPProductType::NoAds);
    // A purchase that cannot start still posts a cancel, so whoever waits for an outcome gets one.
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_IAP_PRODUCT), 1);
    EXPECT_TRUE(log.Contains("not available on this platform"));
    EXPECT_FALSE(w.fakes.store->Called(std::string("InitiatePurchase ") + kProduct));
}

TEST(IapManager, AProductListedTwiceIsRegisteredOnce) {
    StoreWorld w(true, 2);
    // The dictionary is keyed by product, so two identical list entries leave one, and the store
    // is initialised with the product once.
    EXPECT_EQ(w.iap->productDic.size(), 1u);
    EXPECT_TRUE(w.fakes.store->Called(std::string("Initialize ") + kProduct));
    EXPECT_TRUE(w.iap->IsInitialized());
}

TEST(IapManager, AValidReceiptGrantsNoAdsAndReportsTheRevenue) {
    StoreWorld w;
    w.iap->BuyProduct(IAPProductType::NoAds);
    EXPECT_EQ(w.coverOn, 1);
    EXPECT_TRUE(w.iap->m_PurchaseInProgress);
    EXPECT_TRUE(w.fakes.store->Called(std::string("InitiatePurchase ") + kProduct));

    // Started after BuyProduct, so the capture holds only what processing the receipt writes.
    engine::LogCapture log;
    EXPECT_EQ(w.iap->ProcessPurchase(w.Purchased(Receipt())), svc::PurchaseProcessingResult::Complete);
    EXPECT_TRUE(log.Contains("Receipt is valid. Contents:"));
    ASSERT_EQ(w.bus->Count(EVENT_TYPE::GAIN_IAP_PRODUCT), 1);
    EXPECT_EQ(w.bus->posts[0].param.AsIAPProductType(), IAPProductType::NoAds);
    EXPECT_TRUE(w.data->isPurchasNoAds);
    EXPECT_FALSE(w.iap->m_PurchaseInProgress);
    EXPECT_GE(w.coverOff, 1);

    const auto& events = w.fakes.attribution->events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "af_purchase");
    // Checking the first parameter by position as well as by name pins the order in which the
    // parameters are sent.
    EXPECT_EQ(events[0].params[0].name, "af_currency");
    EXPECT_EQ(events[0].Param("af_currency"), "USD");
    // Amounts are sent as whole numbers: the price of 1.99 becomes 2, and the net 1.393, which is
    // 1.99 x 0.7, becomes 1.
    EXPECT_EQ(events[0].Param("af_revenue"), "2");
    EXPECT_EQ(events[0].Param("af_quantity"), "1");
    EXPECT_EQ(events[0].Param("af_item"), kProduct);
    EXPECT_EQ(events[1].name, "af_net_iap");
    EXPECT_EQ(events[1].Param("af_net_rev"), "1");  // 1.393
}

TEST(IapManager, AReceiptThatDoesNotVerifyGrantsNothingAndCancels) {
    struct Case {
        const char* name;
        std::string receipt;
    };
    // Each row breaks one thing and must end the same way. The rows cover the signature, the
    // product, application and key it belongs to, the store name, the JSON types at every level,
    // and finally purchases that are correctly signed but whose state is not the paid one.
    const Case cases[] = {
        {"tampered", EditPayload(Receipt(),
                                 [](nlohmann::json& p) {
                                     std::string data = p["json"];
                                     // The replacement has the same length and keeps the JSON
                                     // valid, so only the signature can give the change away.
                                     data.replace(data.find("GPA.1234"), 8, "GPA.9999");
                                     p["json"] = data;
                                 })},
        {"unsigned", EditPayload(Receipt(), [](nlohmann::json& p) { p["signature"] = ""; })},
        {"no signature", EditPayload(Receipt(), [](nlohmann::json& p) { p.erase("signature"); })},
        {"another product", Receipt("duskhouse.other")},
        {"another application", Receipt(kProduct, "com.someone.else")},
        {"signed by another key", Receipt(kProduct, kBundle, svc::kGooglePlay, OtherKeys())},
        {"unknown store", Receipt(kProduct, kBundle, "SomeStore")},
        {"not JSON", "receipt"},
        {"empty", ""},
        // Unreadable shapes: each is refused like any other bad receipt, never a crash.
        {"store is a number", EditOuter(Receipt(), [](nlohmann::json& o) { o["Store"] = 7; })},
        {"store is null", EditOuter(Receipt(), [](nlohmann::json& o) { o["Store"] = nullptr; })},
        {"no store", EditOuter(Receipt(), [](nlohmann::json& o) { o.erase("Store"); })},
        {"a list", "[1,2]"},
        {"payload is an object", EditOuter(Receipt(),
                                           [](nlohmann::json& o) {
                                               o["Payload"] = {{"a", 1}};
                                           })},
        {"purchase data is a number", EditPayload(Receipt(), [](nlohmann::json& p) { p["json"] = 5; })},
        {"signature is a number", EditPayload(Receipt(), [](nlohmann::json& p) { p["signature"] = 5; })},
        {"product is a number", SignedPurchase(PurchaseWith("productId", 3))},
        // Signed, but not paid for.
        {"pending", SignedPurchase(Purchase(4))},
        {"cancelled", SignedPurchase(Purchase(1))},
        {"no purchase state", SignedPurchase(Purchase(nullptr))},
        {"purchase state is text", SignedPurchase(Purchase("0"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreWorld w;
        w.iap->BuyProduct(IAPProductType::NoAds);
        engine::LogCapture log;
        w.iap->ProcessPurchase(w.Purchased(c.receipt));
        EXPECT_EQ(log.Count("Invalid receipt, not unlocking content", true), 1u);
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_IAP_PRODUCT), 0);
        // A refused receipt has to close the purchase like a cancel. If the in-progress flag
        // stayed set, the next BuyProduct would be turned away with the "Please wait" message.
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_IAP_PRODUCT), 1);
        EXPECT_FALSE(w.data->isPurchasNoAds);
        EXPECT_FALSE(w.iap->m_PurchaseInProgress);
        EXPECT_TRUE(w.fakes.attribution->events.empty());
    }
}

TEST(ReceiptValidator, EachStoreIsCheckedWithItsOwnHash) {
    const svc::ReceiptValidator validator(StoreKeys().publicPem, StoreKeys().publicPem, kBundle);
    const auto google = validator.Validate(Receipt(kProduct, kBundle, svc::kGooglePlay));
    // ASSERT stops the test here, and again on the entry count, because the lines below read
    // entries[0].
    ASSERT_TRUE(google.valid) << google.error;
    ASSERT_EQ(google.entries.size(), 1u);
    EXPECT_EQ(google.entries[0].productID, kProduct);
    EXPECT_EQ(google.entries[0].transactionID, "GPA.1234");
    // The receipt's time is in milliseconds since 1970: 1766577600000 / 1000 = 1766577600 s, which
    // is noon UTC on that day.
    EXPECT_EQ(google.entries[0].purchaseDate, "2025-12-24 12:00:00");
    EXPECT_TRUE(validator.Validate(Receipt(kProduct, kBundle, svc::kAppleAppStore)).valid);

    // A Google receipt signed with SHA-256 does not pass as SHA-1.
    auto outer = nlohmann::json::parse(Receipt(kProduct, kBundle, svc::kAppleAppStore));
    // Only the store name changes. The key is the same for both stores, so the refusal cannot come
    // from a wrong key.
    outer["Store"] = svc::kGooglePlay;
    EXPECT_FALSE(validator.Validate(outer.dump()).valid);
    // No key configured: refused.
    EXPECT_FALSE(svc::ReceiptValidator("", "", kBundle).Validate(Receipt()).valid);
    // The signed purchase as built for the tests passes, so the refusals above are the check's.
    EXPECT_TRUE(validator.Validate(SignedPurchase(Purchase(0))).valid);
}

TEST(ReceiptValidator, WithoutAnApplicationIdEveryReceiptIsRefused) {
    auto nameless = Purchase(0);
    nameless.erase("packageName");
    const svc::ReceiptValidator noId(StoreKeys().publicPem, StoreKeys().publicPem, "");
    // The three receipts have no package name, an empty one and a real one. The first two are the
    // risky ones: a plain comparison would find an empty configured id equal to an empty package
    // name.
    for (const std::string& receipt : {SignedPurchase(nameless), Receipt(kProduct, ""), Receipt()}) {
        const auto check = noId.Validate(receipt);
        EXPECT_FALSE(check.valid);
        // The same error for all three shows that the refusal depends on the configuration and not
        // on what the receipt says.
        EXPECT_EQ(check.error, "no application id is configured");
    }

    // The configuration says so once, when it is read.
    const auto file = std::filesystem::temp_directory_path() / "dh-services-noid.json";
    for (const char* text :
         {R"({"noAdsProductId":"x"})", R"({"noAdsProductId":"x","bundleIdentifier":""})"}) {
        SCOPED_TRACE(text);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next lines read it. Opening it also clears the text of the previous
        // round.
        std::ofstream(file) << text;
        engine::LogCapture log;
        EXPECT_EQ(svc::ReadServiceConfig(file.string()).bundleIdentifier, "");
        EXPECT_EQ(log.Count("names no application id", true), 1u);
        // A missing key and an empty one get the same single message; the general one about a
        // missing field must not appear beside it.
        EXPECT_FALSE(log.Contains("missing \"bundleIdentifier\""));
    }
    std::filesystem::remove(file);
}

TEST(IapManager, OnePurchaseAtATimeAndAHungOneEndsAfterFifteenSecondsOfGameTime) {
    StoreWorld w;
    w.iap->BuyProduct(IAPProductType::NoAds);
    engine::LogCapture log;
    w.iap->BuyProduct(IAPProductType::NoAds);
    EXPECT_EQ(log.Count("Please wait, purchase in progress"), 1u);
    EXPECT_EQ(w.fakes.store->Count(std::string("InitiatePurchase ") + kProduct), 1u);

    engine::Time::SetTimeScale(0);
    // 1200 frames are 20 s at 60 a second, longer than the 15 s limit, so a watchdog running on
    // real time would have ended the purchase here.
    w.Frame(1200);  // paused: the watchdog does not run
    EXPECT_TRUE(w.iap->m_PurchaseInProgress);
    // Time scale is global, so this also puts it back for later tests. The count then goes on in
    // game time: 14 s is still inside the limit and 16 s is past it.
    engine::Time::SetTimeScale(1);
    w.Frame(14 * 60);
    EXPECT_TRUE(w.iap->m_PurchaseInProgress);
    w.Frame(2 * 60);
    EXPECT_FALSE(w.iap->m_PurchaseInProgress);
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_IAP_PRODUCT), 1);
    // The watchdog has no product from the store to report, hence "null" and the reason Unknown.
    EXPECT_TRUE(log.Contains("Purchase failed: null / error : Unknown"));
    EXPECT_TRUE(log.Contains("Store specific error code: None"));
}

TEST(IapManager, AFailedPurchaseTakesTheCoverDownAndCancels) {
    StoreWorld w;
    w.fakes.store->history.lastDescription = "card declined";
    int failed = 0;
    w.iap->onFailIapPay.AddListener([&] { ++failed; });
    w.iap->BuyProduct(IAPProductType::NoAds);
    engine::LogCapture log;
    // Called directly, as the store would do it. The failure callback, the cover and the cancel
    // event must all be done when it returns, as no frame runs before the checks.
    w.iap->OnPurchaseFailed(&w.fakes.store->products[0], svc::PurchaseFailureReason::UserCancelled);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(w.coverOff, 1);
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_IAP_PRODUCT), 1);
    EXPECT_TRUE(log.Contains(std::string("Purchase failed: ") + kProduct + " / error : UserCancelled"));
    EXPECT_TRUE(log.Contains("Purchase failure description message: card declined"));
}

TEST(IapManager, RestoreCallsTheSuccessCallbackAtOnce) {
    StoreWorld w;
    int ok = 0, bad = 0;
    w.iap->Restore([&] { ++ok; }, [&] { ++bad; });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(bad, 0);
    // An empty success callback is accepted, and leaving it out does not make the call count as a
    // failure.
    w.iap->Restore({}, [&] { ++bad; });
    EXPECT_EQ(bad, 0);
}

TEST(NoAdsButton, BuyingNoAdsHidesTheButtonAndRemovesTheBannerInTheSameFrame) {
    StoreWorld w;
    auto* ads = w.Add<AdsManager>();
    auto* buttonObject = w.world->CreateObject("NoAds");
    auto* button = buttonObject->AddComponent<NoAdsButton>();
    w.Frame();
    EXPECT_TRUE(buttonObject->activeSelf());
    // The banner is requested before the purchase so that there is one to destroy afterwards.
    ads->RequestBannerAd();

    button->ClickPurchaseNoAds();
    EXPECT_TRUE(w.fakes.store->Called(std::string("InitiatePurchase ") + kProduct));
    // No frame runs between this call and the checks, so the button and the banner must react
    // while the purchase is being processed and not on a later update.
    w.iap->ProcessPurchase(w.Purchased(Receipt()));
    EXPECT_FALSE(buttonObject->activeSelf());
    EXPECT_TRUE(w.fakes.ads->Called("DestroyBanner " + ads->bannerAdUnitIds.front()));
}

TEST(NoAdsButton, AnOwnerNeverSeesItAndOfflineItOnlyShowsTheNetworkNotice) {
    {
        StoreWorld w;
        // Ownership is set before the button exists, so this covers the check on start-up; the
        // test above covers the reaction to a purchase.
        w.data->PurchaseNoAds();
        auto* buttonObject = w.world->CreateObject("NoAds");
        buttonObject->AddComponent<NoAdsButton>();
        w.Frame();
        EXPECT_FALSE(buttonObject->activeSelf());
    }
    // Created after the block has destroyed the first world, so only one world is alive at a time.
    // The last argument makes it offline.
    StoreWorld w(true, 1, true);
    auto* button = w.world->CreateObject("NoAds")->AddComponent<NoAdsButton>();
    w.Frame();
    engine::LogCapture log;
    button->ClickPurchaseNoAds();
    EXPECT_TRUE(log.Contains("네트워크확인문구"));
    // The click must stop at the notice: offline, no purchase request may reach the store.
    EXPECT_FALSE(w.fakes.store->Called(std::string("InitiatePurchase ") + kProduct));
}
