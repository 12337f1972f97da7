// The desktop backend: what the shipped build talks to. Nothing leaves the machine.

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/Settings.h"
#include "platform/core/Threads.h"
#include "platform/core/World.h"
#include "platform/services/Backends_internal.h"

namespace engine::services {

namespace {

// A consent switch that outlives the run, as a phone's SDK keeps it: off stays off at
// every later start until it is switched on again. Never set reads as on.
class StoredSwitch {
public:
    StoredSwitch(Settings* store, std::string key) : store_(store), key_(std::move(key)) {
        if (store_ && store_->HasKey(key_, Settings::Type::Int)) on_ = store_->GetInt(key_, 1) != 0;
    }
    bool on() const { return on_; }
    void Set(bool on) {
        on_ = on;
        if (store_) store_->SetInt(key_, on ? 1 : 0);
    }

private:
    Settings* store_;
    std::string key_;
    bool on_ = true;
};

class LocalAnalytics final : public IAnalytics {
public:
    LocalAnalytics(Settings* store, std::shared_ptr<LocalEventSink> sink)
        : sink_(std::move(sink)), collecting_(store, kAnalyticsCollectionKey) {}
    ~LocalAnalytics() override {
        std::lock_guard lock(threadsMutex_);
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        // The local file needs nothing; the answer still comes from another thread,
        // as a phone's service answers.
        if (!threads::Available()) {
            if (done) done(DependencyStatus::Available);
            return;
        }
        std::lock_guard lock(threadsMutex_);
        threads_.emplace_back([done = std::move(done)] {
            if (done) done(DependencyStatus::Available);
        });
    }
    std::shared_ptr<AnalyticsApp> DefaultInstance() override {
        static auto app = std::make_shared<AnalyticsApp>(AnalyticsApp{"[DEFAULT]"});
        return app;
    }
    // The id is held back while collection is off and goes out when it comes back on.
    void SetUserId(const std::string& userId) override {
        userId_ = userId;
        if (collecting_.on()) sink_->WriteCall("analytics", "SetUserId", userId);
    }
    void LogEvent(std::string_view name, std::span<const EventParameter> parameters) override {
        if (!collecting_.on()) return;
        sink_->WriteEvent("analytics", name, parameters);
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        const bool resumed = enabled && !collecting_.on();
        collecting_.Set(enabled);
        sink_->WriteCall("analytics", "SetAnalyticsCollectionEnabled", enabled ? "true" : "false");
        if (resumed && !userId_.empty()) sink_->WriteCall("analytics", "SetUserId", userId_);
    }

private:
    std::shared_ptr<LocalEventSink> sink_;
    StoredSwitch collecting_;
    std::string userId_;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

class LocalAttribution final : public IAttribution {
public:
    LocalAttribution(Settings* store, std::shared_ptr<LocalEventSink> sink)
        : sink_(std::move(sink)), tracking_(store, kAttributionTrackingKey) {}
    // While tracking is off a start is only remembered; it happens when tracking comes back on.
    void StartTracking(const std::string& customerUserId) override {
        customerUserId_ = customerUserId;
        started_ = true;
        if (tracking_.on()) sink_->WriteCall("attribution", "StartTracking", customerUserId);
    }
    void SendEvent(std::string_view name, std::span<const EventParameter> parameters) override {
        if (!tracking_.on()) return;
        sink_->WriteEvent("attribution", name, parameters);
    }
    void SetTrackingEnabled(bool enabled) override {
        const bool resumed = enabled && !tracking_.on();
        tracking_.Set(enabled);
        sink_->WriteCall("attribution", "SetTrackingEnabled", enabled ? "true" : "false");
        if (resumed && started_) sink_->WriteCall("attribution", "StartTracking", customerUserId_);
    }

private:
    std::shared_ptr<LocalEventSink> sink_;
    StoredSwitch tracking_;
    std::string customerUserId_;
    bool started_ = false;
};

// Accepts every request and answers none. The listener is stored only so that listener() can
// return it: no callback arrives, not even OnSdkInitializedEvent, so callers must not wait for
// one. Both readiness checks stay false.
class NoAdvertising final : public IAdvertising {
public:
    void Initialize(const std::string&) override {}
    void LoadPlugins(const AdUnitConfig&) override {}
    void SetListener(IAdvertisingListener* listener) override { listener_ = listener; }
    IAdvertisingListener* listener() const override { return listener_; }
    bool IsRewardedVideoReady(const std::string&) override { return false; }
    void LoadRewardedVideo(const std::string&) override {}
    void ShowRewardedVideo(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) override { return false; }
    void LoadInterstitial(const std::string&) override {}
    void ShowInterstitial(const std::string&) override {}
    void RequestBanner(const std::string&, BannerPosition, AdSize) override {}
    void ShowBanner(const std::string&) override {}
    void DestroyBanner(const std::string&) override {}
    void SetLocationEnabled(bool) override {}

private:
    IAdvertisingListener* listener_ = nullptr;
};

class NoStore final : public IStore {
public:
    bool IsAvailable() const override { return false; }
    void Initialize(IStoreListener* listener, const std::vector<ProductDefinition>&) override {
        // The refusal comes before Initialize returns, so the listener must be ready for it when
        // it makes the call. It isn't kept, which leaves ForgetListener nothing to undo.
        if (listener) listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
    }
    void ForgetListener(IStoreListener*) override {}
    std::string ReceiptPublicKey(std::string_view storeName) const override {
        // Any name other than kAppleAppStore, an unknown one included, gets the Google Play key.
        return storeName == kAppleAppStore ? Config().appStorePublicKey : Config().googlePlayPublicKey;
    }
    std::string BundleIdentifier() const override { return Config().bundleIdentifier; }
};

// Stands in for the social SDK: start-up succeeds at once and nothing ever covers the game, so the
// onHide callback is discarded.
class LocalSocial final : public ISocial {
public:
    explicit LocalSocial(std::shared_ptr<LocalEventSink> sink) : sink_(std::move(sink)) {}
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> initCallback, std::function<void(bool)>) override {
        // Set before the callback, so code running in it already sees IsInitialized() as true. A
        // repeated Init calls back again.
        initialized_ = true;
        if (initCallback) initCallback();
    }
    void ActivateApp() override { sink_->WriteCall("social", "ActivateApp", ""); }

private:
    std::shared_ptr<LocalEventSink> sink_;
    bool initialized_ = false;
};

// Holds a region settled at construction; later changes to the environment have no effect on it.
class SystemLocale final : public IDeviceLocale {
public:
    explicit SystemLocale(std::string region) : region_(std::move(region)) {}
    std::string RegionCode() override { return region_; }

private:
    std::string region_;
};

// "ko_KR.UTF-8", "de-DE" -> "KR", "DE"; "" when the locale names no country.
std::string RegionOfLocale(std::string_view locale) {
    // Plain "C" or "en" has no separator and gives "". "C.UTF-8" splits at its hyphen, leaving
    // "8", which the length check below rejects.
    const size_t sep = locale.find_first_of("_-");
    if (sep == std::string_view::npos) return "";
    std::string_view rest = locale.substr(sep + 1);
    // "zh-Hant-TW": skip a four-letter script.
    if (rest.size() >= 5 && (rest[4] == '-' || rest[4] == '_')) rest = rest.substr(5);
    // Numeric regions fail here: "es-419" gives "". The casts matter because the <cctype>
    // functions are undefined for negative char values.
    if (rest.size() < 2 || !std::isalpha(static_cast<unsigned char>(rest[0])) ||
        !std::isalpha(static_cast<unsigned char>(rest[1])))
        return "";
    // A third letter means a longer word and not a country: "zh-Hant" gives "" instead of "HA".
    // Other characters may follow, as the dot does in "KR.UTF-8".
    if (rest.size() > 2 && std::isalpha(static_cast<unsigned char>(rest[2]))) return "";
    std::string out{rest.substr(0, 2)};
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Reports that there is no prompt. The status stays NOT_DETERMINED and a request never calls back,
// so callers need to check IsSupported() before waiting for an answer.
class NoTrackingPrompt final : public ITrackingPrompt {
public:
    bool IsSupported() const override { return false; }
    AuthorizationStatus TrackingAuthorizationStatus() override { return AuthorizationStatus::NOT_DETERMINED; }
    void RequestTrackingAuthorization(std::function<void(AuthorizationStatus)>) override {}
    std::string IdentifierForAdvertising() override { return ""; }
    void UpdateConversionValue(int) override {}
    void RegisterAppForAdNetworkAttribution() override {}
};

}  // namespace

std::unique_ptr<IAnalytics> MakeLocalAnalytics(Settings* store, std::shared_ptr<LocalEventSink> sink) {
    return std::make_unique<LocalAnalytics>(store, std::move(sink));
}
std::unique_ptr<IAttribution> MakeLocalAttribution(Settings* store, std::shared_ptr<LocalEventSink> sink) {
    return std::make_unique<LocalAttribution>(store, std::move(sink));
}

std::unique_ptr<IDeviceLocale> MakeSystemLocale(const EngineConfig& config) {
    if (auto it = config.extra.find("region"); it != config.extra.end())
        return std::make_unique<SystemLocale>(it->second);
    return std::make_unique<SystemLocale>(RegionOfLocale(os::SystemLocaleName()));
}

std::unique_ptr<ITrackingPrompt> MakeNoTrackingPrompt() {
    return std::make_unique<NoTrackingPrompt>();
}

ServiceSet MakeDesktopServices(World& world, std::shared_ptr<LocalEventSink> sink) {
    ServiceSet set;
    set.advertising = std::make_unique<NoAdvertising>();
    set.store = std::make_unique<NoStore>();
    set.analytics = MakeLocalAnalytics(&world.settings(), sink);
    set.attribution = MakeLocalAttribution(&world.settings(), sink);
    set.social = std::make_unique<LocalSocial>(sink);
    set.locale = MakeSystemLocale(world.config());
    set.trackingPrompt = std::make_unique<NoTrackingPrompt>();
    return set;
}

}  // namespace engine::services
