/*
 * Runs the ads manager against a fake advertising SDK that notes each call as a line of text, with
 * the SDK's answers fired by hand through its listener. A show sets the pending reward type; the
 * SDK's reward event, or owning no-ads, turns it into a post on the bus, and a failure posts a
 * cancel instead. What counts as correct is read from the bus, the attribution events, the loading
 * flags and the number of recorded calls. On a phone, the loads begin only once InitializeSdk has
 * been called.
 */
#include "services/AdsManager.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "services/ServiceTestWorld.h"

using namespace duskhouse;

using namespace servicetest;

namespace {

// A world with the ads manager started. Ownership is written after the first frame, so it replaces
// whatever start-up left there. Off phones no-ads is owned whatever the argument says:
// AdsWorld(false) owns it, AdsWorld(true) does not, AdsWorld(true, true) does.
struct AdsWorld : ServiceWorld {
    AdsManager* ads;
    explicit AdsWorld(bool mobile, bool ownsNoAds = false) : ServiceWorld(mobile) {
        ads = Add<AdsManager>();
        Frame();
        data->isPurchasNoAds = ownsNoAds || !mobile;
    }
    const std::string& unit() const { return ads->rewardAdUnitIds.front(); }
    // For phone worlds only: elsewhere no listener is registered and the pointer is null.
    void InitializeSdk() { fakes.ads->listener()->OnSdkInitializedEvent(); }
};

// One paid revive reports exactly two events, the show first and then the completion, each naming
// the reward.
void ExpectBothAttributionEvents(const ServiceFakes::FakeAttribution& attribution) {
    // Stops before the indexing below when the count is wrong. It leaves only this helper; the
    // calling test runs on.
    ASSERT_EQ(attribution.events.size(), 2u);
    EXPECT_EQ(attribution.events[0].name, "af_reward_ad_show");
    EXPECT_EQ(attribution.events[1].name, "af_reward_ad_complete");
    for (auto& e : attribution.events) {
        ASSERT_EQ(e.params.size(), 1u);
        EXPECT_EQ(e.params[0].name, "af_param_1");
        EXPECT_EQ(e.params[0].value, "Revive");
    }
}

}  // namespace

TEST(AdsManager, OffPhonesTheSdkNeverStartsAndARevivePaysAtOnce) {
    AdsWorld w(false);
    EXPECT_TRUE(w.fakes.ads->calls.empty());
    EXPECT_EQ(w.fakes.ads->listener(), nullptr);

    EXPECT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    ASSERT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 1);
    EXPECT_EQ(w.bus->posts[0].param.AsRewardAdsType(), RewardAdsType::Revive);
    // The reward is paid inside the call, so the pending type is already cleared with no frame
    // run.
    EXPECT_EQ(w.ads->nowRewardAdsType, RewardAdsType::Empty);
    EXPECT_FALSE(w.fakes.ads->Called("ShowRewardedVideo " + w.unit()));
    ExpectBothAttributionEvents(*w.fakes.attribution);

    w.ads->ShowInterstitialAds();
    w.ads->RequestBannerAd();
    EXPECT_FALSE(w.fakes.ads->Called("ShowInterstitial " + w.ads->interstitialAdUnitIds.front()));
    EXPECT_EQ(w.fakes.ads->Count("RequestBanner " + w.ads->bannerAdUnitIds.front() + " 320x50"), 0u);
}

TEST(AdsManager, ANoAdsOwnerOnAPhoneGetsEveryReviveWithoutAVideo) {
    AdsWorld w(true, true);
    w.InitializeSdk();
    // A video is ready, so its not being shown can only come from owning no-ads.
    w.fakes.ads->rewardedReady = true;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 2);
    EXPECT_EQ(w.fakes.ads->Count("ShowRewardedVideo " + w.unit()), 0u);
    // Two revives at two events each.
    EXPECT_EQ(w.fakes.attribution->events.size(), 4u);

    w.ads->ShowInterstitialAds();
    w.ads->RequestBannerAd();
    EXPECT_EQ(w.fakes.ads->Count("ShowInterstitial " + w.ads->interstitialAdUnitIds.front()), 0u);
    EXPECT_EQ(w.fakes.ads->Count("RequestBanner " + w.ads->bannerAdUnitIds.front() + " 320x50"), 0u);
}

TEST(AdsManager, OnAPhoneTheSdkStartsAndBothKindsLoadAhead) {
    AdsWorld w(true);
    EXPECT_TRUE(w.fakes.ads->Called("Initialize " + w.unit()));
    EXPECT_TRUE(w.fakes.ads->Called("LoadPlugins"));
    w.InitializeSdk();
    EXPECT_TRUE(w.ads->isRewardAdsLoading);
    EXPECT_TRUE(w.ads->isISAdsLoading);
    EXPECT_EQ(w.fakes.ads->Count("LoadRewardedVideo " + w.unit()), 1u);
    EXPECT_EQ(w.fakes.ads->Count("LoadInterstitial " + w.ads->interstitialAdUnitIds.front()), 1u);

    // A second request while one is out sends nothing.
    engine::LogCapture log;
    w.ads->RequestRewardAds();
    // The log line is the sign that the request was turned away by the loading flag, and the load
    // count stays at 1.
    EXPECT_EQ(log.Count("광고 로딩중..."), 1u);
    EXPECT_EQ(w.fakes.ads->Count("LoadRewardedVideo " + w.unit()), 1u);
}

TEST(AdsManager, AWatchedVideoPaysAndAVideoClosedEarlyPaysNothing) {
    AdsWorld w(true);
    w.InitializeSdk();
    int loadingOn = 0, loadingOff = 0;
    w.ads->onLoadingOn.AddListener([&] { ++loadingOn; });
    w.ads->onLoadingOff.AddListener([&] { ++loadingOff; });
    w.fakes.ads->listener()->OnRewardedVideoLoadedEvent(w.unit());
    w.fakes.ads->rewardedReady = true;

    // Closed before the end: no reward, the next video is asked for.
    EXPECT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    EXPECT_TRUE(w.ads->IsRewardAdsShowing());
    EXPECT_EQ(w.fakes.ads->Count("ShowRewardedVideo " + w.unit()), 1u);
    // The video on show is used up, so the SDK has nothing ready when it closes. Closing then
    // sends the second load; the first came from initialization.
    w.fakes.ads->rewardedReady = false;
    w.fakes.ads->listener()->OnRewardedVideoShownEvent(w.unit());
    w.fakes.ads->listener()->OnRewardedVideoClosedEvent(w.unit());
    EXPECT_EQ(w.bus->posts.size(), 0u);
    EXPECT_FALSE(w.ads->IsRewardAdsShowing());
    EXPECT_EQ(w.fakes.ads->Count("LoadRewardedVideo " + w.unit()), 2u);
    EXPECT_EQ(loadingOn, 1);
    EXPECT_EQ(loadingOff, 1);

    // Watched to the end.
    w.fakes.ads->rewardedReady = true;
    // The abandoned show has already reported its own event, which would upset the exact count of
    // two below.
    w.fakes.attribution->events.clear();
    EXPECT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    // The SDK's own label and amount play no part: what is paid is the pending type, Revive.
    w.fakes.ads->listener()->OnRewardedVideoReceivedRewardEvent(w.unit(), "coins", 1);
    ASSERT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 1);
    EXPECT_EQ(w.bus->posts[0].param.AsRewardAdsType(), RewardAdsType::Revive);
    EXPECT_EQ(w.ads->nowRewardAdsType, RewardAdsType::Empty);
    ExpectBothAttributionEvents(*w.fakes.attribution);
}

TEST(AdsManager, NoVideoReadyShowsTheNoticeAndAsksForOne) {
    AdsWorld w(true);
    w.InitializeSdk();
    // Frees the request made at initialization. Without this the loading flag would still be set,
    // and finding it true at the end would not prove that a new request went out.
    w.fakes.ads->listener()->OnRewardedVideoFailedEvent(w.unit(), "no fill");
    // Drops the cancel that the failure posted, so the bus shows only what the show attempt does.
    w.bus->posts.clear();
    engine::LogCapture log;
    EXPECT_FALSE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    EXPECT_TRUE(log.Contains("광고로딩팝업"));
    EXPECT_EQ(w.ads->nowRewardAdsType, RewardAdsType::Empty);
    EXPECT_TRUE(w.ads->isRewardAdsLoading);
    EXPECT_EQ(w.bus->posts.size(), 0u);
    EXPECT_EQ(w.fakes.attribution->events.size(), 1u);  // the show is reported even so
}

TEST(AdsManager, FailuresOfAVideoCancelAndFreeTheRequest) {
    // One SDK event and what it should do: post a cancel, clear the loading flag, both or neither.
    // The lambdas capture nothing, so they fit a plain function pointer.
    struct Case {
        const char* name;
        void (*fire)(engine::services::IAdvertisingListener&, const std::string&);
        bool cancels;
        bool frees;
    };
    const Case cases[] = {
        {"failed", [](auto& l, auto& u) { l.OnRewardedVideoFailedEvent(u, "e"); }, true, true},
        {"failed to play", [](auto& l, auto& u) { l.OnRewardedVideoFailedToPlayEvent(u, "e"); }, true, true},
        {"expired", [](auto& l, auto& u) { l.OnRewardedVideoExpiredEvent(u); }, true, true},
        {"shown", [](auto& l, auto& u) { l.OnRewardedVideoShownEvent(u); }, false, false},
        {"loaded", [](auto& l, auto& u) { l.OnRewardedVideoLoadedEvent(u); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w(true);
        w.InitializeSdk();
        w.fakes.ads->rewardedReady = true;
        w.ads->ShowRewardAds(RewardAdsType::Revive);
        // Set by hand so that each case starts with a request out and clearing it can be seen.
        w.ads->isRewardAdsLoading = true;
        c.fire(*w.fakes.ads->listener(), w.unit());
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_REWARD_ADS), c.cancels ? 1 : 0);
        EXPECT_EQ(w.ads->isRewardAdsLoading, !c.frees);
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 0);
        // The pending type stays for the next show to overwrite.
        EXPECT_EQ(w.ads->nowRewardAdsType, RewardAdsType::Revive);
    }
}

// The loads add up to three: one at initialization, one when the interstitial appears, and one
// when a show finds nothing ready. That last show displays nothing, so the show count stays at 1.
TEST(AdsManager, ARetryShowsALoadedInterstitialOrAsksForOneForNextTime) {
    AdsWorld w(true);
    w.InitializeSdk();
    const std::string unit = w.ads->interstitialAdUnitIds.front();
    w.fakes.ads->listener()->OnInterstitialLoadedEvent(unit);
    EXPECT_FALSE(w.ads->isISAdsLoading);

    w.fakes.ads->interstitialReady = true;
    w.ads->ShowInterstitialAds();
    EXPECT_EQ(w.fakes.ads->Count("ShowInterstitial " + unit), 1u);
    w.fakes.ads->interstitialReady = false;
    w.fakes.ads->listener()->OnInterstitialShownEvent(unit);
    EXPECT_EQ(w.fakes.ads->Count("LoadInterstitial " + unit), 2u);  // the next one loads during this one
    w.fakes.ads->listener()->OnInterstitialDismissedEvent(unit);

    engine::LogCapture log;
    w.ads->ShowInterstitialAds();
    EXPECT_EQ(log.Count("전면 광고 표시 False"), 1u);
    EXPECT_EQ(w.fakes.ads->Count("ShowInterstitial " + unit), 1u);
    EXPECT_EQ(w.fakes.ads->Count("LoadInterstitial " + unit), 3u);
}

// The banner is requested without waiting for the SDK's initialized event, unlike the rewarded
// video and interstitial loads.
TEST(AdsManager, TheBannerIsRequestedAtTheBottomAndCanBeRemoved) {
    AdsWorld w(true);
    const std::string unit = w.ads->bannerAdUnitIds.front();
    w.ads->RequestBannerAd();
    EXPECT_TRUE(w.fakes.ads->Called("RequestBanner " + unit + " 320x50"));
    w.ads->DestroyBanner();
    EXPECT_TRUE(w.fakes.ads->Called("DestroyBanner " + unit));
}
