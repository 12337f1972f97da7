#pragma once
// The device-locale plug-in and the phone OS's tracking-authorisation prompt.

#include <functional>
#include <string>

namespace engine::services {

class IDeviceLocale {
public:
    virtual ~IDeviceLocale() = default;
    // Two upper-case letters ("KR", "DE", "US"); may be empty when unknown.
    virtual std::string RegionCode() = 0;
};

enum class AuthorizationStatus : int { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

class ITrackingPrompt {
public:
    virtual ~ITrackingPrompt() = default;
    // False where the OS has no such prompt (everything below then does nothing).
    virtual bool IsSupported() const = 0;
    virtual AuthorizationStatus TrackingAuthorizationStatus() = 0;
    // Shows the OS prompt once; `done` runs on the main thread with the answer.
    virtual void RequestTrackingAuthorization(std::function<void(AuthorizationStatus)> done) = 0;
    virtual std::string IdentifierForAdvertising() = 0;
    virtual void UpdateConversionValue(int value) = 0;
    virtual void RegisterAppForAdNetworkAttribution() = 0;
};

}  // namespace engine::services
