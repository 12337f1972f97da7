/*
 * Requests go out to the advertising service and results come back as listener callbacks on the
 * same object. On a phone, Start registers the listener and initializes; the initialized callback
 * then requests the first rewarded video and interstitial. The loading flags block a second
 * request until a callback or a show clears them. nowRewardAdsType carries what the video pays for
 * from ShowRewardAds to GrantReward, which announces it on the event bus. Owners of the no-ads
 * product go straight to GrantReward.
 */
#include "services/AdsManager.h"

#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/services/Services.h"
#include "services/ServiceNotices.h"
#include "ui/LocalizationManager.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
namespace svc = engine::services;

namespace {
void SendAttribution(const char* name, RewardAdsType type) {
    const svc::EventParameter param{"af_param_1", std::string(ToString(type))};
    svc::Attribution().SendEvent(name, std::span(&param, 1));
}
}  // namespace

AdsManager::AdsManager() {
    const auto& config = svc::Config();
    rewardAdUnitIds = {config.rewardAdUnitId};
    interstitialAdUnitIds = {config.interstitialAdUnitId};
    bannerAdUnitIds = {config.bannerAdUnitId};
}

void AdsManager::Awake() {
    AwakeSingletone();
}

const std::string& AdsManager::First(const std::vector<std::string>& ids) {
    // A reference is returned, so the fallback for an empty list must outlive the call; hence the
    // static.
    static const std::string none;
    return ids.empty() ? none : ids.front();
}

// While there is no DataManager this answers false, so the player counts as not owning the
// product.
bool AdsManager::NoAdsOwned() const {
    auto* data = DataManager::Instance();
    return data && data->isPurchasNoAds;
}

void AdsManager::Start() {
    if (!engine::Device::IsMobile()) return;
    auto& ads = svc::Advertising();
    // Set before Initialize so that the initialized callback has a listener even if it comes at
    // once.
    ads.SetListener(this);
    sdkStarted_ = true;
    ads.Initialize(First(rewardAdUnitIds));
    ads.LoadPlugins({rewardAdUnitIds, interstitialAdUnitIds, bannerAdUnitIds});
}

void AdsManager::OnDestroy() {
    if (!sdkStarted_) return;
    auto& ads = svc::Advertising();
    if (ads.listener() == this) ads.SetListener(nullptr);
}

void AdsManager::OnSdkInitializedEvent() {
    engine::Log::Info("Ads SDK initialized");
    // Old flags are cleared first, since both requests below return early while their loading flag
    // is set.
    isRewardAdsShowing_ = false;
    isRewardAdsLoading = false;
    isISAdsLoading = false;
    RequestRewardAds();
    RequestInterstitialAds();
}

void AdsManager::RequestRewardAds() {
    auto& ads = svc::Advertising();
    const bool ready = ads.IsRewardedVideoReady(First(rewardAdUnitIds));
    if (isRewardAdsLoading) {
        if (!ready) engine::Log::Info("광고 로딩중...");
        return;
    }
    if (ready) return;
    engine::Log::Info("광고 로딩 시작...");
    // Raised before the load call, so a callback arriving inside that call can clear it. The other
    // way round, the flag would stay set and block later requests.
    isRewardAdsLoading = true;
    ads.LoadRewardedVideo(First(rewardAdUnitIds));
}

void AdsManager::RequestInterstitialAds() {
    auto& ads = svc::Advertising();
    const bool ready = ads.IsInterstitialReady(First(interstitialAdUnitIds));
    if (isISAdsLoading) {
        if (!ready) engine::Log::Info("전면 광고 로딩중...");
        return;
    }
    if (ready) return;
    engine::Log::Info("전면 광고 로딩 시작...");
    isISAdsLoading = true;
    ads.LoadInterstitial(First(interstitialAdUnitIds));
}

bool AdsManager::ShowRewardAds(RewardAdsType rewardAdsType) {
    // Sent for each attempt, including one by a no-ads owner or one that finds no video ready.
    SendAttribution("af_reward_ad_show", rewardAdsType);
    if (NoAdsOwned()) {
        nowRewardAdsType = rewardAdsType;
        // This path skips onLoadingOn, yet GrantReward still invokes onLoadingOff, so its
        // listeners must accept an off without an on.
        GrantReward();
        return true;
    }
    onLoadingOn.Invoke();
    isRewardAdsShowing_ = true;
    auto& ads = svc::Advertising();
    if (ads.IsRewardedVideoReady(First(rewardAdUnitIds))) {
        // Must be set before the show, as GrantReward reads it when the reward callback arrives.
        nowRewardAdsType = rewardAdsType;
        ads.ShowRewardedVideo(First(rewardAdUnitIds));
        isRewardAdsLoading = false;
        return true;
    }
    onLoadingOff.Invoke();
    ServiceNotices::OpenSimpleNotice(Translate("광고로딩팝업"));
    // Starts a load so that a later attempt can succeed; this one is over and returns false.
    RequestRewardAds();
    nowRewardAdsType = RewardAdsType::Empty;
    return false;
}

void AdsManager::GrantReward() {
    onLoadingOff.Invoke();
    isRewardAdsShowing_ = false;
    engine::Log::Info("OnRewardedVideoReceivedRewardEvent");
    // Copied so that the bus event and the attribution event carry the same type even if a bus
    // listener changes nowRewardAdsType.
    const RewardAdsType paid = nowRewardAdsType;
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::GAIN_REWARD_ADS, this, paid);
    SendAttribution("af_reward_ad_complete", paid);
    nowRewardAdsType = RewardAdsType::Empty;
    // A no-ads owner never started the SDK off phones; asking it for a video then is harmless.
    RequestRewardAds();
}

void AdsManager::ClearRewardFlags() {
    isRewardAdsShowing_ = false;
    isRewardAdsLoading = false;
}

void AdsManager::OnRewardedVideoReceivedRewardEvent(const std::string&, const std::string&, int) {
    GrantReward();
}

void AdsManager::OnRewardedVideoLoadedEvent(const std::string&) {
    engine::Log::Info("OnRewardedVideoLoadedEvent");
    ClearRewardFlags();
}

void AdsManager::OnRewardedVideoFailedEvent(const std::string&, const std::string& error) {
    onLoadingOff.Invoke();
    engine::Log::Info("OnRewardedVideoFailedEvent  " + error);
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::CANCEL_REWARD_ADS, this);
    ClearRewardFlags();
}

void AdsManager::OnRewardedVideoFailedToPlayEvent(const std::string&, const std::string&) {
    engine::Log::Info("OnRewardedVideoFailedToPlayEvent");
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::CANCEL_REWARD_ADS, this);
    ClearRewardFlags();
}

void AdsManager::OnRewardedVideoExpiredEvent(const std::string&) {
    engine::Log::Info("OnRewardedVideoExpiredEvent");
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::CANCEL_REWARD_ADS, this);
    ClearRewardFlags();
}

void AdsManager::OnRewardedVideoShownEvent(const std::string&) {
    engine::Log::Info("OnRewardedVideoShownEvent");
}

void AdsManager::OnRewardedVideoClosedEvent(const std::string&) {
    onLoadingOff.Invoke();
    engine::Log::Info("OnRewardedVideoClosedEvent");
    ClearRewardFlags();
    RequestRewardAds();
}

// A call either shows or requests. If no interstitial is ready, nothing is shown this time, and
// the one requested waits for a later call.
void AdsManager::ShowInterstitialAds() {
    if (NoAdsOwned()) return;
    auto& ads = svc::Advertising();
    const bool ready = ads.IsInterstitialReady(First(interstitialAdUnitIds));
    engine::Log::Info(std::string("전면 광고 표시 ") + (ready ? "True" : "False"));
    if (ready)
        ads.ShowInterstitial(First(interstitialAdUnitIds));
    else
        RequestInterstitialAds();
}

void AdsManager::OnInterstitialFailedEvent(const std::string&, const std::string&) {
    engine::Log::Info("OnInterstitialFailedEvent");
    // No retry happens here; the next ShowInterstitialAds that finds nothing ready requests again.
    isISAdsLoading = false;
}

void AdsManager::OnInterstitialLoadedEvent(const std::string&) {
    engine::Log::Info("OnInterstitialLoadedEvent");
    isISAdsLoading = false;
}

void AdsManager::OnInterstitialShownEvent(const std::string&) {
    engine::Log::Info("OnInterstitialShownEvent");
    // The replacement is requested as soon as this one is on screen, so it can load in the
    // meantime. The flag has to be down first or the request would return early.
    isISAdsLoading = false;
    RequestInterstitialAds();
}

void AdsManager::OnInterstitialDismissedEvent(const std::string&) {
    engine::Log::Info("OnInterstitialDismissedEvent");
    isISAdsLoading = false;
}

void AdsManager::RequestBannerAd() {
    if (NoAdsOwned()) return;
    engine::Log::Info("배너광고 요청");
    svc::Advertising().RequestBanner(First(bannerAdUnitIds), svc::BannerPosition::BottomCenter, {320, 50});
}

void AdsManager::DestroyBanner() {
    svc::Advertising().DestroyBanner(First(bannerAdUnitIds));
}

void AdsManager::ShowBanner() {
    svc::Advertising().ShowBanner(First(bannerAdUnitIds));
}

engine::Sequence AdsManager::InterstitialCooltime() {
    // The cool time is read when the wait starts, so changing it later does not alter a running
    // wait.
    co_await engine::WaitRealSeconds{static_cast<float>(interstitialAdsCooltime)};
}

DH_REGISTER_COMPONENT(AdsManager, Singletone<AdsManager>) {
    t.Field<&AdsManager::interstitialAdsCooltime>("interstitialAdsCooltime");
    t.Field<&AdsManager::nowRewardAdsType>("nowRewardAdsType");
    t.Field<&AdsManager::onLoadingOn>("onLoadingOn");
    t.Field<&AdsManager::onLoadingOff>("onLoadingOff");
    t.Op<&AdsManager::ShowInterstitialAds>("ShowInterstitialAds");
    t.Op<&AdsManager::RequestBannerAd>("RequestBannerAd");
    t.Op<&AdsManager::DestroyBanner>("DestroyBanner");
    t.Op<&AdsManager::ShowBanner>("ShowBanner");
    t.Op<&AdsManager::RequestRewardAds>("RequestRewardAds");
    t.Op<&AdsManager::RequestInterstitialAds>("RequestInterstitialAds");
}

}  // namespace duskhouse
