#pragma once
// Advertising: a rewarded video (pays for a revive once the free ones are used), an
// interstitial (shown on retry) and a banner (in the play scene). Keeps one video
// and one interstitial loaded ahead of need and skips every advertisement for an
// owner of the no-ads product. Off phones the SDK is never started.
//
//   AdsManager::Instance()->ShowRewardAds(RewardAdsType::Revive);  // GAIN_REWARD_ADS follows
//   AdsManager::Instance()->ShowInterstitialAds();
//   AdsManager::Instance()->RequestBannerAd();

#include <string>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Callback.h"
#include "platform/services/Advertising.h"
#include "services/ServiceTypes.h"

namespace duskhouse {

class AdsManager : public Singletone<AdsManager>, public engine::services::IAdvertisingListener {
public:
    AdsManager();

    // Length of the interstitial cool-time wait in seconds (nothing starts it).
    int interstitialAdsCooltime = 0;
    // What the rewarded video now being shown pays for.
    RewardAdsType nowRewardAdsType = RewardAdsType::Empty;
    // Notified when a rewarded video is about to be shown / when it ends, fails or is missing.
    engine::CallbackList<> onLoadingOn;
    engine::CallbackList<> onLoadingOff;
    bool isRewardAdsLoading = false;
    bool isISAdsLoading = false;
    // Only the first element of each is requested and shown; all go to the SDK's plug-ins.
    std::vector<std::string> rewardAdUnitIds;
    std::vector<std::string> interstitialAdUnitIds;
    std::vector<std::string> bannerAdUnitIds;

    bool IsRewardAdsShowing() const { return isRewardAdsShowing_; }

    // Shows a rewarded video paying for the type, or grants it at once to a no-ads
    // owner (GAIN_REWARD_ADS). False only when no video was ready.
    bool ShowRewardAds(RewardAdsType rewardAdsType);
    // Shows an interstitial if one is ready (else requests one for next time).
    void ShowInterstitialAds();
    void RequestBannerAd();
    void DestroyBanner();
    void ShowBanner();
    // Load the next advertisement of that kind unless one is loaded or loading.
    void RequestRewardAds();
    void RequestInterstitialAds();

    // Waits interstitialAdsCooltime real seconds (nothing in the game starts it).
    engine::Sequence InterstitialCooltime();

    // SDK callbacks (main thread).
    void OnSdkInitializedEvent() override;
    void OnRewardedVideoLoadedEvent(const std::string& adUnitId) override;
    void OnRewardedVideoFailedEvent(const std::string& adUnitId, const std::string& error) override;
    void OnRewardedVideoReceivedRewardEvent(const std::string& adUnitId, const std::string& label,
                                            int amount) override;
    void OnRewardedVideoShownEvent(const std::string& adUnitId) override;
    void OnRewardedVideoClosedEvent(const std::string& adUnitId) override;
    void OnRewardedVideoExpiredEvent(const std::string& adUnitId) override;
    void OnRewardedVideoFailedToPlayEvent(const std::string& adUnitId, const std::string& error) override;
    void OnInterstitialFailedEvent(const std::string& adUnitId, const std::string& error) override;
    void OnInterstitialLoadedEvent(const std::string& adUnitId) override;
    void OnInterstitialShownEvent(const std::string& adUnitId) override;
    void OnInterstitialDismissedEvent(const std::string& adUnitId) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void GrantReward();
    void ClearRewardFlags();
    static const std::string& First(const std::vector<std::string>& ids);
    bool NoAdsOwned() const;

    bool isRewardAdsShowing_ = false;
    bool sdkStarted_ = false;
};

}  // namespace duskhouse
