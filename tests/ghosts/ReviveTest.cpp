/*
 * Checks the revive and retry paths of the game-over screen without a house or a ghost. Each test
 * opens the panel through the controller, calls the button handlers directly and, where a revive
 * has to be paid for, fires the advertising callback itself. Results are read from the recorded
 * events, the retry counter and its saved setting, the panel and its text, and the calls the
 * service fakes have kept. The free and paid allowances are handed to ReviveWorld, which sets them
 * before the first catch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameOverTestWorld.h"
#include "core/DataManager.h"
#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "services/AdsManager.h"
#include "services/EventLogManager.h"
#include "services/ServiceFakes.h"
#include "world/Object_Fireplace.h"
#include "world/Object_FishBowl.h"
#include "world/Object_Frame.h"
#include "world/Object_TV.h"

using namespace duskhouse;

using namespace gameovertest;

namespace {

// The allowance line's count part, "(left/total)".
std::string CountOf(const std::string& text) {
    // Cuts out what stands between the markers: "...<b>(2/3)</b>" gives "2/3". The opening marker
    // is four characters long, hence the 4 in both the start and the length.
    auto open = text.find("<b>(");
    auto close = text.find(")</b>");
    // Without both markers the whole text comes back behind a "?", so the comparison fails and
    // shows what was there.
    if (open == std::string::npos || close == std::string::npos) return "?" + text;
    return text.substr(open + 4, close - open - 4);
}

// The screen with the data store and the advertising and analytics managers on fakes.
struct ReviveWorld : ScreenWorld {
    ReviveWorld(bool mobile, int freeRevives, int rewardRevives) : ScreenWorld(mobile) {
        // Installed before the managers below are added, so that these start up against the fakes.
        fakes = ServiceFakes::Install(world);
        fakes.ads->rewardedReady = true;
        auto* managers = world.FindObject("Managers");
        data = managers->AddComponent<DataManager>();
        managers->AddComponent<AdsManager>();
        managers->AddComponent<EventLogManager>();
        controller->freeReviveCount = freeRevives;
        controller->rewardReviveCount = rewardRevives;
        // One frame lets the added managers start before a test makes its first catch.
        world.Frame();
    }
    void Catch() { controller->ActiveGameOverPanel(GhostType::MOM); }
    // The video watched to its end.
    void PayOut() { fakes.ads->listener()->OnRewardedVideoReceivedRewardEvent("", "", 1); }
    // A reward event for something else, or a stray one.
    void Post(RewardAdsType type) {
        // Goes straight to the event library, past the advertising manager, whereas PayOut comes
        // in through the fake's listener as a real video would.
        EventLibrary::Instance()->PostNotification(EVENT_TYPE::GAIN_REWARD_ADS, nullptr, type);
    }
    int AdCalls(const std::string& prefix) const {
        int n = 0;
        // A call counts when it begins with the prefix, whatever is recorded after it; `Sent`
        // below compares the whole name.
        for (auto& c : fakes.ads->calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    int Sent(const std::string& name) const {
        int n = 0;
        for (auto& e : fakes.analytics->events) n += e.name == name;
        return n;
    }
    ServiceFakes::Set fakes{};
    DataManager* data = nullptr;
};

}  // namespace

TEST(Revive, ThePhoneAllowanceRunsFreeThenPaidThenNone) {
    ReviveWorld w(true, 2, 3);
    struct Step {
        const char* key;
        const char* count;
        bool paid;
    };
    // Two free revives and then three paid ones. The count is what is left when the panel opens,
    // so it starts again at "3/3" once the free ones are used up.
    const Step steps[] = {{"게임오버무료부활", "2/2", false},
                          {"게임오버무료부활", "1/2", false},
                          {"게임오버광고부활", "3/3", true},
                          {"게임오버광고부활", "2/3", true},
                          {"게임오버광고부활", "1/3", true}};
    int revives = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.count);
        w.Catch();
        const std::string text = w.reviveText->text;
        EXPECT_EQ(text.rfind(s.key, 0), 0u) << text;
        EXPECT_EQ(CountOf(text), s.count);
        ASSERT_TRUE(w.reviveButton->activeSelf());
        w.controller->ClickLoadSavePoint();
        if (s.paid) {
            // Waits for the video: nothing until the reward arrives.
            EXPECT_TRUE(w.controller->isGameOver);
            // `revives` has not been raised for this step yet, so in the third step the event
            // count must still be 2 after the click.
            EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_REVIVE), revives);
            w.PayOut();
        }
        ++revives;
        EXPECT_FALSE(w.controller->isGameOver);
        EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_REVIVE), revives);
        // The count is kept in memory and in the saved settings, and both must follow each revive.
        EXPECT_EQ(w.data->retryCount, revives);
        EXPECT_EQ(w.world.settings().GetInt(SettingsKeys::allRetryCount, 0), revives);
        w.Seconds(0.2f);
    }
    EXPECT_FALSE(w.reviveButton->activeSelf());
    // The text is refreshed when a panel comes up, not right after a revive.
    EXPECT_EQ(CountOf(w.reviveText->text), "1/3");
    EXPECT_EQ(w.Sent("game_over"), 5);
    EXPECT_EQ(w.Sent("click_retry_ads"), 3) << "only the paid revives";
    EXPECT_EQ(w.AdCalls("ShowRewardedVideo"), 3);
}

TEST(Revive, TheDesktopHasOneAllowanceOfBothCounts) {
    // Two free and one paid make a single allowance of three, shown as "3/3" from the start.
    ReviveWorld w(false, 2, 1);
    for (const char* count : {"3/3", "2/3", "1/3"}) {
        w.Catch();
        EXPECT_EQ(w.reviveText->text.rfind("게임오버스팀부활\n", 0), 0u);
        EXPECT_EQ(CountOf(w.reviveText->text), count);
        w.controller->ClickLoadSavePoint();  // through the advertising manager, which grants at once
        EXPECT_FALSE(w.controller->isGameOver);
    }
    EXPECT_FALSE(w.reviveButton->activeSelf());
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_REVIVE), 3);
    EXPECT_EQ(w.AdCalls("ShowRewardedVideo"), 0) << "no video on the desktop";
    // On the desktop all three are logged as such clicks, because all three go through the
    // advertising manager; on the phone the free ones are not.
    EXPECT_EQ(w.Sent("click_retry_ads"), 3);
}

TEST(Revive, NoFreeRevivesStillGivesOneFreeBeforeTheVideos) {
    ReviveWorld w(true, 0, 2);
    w.Catch();
    EXPECT_EQ(CountOf(w.reviveText->text), "0/0");
    // With a free count of 0 the line reads "0/0", yet this click revives at once, with no video.
    // Just then does the free part end, leaving the full paid count of 2.
    w.controller->ClickLoadSavePoint();
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_REVIVE), 1);
    EXPECT_TRUE(w.controller->isEndedFreeRevive);
    EXPECT_EQ(w.controller->remainRevieveCount, 2);
}

TEST(Revive, DoublePressesLateRewardsAndOtherRewardsReviveOnceAndLogALine) {
    ReviveWorld w(true, 1, 1);
    w.Catch();
    {
        LogCapture log;
        w.controller->ClickLoadSavePoint();
        // The first click has closed the screen, so this one finds no game over showing: it logs a
        // line and spends nothing.
        w.controller->ClickLoadSavePoint();
        EXPECT_EQ(log.Count("revive pressed with no game over showing", true), 1u);
    }
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_REVIVE), 1);

    w.Catch();
    w.controller->ClickLoadSavePoint();  // asks for a video
    w.Post(RewardAdsType::Empty);        // pays for something else
    EXPECT_TRUE(w.controller->isGameOver);
    w.PayOut();
    {
        LogCapture log;
        // The payout before it has revived the child already. This one must leave the event count,
        // the retry counter and the saved setting at 2.
        w.Post(RewardAdsType::Revive);  // a second payout after the screen closed
        EXPECT_EQ(log.Count("reward arrived with no game over showing", true), 1u);
    }
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_REVIVE), 2);
    EXPECT_EQ(w.data->retryCount, 2);
    EXPECT_EQ(w.world.settings().GetInt(SettingsKeys::allRetryCount, 0), 2);
}

TEST(Revive, ReviveHidesThePanelAndTheEndPanelAndTheNoAdsPurchaseRefreshesTheLine) {
    ReviveWorld w(true, 2, 1);
    w.Catch();
    w.controller->ControlActiveEndPanel(true);
    w.Seconds(0.6f);
    w.controller->ClickLoadSavePoint();
    EXPECT_EQ(w.ActivePanels(), 0);
    EXPECT_FALSE(w.endPanel->activeSelf());
    // Time for the dark backdrop to fade out completely.
    w.Seconds(1.1f);
    EXPECT_FLOAT_EQ(w.backImage->color.a, 0.0f);

    // One of the two free revives is spent, but the line still shows the count from the last
    // catch. The purchase event makes it catch up to "1/2".
    EXPECT_EQ(CountOf(w.reviveText->text), "2/2");
    EventLibrary::Instance()->PostNotification(EVENT_TYPE::GAIN_IAP_PRODUCT, nullptr, IAPProductType::NoAds);
    EXPECT_EQ(CountOf(w.reviveText->text), "1/2");
}

// The props' shared flags as a played game leaves them, put back as they were after.
struct PlayedProps {
    // The member initialisers save the flags before the constructor body overwrites them. They are
    // static and shared by the whole test program, so the destructor has to put them back.
    bool fire = Object_Fireplace::isOn, bowl = Object_FishBowl::isDrop, fish = Object_FishBowl::isDeathFish,
         frame = Object_Frame::isDrop, tv = Object_TV::isOn;
    PlayedProps() {
        Object_Fireplace::isOn = false;
        Object_FishBowl::isDrop = Object_FishBowl::isDeathFish = Object_Frame::isDrop = true;
        Object_TV::isOn = true;
    }
    ~PlayedProps() {
        Object_Fireplace::isOn = fire, Object_FishBowl::isDrop = bowl, Object_FishBowl::isDeathFish = fish;
        Object_Frame::isDrop = frame, Object_TV::isOn = tv;
    }
    static bool AsAtTheStart() {
        // The television is left out, because a retry keeps its state.
        return Object_Fireplace::isOn && !Object_FishBowl::isDrop && !Object_FishBowl::isDeathFish &&
               !Object_Frame::isDrop;
    }
};

TEST(Retry, ResetsThePropsAndTheChildShowsALoadedInterstitialAndAsksForThePlayScene) {
    // Declared before the world, so it is destroyed after it, and the flags are restored once no
    // prop is left to change them.
    PlayedProps props;
    ReviveWorld w(true, 1, 1);
    // The test reports the service as initialised and an interstitial as loaded before the retry
    // asks for one.
    w.fakes.ads->listener()->OnSdkInitializedEvent();
    w.fakes.ads->interstitialReady = true;
    w.Catch();
    LogCapture log;
    w.controller->ClickRetry();
    // The second click comes while the first retry is under way, so there is still one analytics
    // event and one interstitial, plus a log line.
    w.controller->ClickRetry();
    EXPECT_EQ(w.Sent("click_retry_start"), 1);
    EXPECT_EQ(w.AdCalls("ShowInterstitial"), 1);
    EXPECT_EQ(log.Count("retry already under way", true), 1u);
    EXPECT_TRUE(PlayedProps::AsAtTheStart());
    EXPECT_TRUE(Object_TV::isOn) << "the television keeps its state";
    // The click just asks for the scene; the change is carried out during this frame.
    w.world.Frame();
    EXPECT_EQ(w.world.activeScene().name, "InGame") << "the play scene is loaded";
}
