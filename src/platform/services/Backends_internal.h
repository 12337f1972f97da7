#pragma once
// The backends behind Services.h (not for game code).

#include <memory>

#include "platform/services/LocalEventSink.h"
#include "platform/services/Services.h"

namespace engine {
class Settings;
}

namespace engine::services {

// Where the local services keep their consent switches in the stored settings (1 on,
// 0 off; absent: on), so a refusal holds from the first event of every later start.
inline constexpr const char* kAnalyticsCollectionKey = "analyticsCollectionEnabled";
inline constexpr const char* kAttributionTrackingKey = "attributionTrackingEnabled";

// Analytics and attribution into the local event file (desktop and simulated phone),
// their consent switches kept in `store` (none: for this run only).
std::unique_ptr<IAnalytics> MakeLocalAnalytics(Settings* store, std::shared_ptr<LocalEventSink> sink);
std::unique_ptr<IAttribution> MakeLocalAttribution(Settings* store, std::shared_ptr<LocalEventSink> sink);
// The region of --region, else the system locale's country ("" when it has none).
std::unique_ptr<IDeviceLocale> MakeSystemLocale(const EngineConfig& config);

// What ships on the desktop: no ads, no store, no tracking prompt, a local social stand-in.
ServiceSet MakeDesktopServices(World& world, std::shared_ptr<LocalEventSink> sink);
// A phone on the desktop (--mobile): ads and a store that show themselves on screen.
ServiceSet MakeSimulatedPhoneServices(World& world, std::shared_ptr<LocalEventSink> sink,
                                      const SimulationOptions& options);

// Called once per frame after the game's updates (the simulation's clocks and screens).
class ITickable {
public:
    virtual ~ITickable() = default;
    virtual void Tick(float unscaledDeltaTime) = 0;
    // The world's objects go next: forget them (and stop calling the game).
    virtual void OnWorldShutdown() = 0;
};

}  // namespace engine::services
