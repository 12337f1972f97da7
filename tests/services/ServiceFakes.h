/*
 * Implements the engine's service interfaces in memory for tests. Most calls are noted as text and
 * answers come from public fields, so a test sets fields before the code under test runs and reads
 * the notes afterwards. Replies arrive in three ways: store start-up and social login answer
 * inside the call, the analytics check normally answers from a worker thread, and the tracking
 * prompt keeps the callback for the test to fire. Install creates one fake of each kind and hands
 * them to a World, returning raw pointers.
 */
#pragma once
// Scriptable stand-ins for the outside services. Install them into a World, script
// what each call answers, and fire the SDK callbacks by hand:
//
//   auto fakes = ServiceFakes::Install(*world);
//   fakes.ads->rewardedReady = true;
//   AdsManager::Instance()->ShowRewardAds(RewardAdsType::Revive);
//   fakes.ads->listener()->OnRewardedVideoReceivedRewardEvent(unit, "", 1);
//
// Every call is recorded in `calls` ("ShowRewardedVideo <unit>", ...).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/services/Services.h"

namespace ServiceFakes {

namespace svc = engine::services;

// Each fake has its own list, so order is known within one fake but not between two.
struct Recorder {
    std::vector<std::string> calls;
    bool Called(const std::string& call) const {
        for (auto& c : calls)
            if (c == call) return true;
        return false;
    }
    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }
};

class FakeAdvertising : public svc::IAdvertising, public Recorder {
public:
    // Readiness changes only when a test sets it; loading and showing just leave a line, and no
    // listener callbacks are fired. Both readiness checks ignore the unit name.
    bool rewardedReady = false;
    bool interstitialReady = false;
    void Initialize(const std::string& unit) override { calls.push_back("Initialize " + unit); }
    void LoadPlugins(const svc::AdUnitConfig&) override { calls.push_back("LoadPlugins"); }
    void SetListener(svc::IAdvertisingListener* l) override { listener_ = l; }
    svc::IAdvertisingListener* listener() const override { return listener_; }
    bool IsRewardedVideoReady(const std::string&) override { return rewardedReady; }
    void LoadRewardedVideo(const std::string& unit) override { calls.push_back("LoadRewardedVideo " + unit); }
    void ShowRewardedVideo(const std::string& unit) override { calls.push_back("ShowRewardedVideo " + unit); }
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void LoadInterstitial(const std::string& unit) override { calls.push_back("LoadInterstitial " + unit); }
    void ShowInterstitial(const std::string& unit) override { calls.push_back("ShowInterstitial " + unit); }
    void RequestBanner(const std::string& unit, svc::BannerPosition, svc::AdSize size) override {
        // The size is part of the line, 320 by 50 giving "RequestBanner <unit> 320x50", while the
        // position is dropped.
        calls.push_back("RequestBanner " + unit + " " + std::to_string(size.width) + "x" +
                        std::to_string(size.height));
    }
    void ShowBanner(const std::string& unit) override { calls.push_back("ShowBanner " + unit); }
    void DestroyBanner(const std::string& unit) override { calls.push_back("DestroyBanner " + unit); }
    void SetLocationEnabled(bool on) override {
        calls.push_back(std::string("SetLocationEnabled ") + (on ? "1" : "0"));
    }

private:
    svc::IAdvertisingListener* listener_ = nullptr;
};

class FakeTransactionHistory : public svc::ITransactionHistoryExtensions {
public:
    std::string lastCode = "None";
    // No value means the store gave no failure description, which differs from an empty one.
    std::optional<std::string> lastDescription;
    std::string GetLastStoreSpecificPurchaseErrorCode() const override { return lastCode; }
    std::optional<std::string> GetLastPurchaseFailureDescription() const override { return lastDescription; }
};

// One object plays the store, its controller and its extension provider, which is why
// OnInitialized receives `this` twice.
class FakeStore : public svc::IStore,
                  public svc::IStoreController,
                  public svc::IExtensionProvider,
                  public Recorder {
public:
    bool available = true;
    // Initialize answers at once: OnInitialized, or OnInitializeFailed with this reason.
    std::optional<svc::InitializationFailureReason> initFailure;
    // When false, Initialize keeps the listener and returns without a reply, leaving the test to
    // send one later.
    bool answerInitialize = true;
    // WithID and All hand out pointers into this vector, so adding or removing products afterwards
    // can leave them dangling.
    std::vector<svc::Product> products;
    std::map<std::string, std::string> keys;  // store name -> public key PEM
    std::string bundleId = "com.duskhouse.test";
    FakeTransactionHistory history;
    svc::IStoreListener* listener = nullptr;

    // IStore
    bool IsAvailable() const override { return available; }
    void Initialize(svc::IStoreListener* l, const std::vector<svc::ProductDefinition>& defs) override {
        listener = l;
        std::string ids;
        // Each id gets a leading space, so two products give "Initialize a b" and none gives
        // "Initialize".
        for (auto& d : defs) ids += " " + d.id;
        // Noted before the reply, since the listener runs inside this call and may make further
        // calls.
        calls.push_back("Initialize" + ids);
        if (!answerInitialize) return;
        if (initFailure)
            l->OnInitializeFailed(*initFailure);
        else
            l->OnInitialized(this, this);
    }
    void ForgetListener(svc::IStoreListener* l) override {
        // Ignores anyone but the current listener, so an old one going away does not cut off its
        // replacement.
        if (listener == l) listener = nullptr;
    }
    std::string ReceiptPublicKey(std::string_view store) const override {
        auto it = keys.find(std::string(store));
        // A store with no entry gives an empty key instead of an error.
        return it == keys.end() ? "" : it->second;
    }
    std::string BundleIdentifier() const override { return bundleId; }
    // IStoreController
    const svc::Product* WithID(const std::string& id) const override {
        for (auto& p : products)
            if (p.definition.id == id) return &p;
        return nullptr;
    }
    std::vector<const svc::Product*> All() const override {
        std::vector<const svc::Product*> out;
        for (auto& p : products) out.push_back(&p);
        return out;
    }
    void InitiatePurchase(const svc::Product& p) override {
        // Nothing is answered here; the test calls the listener with the outcome.
        calls.push_back("InitiatePurchase " + p.definition.id);
    }
    void ConfirmPendingPurchase(const svc::Product& p) override {
        calls.push_back("Confirm " + p.definition.id);
    }
    // IExtensionProvider
    svc::ITransactionHistoryExtensions* TransactionHistory() override { return &history; }
};

class FakeAnalytics : public svc::IAnalytics, public Recorder {
public:
    struct Event {
        std::string name;
        std::vector<svc::EventParameter> params;
        // The marker tells a missing parameter from one sent empty. With duplicate names the first
        // wins.
        std::string Param(const std::string& key) const {
            for (auto& p : params)
                if (p.name == key) return p.value;
            return "<absent>";
        }
    };
    svc::DependencyStatus status = svc::DependencyStatus::Available;
    // Off: the check's completion is kept in `pending` until CompleteCheck().
    bool completeOnWorker = true;
    std::vector<Event> events;
    std::function<void(svc::DependencyStatus)> pending;
    std::thread worker;

    ~FakeAnalytics() override {
        // Destroying a std::thread that is still joinable ends the program, so the worker is
        // joined first.
        if (worker.joinable()) worker.join();
    }
    void CheckAndFixDependenciesAsync(std::function<void(svc::DependencyStatus)> done) override {
        calls.push_back("CheckAndFixDependenciesAsync");
        if (!completeOnWorker) {
            pending = std::move(done);
            return;
        }
        // Assigning over a joinable std::thread also ends the program, so an earlier check is
        // waited for.
        if (worker.joinable()) worker.join();
        // The status is copied when the check starts, so changing it later does not race with the
        // worker or alter its answer.
        worker = std::thread([done = std::move(done), s = status] { done(s); });
    }
    // Runs the kept completion on a worker thread and waits for it.
    void CompleteCheck() {
        if (!pending) return;
        // Uses the status at this moment, not the one at the time of the request, so a test can
        // change it in between.
        std::thread t([done = std::move(pending), s = status] { done(s); });
        t.join();
        // A moved-from std::function has no defined content; clearing it makes a second call
        // return at the guard above.
        pending = nullptr;
    }
    void JoinWorker() {
        // After this the completion has returned, so what it wrote can be read without a race.
        if (worker.joinable()) worker.join();
    }
    std::shared_ptr<svc::AnalyticsApp> DefaultInstance() override { return app; }
    void SetUserId(const std::string& id) override { calls.push_back("SetUserId " + id); }
    void LogEvent(std::string_view name, std::span<const svc::EventParameter> params) override {
        // The span only views the caller's parameters, so they are copied to stay readable after
        // the call. Events are kept apart from `calls`.
        events.push_back({std::string(name), {params.begin(), params.end()}});
    }
    void SetAnalyticsCollectionEnabled(bool on) override {
        calls.push_back(std::string("SetAnalyticsCollectionEnabled ") + (on ? "1" : "0"));
    }
    std::shared_ptr<svc::AnalyticsApp> app = std::make_shared<svc::AnalyticsApp>(svc::AnalyticsApp{"fake"});
};

class FakeAttribution : public svc::IAttribution, public Recorder {
public:
    std::vector<FakeAnalytics::Event> events;
    void StartTracking(const std::string& id) override { calls.push_back("StartTracking " + id); }
    void SendEvent(std::string_view name, std::span<const svc::EventParameter> params) override {
        events.push_back({std::string(name), {params.begin(), params.end()}});
    }
    void SetTrackingEnabled(bool on) override {
        calls.push_back(std::string("SetTrackingEnabled ") + (on ? "1" : "0"));
    }
};

class FakeSocial : public svc::ISocial, public Recorder {
public:
    bool initialized = false;
    bool initSucceeds = true;
    std::function<void(bool)> onHide;
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> cb, std::function<void(bool)> hide) override {
        calls.push_back("Init");
        // Set before the callback runs, so the callback sees the result. It is called on failure
        // too, with IsInitialized then false.
        initialized = initSucceeds;
        onHide = std::move(hide);
        if (cb) cb();
    }
    void ActivateApp() override { calls.push_back("ActivateApp"); }
};

class FakeLocale : public svc::IDeviceLocale {
public:
    std::string region = "US";
    std::string RegionCode() override { return region; }
};

class FakeTrackingPrompt : public svc::ITrackingPrompt, public Recorder {
public:
    bool supported = false;
    svc::AuthorizationStatus status = svc::AuthorizationStatus::NOT_DETERMINED;
    std::function<void(svc::AuthorizationStatus)> pending;
    bool IsSupported() const override { return supported; }
    svc::AuthorizationStatus TrackingAuthorizationStatus() override { return status; }
    void RequestTrackingAuthorization(std::function<void(svc::AuthorizationStatus)> done) override {
        calls.push_back("RequestTrackingAuthorization");
        // Storing the callback does not change `status`; a test that wants both to agree sets the
        // field itself.
        pending = std::move(done);
    }
    std::string IdentifierForAdvertising() override { return "fake-idfa"; }
    void UpdateConversionValue(int v) override {
        calls.push_back("UpdateConversionValue " + std::to_string(v));
    }
    void RegisterAppForAdNetworkAttribution() override {
        calls.push_back("RegisterAppForAdNetworkAttribution");
    }
};

// The fakes installed in one World (owned by the World; valid while it lives).
struct Set {
    FakeAdvertising* ads;
    FakeStore* store;
    FakeAnalytics* analytics;
    FakeAttribution* attribution;
    FakeSocial* social;
    FakeLocale* locale;
    FakeTrackingPrompt* tracking;
};

inline Set Install(engine::World& world) {
    svc::ServiceSet set;
    Set s{};
    auto ads = std::make_unique<FakeAdvertising>();
    auto store = std::make_unique<FakeStore>();
    auto analytics = std::make_unique<FakeAnalytics>();
    auto attribution = std::make_unique<FakeAttribution>();
    auto social = std::make_unique<FakeSocial>();
    auto locale = std::make_unique<FakeLocale>();
    auto tracking = std::make_unique<FakeTrackingPrompt>();
    // The raw pointers are taken before the moves, because get() on a moved-from unique_ptr
    // returns null. Moving ownership leaves the objects where they are, so the pointers stay
    // right.
    s = {ads.get(),    store.get(),  analytics.get(), attribution.get(),
         social.get(), locale.get(), tracking.get()};
    set.advertising = std::move(ads);
    set.store = std::move(store);
    set.analytics = std::move(analytics);
    set.attribution = std::move(attribution);
    set.social = std::move(social);
    set.locale = std::move(locale);
    set.trackingPrompt = std::move(tracking);
    svc::Install(world, std::move(set));
    return s;
}

}  // namespace ServiceFakes
