#pragma once
// The analytics and attribution services. Events are a name and ordered
// (name, text) parameters.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine::services {

struct EventParameter {
    std::string name;
    std::string value;
};

// Outcome of the analytics start-up check; 0 means the service can be used.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissingDependency,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

// The analytics service's application object.
struct AnalyticsApp {
    std::string name;
};

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    // Starts the dependency check. `done` runs ON A WORKER THREAD.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual std::shared_ptr<AnalyticsApp> DefaultInstance() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Main thread; cheap: writing or sending happens off it.
    virtual void LogEvent(std::string_view name, std::span<const EventParameter> parameters) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
};

class IAttribution {
public:
    virtual ~IAttribution() = default;
    // Starts tracking installs and events under this user id.
    virtual void StartTracking(const std::string& customerUserId) = 0;
    virtual void SendEvent(std::string_view name, std::span<const EventParameter> parameters) = 0;
    // The consent switch: off stops tracking the user.
    virtual void SetTrackingEnabled(bool enabled) = 0;
};

// The social SDK.
class ISocial {
public:
    virtual ~ISocial() = default;
    virtual bool IsInitialized() const = 0;
    // initCallback when start-up ends; onHide(false) when the SDK covers the game, (true) after.
    virtual void Init(std::function<void()> initCallback, std::function<void(bool isGameShown)> onHide) = 0;
    virtual void ActivateApp() = 0;
};

}  // namespace engine::services
