#pragma once
// The outside services of the current World, chosen when first asked for:
//   - desktop (the shipped build): advertising never starts, purchases are not
//     available, analytics and attribution go to a local JSON-lines file;
//   - simulated phone (--mobile): ads and a store that show themselves on screen,
//     the region of --region, the tracking prompt with --mobile ios;
//   - whatever a test installs (fakes).
// Game code reaches the services only through these interfaces.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/services/DevicePrompts.h"
#include "platform/services/Purchases.h"

namespace engine {
class World;
struct EngineConfig;
}  // namespace engine

namespace engine::services {

struct ServiceSet {
    std::unique_ptr<IAdvertising> advertising;
    std::unique_ptr<IStore> store;
    std::unique_ptr<IAnalytics> analytics;
    std::unique_ptr<IAttribution> attribution;
    std::unique_ptr<ISocial> social;
    std::unique_ptr<IDeviceLocale> locale;
    std::unique_ptr<ITrackingPrompt> trackingPrompt;
};

// The current World's services (made from its configuration on first use).
ServiceSet& Current();
IAdvertising& Advertising();
IStore& Store();
IAnalytics& Analytics();
IAttribution& Attribution();
ISocial& Social();
IDeviceLocale& Locale();
ITrackingPrompt& TrackingPrompt();

// Replaces the world's services; members left empty get the configuration's own.
void Install(World& world, ServiceSet set);
// Changes whenever a set of services is made or installed (in any World), so state kept
// across scenes can tell that the services it knew are gone.
uint64_t Generation();

// The published application's service configuration (assets/project/services.json).
struct ServiceConfig {
    std::string rewardAdUnitId;
    std::string interstitialAdUnitId;
    std::string bannerAdUnitId;
    std::string noAdsProductId;
    std::string bundleIdentifier;
    std::string googlePlayPublicKey;  // PEM, SubjectPublicKeyInfo
    std::string appStorePublicKey;    // PEM
};
const ServiceConfig& Config();
// Reads a configuration file; what is missing or unusable stays empty, with a line saying so.
ServiceConfig ReadServiceConfig(const std::string& path);

// The phone simulation's choices, from the flags.
struct SimulationOptions {
    enum class AdOutcome { Fill, NoFill, Fail, Expire };
    AdOutcome ads = AdOutcome::Fill;
    std::string region;  // "" : the system's region
    bool ios = false;
};
// The phone named after --mobile (android or ios): nothing, or the error line.
std::optional<std::string> CheckMobilePlatform(const std::string& platform);
SimulationOptions SimulationFromConfig(const EngineConfig& config);

// Where the desktop and simulated backends write analytics and attribution events
// ("<dataDir>/analytics.jsonl"; "" without a data directory), and the writer itself.
std::string LocalEventFilePath(const EngineConfig& config);
class LocalEventSink;
LocalEventSink& LocalEvents();

}  // namespace engine::services
