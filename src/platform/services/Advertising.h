#pragma once
// The advertising SDK as the game sees it: rewarded video, interstitial and banner
// units. Requests are answered later through the listener, always on the main
// thread (a backend whose SDK reports on another thread hands the calls over first).

#include <string>
#include <vector>

namespace engine::services {

struct AdUnitConfig {
    std::vector<std::string> rewarded;
    std::vector<std::string> interstitial;
    std::vector<std::string> banner;
};

enum class BannerPosition { BottomCenter, TopCenter };

struct AdSize {
    int width = 320;
    int height = 50;
};

// The twelve SDK callbacks. Each receives the ad unit id.
class IAdvertisingListener {
public:
    virtual ~IAdvertisingListener() = default;
    virtual void OnSdkInitializedEvent() = 0;
    virtual void OnRewardedVideoLoadedEvent(const std::string& adUnitId) = 0;
    virtual void OnRewardedVideoFailedEvent(const std::string& adUnitId, const std::string& error) = 0;
    virtual void OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId, const std::string& label,
                                                    int amount) = 0;
    virtual void OnRewardedVideoShownEvent(const std::string& adUnitId) = 0;
    virtual void OnRewardedVideoClosedEvent(const std::string& adUnitId) = 0;
    virtual void OnRewardedVideoExpiredEvent(const std::string& adUnitId) = 0;
    virtual void OnRewardedVideoFailedToPlayEvent(const std::string& adUnitId, const std::string& error) = 0;
    virtual void OnInterstitialFailedEvent(const std::string& adUnitId, const std::string& error) = 0;
    virtual void OnInterstitialLoadedEvent(const std::string& adUnitId) = 0;
    virtual void OnInterstitialShownEvent(const std::string& adUnitId) = 0;
    virtual void OnInterstitialDismissedEvent(const std::string& adUnitId) = 0;
};

class IAdvertising {
public:
    virtual ~IAdvertising() = default;
    // Starts the SDK; OnSdkInitializedEvent follows once it is ready.
    virtual void Initialize(const std::string& adUnitId) = 0;
    // Hands every unit of each kind to the SDK's plug-ins.
    virtual void LoadPlugins(const AdUnitConfig& units) = 0;
    // Where the callbacks go; null stops them. The listener must outlive its registration.
    virtual void SetListener(IAdvertisingListener* listener) = 0;
    virtual IAdvertisingListener* listener() const = 0;

    virtual bool IsRewardedVideoReady(const std::string& adUnitId) = 0;
    virtual void LoadRewardedVideo(const std::string& adUnitId) = 0;
    virtual void ShowRewardedVideo(const std::string& adUnitId) = 0;

    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void RequestBanner(const std::string& adUnitId, BannerPosition position, AdSize maxSize) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    // Whether the SDK may use the device's location (consent switch).
    virtual void SetLocationEnabled(bool enabled) = 0;
};

}  // namespace engine::services
