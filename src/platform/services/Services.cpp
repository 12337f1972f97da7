/*
 * Gives each World one set of services and keeps it in a ServicesSystem. The free functions find
 * that system through SystemOf, and the first access builds the set from the World's
 * configuration, unless Install has already put one there. From then on the late frame ticks the
 * members that need time, and the World's shutdown tells the same members to let go before the set
 * is destroyed. The rest turns flags and the project's JSON file into the options and keys the
 * backends work with, and enum values into names for text.
 */
#include "platform/services/Services.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/EngineConfig.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"
#include "platform/services/Backends_internal.h"

namespace engine::services {

namespace {

// OneOf limits the value to these four words. SimulationFromConfig later reads it under the key
// "ads" and handles only three of them, because "fill" is already the default of
// SimulationOptions.
const FlagRegistrar kAdsFlag{"--ads", "OUTCOME",
                             "with --mobile: how the simulated advertisements turn out (default fill)",
                             flagcheck::OneOf({"fill", "nofill", "fail", "expire"})};
const FlagRegistrar kRegionFlag{
    "--region",
    "CODE",
    "report this region to the permission notice (KR, US, DE, JP, ...)",
    {"a two-letter region code in capitals such as KR, US or DE", [](const std::string& v) {
         // The length is tested first, so both indexes exist: "KR" passes, "kr" and "KOR" are
         // refused. The casts matter because std::isupper is undefined for a negative char, which
         // a byte of non-ASCII text can be.
         return v.size() == 2 && std::isupper(static_cast<unsigned char>(v[0])) &&
                std::isupper(static_cast<unsigned char>(v[1]));
     }}};

// Shared by all Worlds, so two sets never get the same number, even when one World replaces
// another. The first set gets 1, which leaves 0 for a system that has made nothing yet.
std::atomic<uint64_t> gLastGeneration{0};

class ServicesSystem final : public EngineSystem {
public:
    explicit ServicesSystem(World& world) : world_(world) {}
    ~ServicesSystem() override { Reset(); }

    // Builds on first use, so a test can install its fakes before any default backend exists. The
    // reference stays good after Install, which refills the same set_, but pointers to single
    // members do not.
    ServiceSet& Get() {
        if (!made_) Make();
        return set_;
    }
    void Install(ServiceSet set) {
        ServiceSet defaults;
        // A single empty member is enough to build the whole default set. Only the empty places
        // are filled from it; the defaults that were not needed are destroyed with the local when
        // Install returns.
        if (!set.advertising || !set.store || !set.analytics || !set.attribution || !set.social ||
            !set.locale || !set.trackingPrompt)
            defaults = MakeDefaults();
        auto take = [](auto& mine, auto& given, auto& fallback) {
            mine = given ? std::move(given) : std::move(fallback);
        };
        // The old services go here, in Reset's order, rather than one by one as the new ones are
        // assigned. Otherwise an old service that is stopping could call into a set that is half
        // old and half new.
        Reset();
        take(set_.advertising, set.advertising, defaults.advertising);
        take(set_.store, set.store, defaults.store);
        take(set_.analytics, set.analytics, defaults.analytics);
        take(set_.attribution, set.attribution, defaults.attribution);
        take(set_.social, set.social, defaults.social);
        take(set_.locale, set.locale, defaults.locale);
        take(set_.trackingPrompt, set.trackingPrompt, defaults.trackingPrompt);
        made_ = true;
        generation_ = ++gLastGeneration;
    }
    uint64_t generation() {
        // Makes the set first, so a caller that stores the number compares against a real set and
        // not against the 0 from before creation.
        Get();
        return generation_;
    }
    // One writer per World, created on demand and shared with the backends. Asking for it does not
    // make the services, so events can be written or read before any service is used.
    LocalEventSink& sink() {
        if (!sink_) sink_ = std::make_shared<LocalEventSink>(LocalEventFilePath(world_.config()));
        return *sink_;
    }
    void OnWorldShutdown() override {
        // A World that never used a service must not create one just to shut it down; the late
        // frame has the same guard.
        if (!made_) return;
        for (auto* member : Tickables())
            if (member) member->OnWorldShutdown();
    }
    void OnLateFrame() override {
        if (!made_) return;
        // Unscaled time keeps the simulated delays in real seconds even while the game slows or
        // stops its own clock.
        const float dt = world_.time().unscaledDeltaTime;
        for (auto* member : Tickables())
            if (member) member->Tick(dt);
    }

private:
    // Only these three kinds are asked whether they need ticks. The cast gives null for a backend
    // that does not implement ITickable, and also for an empty member, so callers test each
    // pointer.
    std::vector<ITickable*> Tickables() {
        return {dynamic_cast<ITickable*>(set_.advertising.get()), dynamic_cast<ITickable*>(set_.store.get()),
                dynamic_cast<ITickable*>(set_.trackingPrompt.get())};
    }
    ServiceSet MakeDefaults() {
        // Called for its side effect: sink_ must exist before it is handed to the backends below.
        sink();
        if (world_.config().mobile)
            return MakeSimulatedPhoneServices(world_, sink_, SimulationFromConfig(world_.config()));
        return MakeDesktopServices(world_, sink_);
    }
    void Make() {
        set_ = MakeDefaults();
        made_ = true;
        generation_ = ++gLastGeneration;
    }
    void Reset() {
        // Services may call back into each other while they stop: drop them in a fixed order.
        set_.advertising.reset();
        set_.store.reset();
        set_.trackingPrompt.reset();
        set_.social.reset();
        set_.attribution.reset();
        set_.analytics.reset();
        set_.locale.reset();
    }

    World& world_;
    ServiceSet set_;
    std::shared_ptr<LocalEventSink> sink_;
    bool made_ = false;
    uint64_t generation_ = 0;
};

// Works whether or not the World already has the system. The raw pointer is taken before the move,
// because the World owns the object afterwards.
ServicesSystem& SystemOf(World& world) {
    if (auto* s = world.GetSystem<ServicesSystem>()) return *s;
    auto owned = std::make_unique<ServicesSystem>(world);
    auto* raw = owned.get();
    world.AddSystem(std::move(owned));
    return *raw;
}

const SystemRegistrar kServicesSystem{"services", 900, [](World& world, const EngineConfig&) {
                                          return std::make_unique<ServicesSystem>(world);
                                      }};

}  // namespace

ServiceSet& Current() {
    return SystemOf(World::Current()).Get();
}
IAdvertising& Advertising() {
    return *Current().advertising;
}
IStore& Store() {
    return *Current().store;
}
IAnalytics& Analytics() {
    return *Current().analytics;
}
IAttribution& Attribution() {
    return *Current().attribution;
}
ISocial& Social() {
    return *Current().social;
}
IDeviceLocale& Locale() {
    return *Current().locale;
}
ITrackingPrompt& TrackingPrompt() {
    return *Current().trackingPrompt;
}

void Install(World& world, ServiceSet set) {
    SystemOf(world).Install(std::move(set));
}

uint64_t Generation() {
    return SystemOf(World::Current()).generation();
}

LocalEventSink& LocalEvents() {
    return SystemOf(World::Current()).sink();
}

std::string LocalEventFilePath(const EngineConfig& config) {
    // In a browser the events stay in memory: nothing is sent, and the save folder
    // holds only what the player chose.
#ifdef __EMSCRIPTEN__
    (void)config;
    return "";
#else
    if (config.dataDir.empty()) return "";
    // Going through a path built from UTF-8 keeps folder names with non-ASCII letters intact on
    // Windows, and the result is turned back to UTF-8 for the callers. A dataDir of "save" gives
    // analytics.jsonl inside that folder.
    return os::Utf8(os::PathFromUtf8(config.dataDir) / "analytics.jsonl");
#endif
}

const ServiceConfig& Config() {
    // Read once per process, on the first call, and shared by all Worlds. A change to the file
    // afterwards is not seen until the next start.
    static const ServiceConfig config =
        ReadServiceConfig(files::Find("project/services.json").value_or("project/services.json"));
    return config;
}

ServiceConfig ReadServiceConfig(const std::string& path) {
    ServiceConfig c;
    // Receipts are checked against the application id: without one, none is accepted.
    auto noApplicationId = [&] {
        if (c.bundleIdentifier.empty())
            Log::Error("Services: " + path +
                       " names no application id (\"bundleIdentifier\"); every purchase receipt is refused");
    };
    std::string text;
    if (!files::Read(path, text)) {
        Log::Warning("Services: no configuration at " + path + "; ad units and store keys are empty");
        noApplicationId();
        return c;
    }
    try {
        auto j = nlohmann::json::parse(text);
        // A missing key and a value of the wrong type both give an empty string and a warning, so
        // one bad entry does not cost the others. With quiet set, only the warning for a missing
        // key is dropped.
        auto str = [&](const char* key, bool quiet = false) {
            if (!j.contains(key)) {
                if (!quiet) Log::Warning("Services: " + path + ": missing \"" + key + "\"");
                return std::string();
            }
            if (!j[key].is_string()) {
                Log::Warning("Services: " + path + ": \"" + key + "\" is not a string");
                return std::string();
            }
            return j[key].get<std::string>();
        };
        c.rewardAdUnitId = str("rewardAdUnitId");
        c.interstitialAdUnitId = str("interstitialAdUnitId");
        c.bannerAdUnitId = str("bannerAdUnitId");
        c.noAdsProductId = str("noAdsProductId");
        // Quiet because noApplicationId reports an empty id as an error at the end; a warning as
        // well would say it twice.
        c.bundleIdentifier = str("bundleIdentifier", true);
        c.googlePlayPublicKey = str("googlePlayPublicKey");
        c.appStorePublicKey = str("appStorePublicKey");
    } catch (const std::exception& e) {
        Log::Error("Services: " + path + " is not valid JSON (" + e.what() +
                   "); ad units and store keys are empty");
    }
    noApplicationId();
    return c;
}

SimulationOptions SimulationFromConfig(const EngineConfig& config) {
    // Starts from the defaults and changes only what a flag names. Without "ads" the outcome stays
    // Fill, without "region" it stays empty, and ios becomes true only for exactly "ios".
    SimulationOptions o;
    if (auto it = config.extra.find("ads"); it != config.extra.end()) {
        if (it->second == "nofill") o.ads = SimulationOptions::AdOutcome::NoFill;
        if (it->second == "fail") o.ads = SimulationOptions::AdOutcome::Fail;
        if (it->second == "expire") o.ads = SimulationOptions::AdOutcome::Expire;
    }
    if (auto it = config.extra.find("region"); it != config.extra.end()) o.region = it->second;
    if (auto it = config.extra.find("mobile"); it != config.extra.end()) o.ios = it->second == "ios";
    return o;
}

std::optional<std::string> CheckMobilePlatform(const std::string& platform) {
    if (platform == "android" || platform == "ios") return std::nullopt;
    return "--mobile: '" + platform + "' is not accepted (expected android or ios)";
}

std::string_view ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    // Reached only by a value outside the enum, such as a cast integer. The switch has no default,
    // so compilers can warn when a new enumerator is not handled. The views point at literals and
    // stay valid for the whole run.
    return "Unknown";
}

std::string_view ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissingDependency:
            return "UnavailableMissingDependency";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

}  // namespace engine::services
