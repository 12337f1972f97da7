/*
 * Drives the simulated ads and store through the game's own managers and judges the outcome by the
 * bus recorder's counts and by the objects the simulation puts on screen. PhoneWorld sets up a
 * mobile ServiceWorld without fakes, adds both managers and runs one frame. Time passes only as
 * frames are run, so a test first waits for the SDK or the store to be ready, then makes its
 * request, presses a simulated button and runs more frames before it reads the result.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"
#include "services/IapManager.h"
#include "services/ServiceTestWorld.h"

using namespace duskhouse;

using namespace servicetest;

namespace {

// A phone on the desktop with the simulated services (not fakes).
struct PhoneWorld : ServiceWorld {
    AdsManager* ads;
    IapManager* iap;
    // The outcome is passed on as the "ads" flag and must be known when the world is built, so it
    // cannot be changed afterwards.
    explicit PhoneWorld(const char* adOutcome = "fill")
        : ServiceWorld(true, true, "", false, std::map<std::string, std::string>{{"ads", adOutcome}}) {
        ads = Add<AdsManager>();
        iap = Add<IapManager>();
        Frame();
    }
    // Counts 60 frames to the second; adding 0.5 rounds to the nearest frame, so 1.5 s gives 90
    // and 5.2 s gives 312.
    void Seconds(float s) { Frame(static_cast<int>(s * 60.0f + 0.5f)); }
    engine::GameObject* Find(const char* path) { return world->FindObject(path); }
    // False means that the object or its button is missing, so asserting the result also checks
    // that the control is there.
    bool Press(const char* path) {
        auto* o = Find(path);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        if (b) b->Press();
        return b != nullptr;
    }
};

}  // namespace

TEST(SimulatedPhone, ARewardedVideoWatchedToTheEndPaysAndClosedEarlyDoesNot) {
    PhoneWorld w;
    w.Seconds(1.5f);  // the SDK starts and a video loads
    ASSERT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    w.Frame();
    ASSERT_TRUE(w.Find("SimulatedRewardedVideo"));
    w.Seconds(2);
    ASSERT_TRUE(w.Press("SimulatedRewardedVideo/Close"));  // forfeits
    w.Frame(2);
    EXPECT_FALSE(w.Find("SimulatedRewardedVideo"));
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 0);

    w.Seconds(1.5f);  // the next video loads
    ASSERT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
    w.Seconds(5.2f);
    // Paid while the video is still open; the same count after Close shows that closing does not
    // pay again.
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 1);
    ASSERT_TRUE(w.Press("SimulatedRewardedVideo/Close"));
    w.Frame(2);
    EXPECT_FALSE(w.Find("SimulatedRewardedVideo"));
    EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_REWARD_ADS), 1);
}

TEST(SimulatedPhone, TheAdFlagDecidesHowVideosTurnOut) {
    {
        // The blocks end one world before the next is built with another flag.
        PhoneWorld w("nofill");
        w.Seconds(1.5f);
        EXPECT_FALSE(w.ads->ShowRewardAds(RewardAdsType::Revive));
        EXPECT_FALSE(w.Find("SimulatedRewardedVideo"));
    }
    {
        PhoneWorld w("fail");
        w.Seconds(1.5f);
        // The request is accepted, and the failure arrives a frame later as a cancel.
        EXPECT_TRUE(w.ads->ShowRewardAds(RewardAdsType::Revive));
        w.Frame();
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_REWARD_ADS), 1);
        EXPECT_FALSE(w.Find("SimulatedRewardedVideo"));
    }
    {
        PhoneWorld w("expire");
        w.Seconds(1.5f);
        // No video is requested here; the cancel comes by itself.
        w.Seconds(3.5f);
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_REWARD_ADS), 1);
    }
}

TEST(SimulatedPhone, TheInterstitialAndTheBannerShowThemselves) {
    PhoneWorld w;
    // Requested before the SDK has had time to start, so the request has to be kept until then.
    w.ads->RequestBannerAd();
    w.Seconds(1.5f);
    EXPECT_TRUE(w.Find("SimulatedBanner"));
    w.ads->ShowInterstitialAds();
    w.Frame();
    ASSERT_TRUE(w.Find("SimulatedInterstitial"));
    w.Seconds(1.1f);
    ASSERT_TRUE(w.Press("SimulatedInterstitial/Close"));
    w.Frame(2);
    EXPECT_FALSE(w.Find("SimulatedInterstitial"));
    w.ads->DestroyBanner();
    w.Frame();
    EXPECT_FALSE(w.Find("SimulatedBanner"));
}

TEST(SimulatedPhone, ThePurchaseSheetBuysWithASignedReceiptOrCancels) {
    // A new world for each answer keeps one round's recorded posts out of the next round's counts.
    for (const char* answer : {"Buy", "Cancel", "Fail"}) {
        SCOPED_TRACE(answer);
        PhoneWorld w;
        w.Seconds(0.6f);  // the store connects
        ASSERT_TRUE(w.iap->IsInitialized());
        w.iap->BuyProduct(IAPProductType::NoAds);
        w.Frame();
        const std::string button = std::string("SimulatedPurchaseSheet/Sheet/") + answer;
        ASSERT_TRUE(w.Press(button.c_str()));
        engine::LogCapture log;
        w.Seconds(0.6f);
        const bool bought = std::string(answer) == "Buy";
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::GAIN_IAP_PRODUCT), bought ? 1 : 0);
        // Cancel and Fail look the same on the bus: one cancel and no gain.
        EXPECT_EQ(w.bus->Count(EVENT_TYPE::CANCEL_IAP_PRODUCT), bought ? 0 : 1);
        EXPECT_EQ(w.data->isPurchasNoAds, bought);
        EXPECT_EQ(log.Contains("Receipt is valid. Contents:"), bought);
        EXPECT_FALSE(w.iap->m_PurchaseInProgress);
    }
}
