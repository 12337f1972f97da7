// The services as played: the shipped title on a simulated phone, driven by input scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "core/SettingsKeys.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/services/LocalEventSink.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/EventLogManager.h"
#include "services/IapManager.h"
#include "services/PermissionManager.h"
#include "ui/PopUp.h"
#include "ui/PopUp_Setting.h"

using namespace duskhouse;

namespace fs = std::filesystem;
using Orbis::Content::PermissionManager;

namespace {

// Where the notice's controls are on the 1280 x 720 test screen.
constexpr const char* kTapAllAgree = "0 pointer press 455 553\n2 pointer release 455 553\n";
// The first tap ticks only the first clause and the second presses start, so the other clause
// stays unticked; in the EU notice this saves "175;True;192;False;".
constexpr const char* kTapFirstClauseThenStart =
    "0 pointer press 316 240\n2 pointer release 316 240\n10 pointer press 828 553\n12 pointer release 828 "
    "553\n";

// Holds at most one running world, while the data directory lasts for the whole test. Calling
// Start again therefore acts as a later launch of the same installation, with its saved settings
// and its event file still there.
class ServicesPlay : public ::testing::Test {
protected:
    // The test's name is part of the path, so two tests of this fixture never share settings or
    // event files, even when run side by side.
    fs::path dir =
        fs::temp_directory_path() /
        ("dh-play-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was aborted may have left its directory behind, and saved answers in it would
    // suppress the notice.
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override {
        // The world goes first, so nothing of it still uses the directory when that is deleted.
        world.reset();
        fs::remove_all(dir);
    }
    // One start of the game on a simulated phone in `region`, at the title.
    void Start(const char* region) {
        // Assigning the new world alone would construct it while the old one was still alive; the
        // reset keeps the two launches from overlapping.
        world.reset();
        engine::EngineConfig c;
        c.headless = true;
        c.dataDir = dir.string();
        c.mobile = true;
        c.language = "en";
        c.extra["region"] = region;
        world = std::make_unique<engine::World>(c);
        world->CreateRegisteredSystems();
        world->scenes().LoadSceneNow("Title");
        world->RunFrames(3);
    }
    // One start of the desktop game straight into `scene`.
    void StartDesktop(const char* scene) {
        // As in Start, the old world must end before the next is built. Mobile, language and
        // region are left at their defaults here.
        world.reset();
        engine::EngineConfig c;
        c.headless = true;
        c.dataDir = dir.string();
        world = std::make_unique<engine::World>(c);
        world->CreateRegisteredSystems();
        world->scenes().LoadSceneNow(scene);
        world->RunFrames(3);
    }
    // Gives an empty string both when the title object is missing and when it is there but
    // inactive, so comparing with "" means that no notice is shown.
    std::string NoticeTitle() {
        auto* o = world->FindObject("PermissionManager/Permission/Base/Popup/Paper/Title");
        return o && o->activeInHierarchy() ? o->GetComponent<engine::Text>()->text : "";
    }
    // Reads the whole file from its beginning, including the lines of earlier starts in the same
    // test; a caller interested in one start notes the size beforehand. Buffered events are
    // flushed first, or the newest would be missing. A file that does not exist gives an empty
    // list. The ordered JSON type keeps the parameters in the order they were written, which the
    // paid revive test compares.
    std::vector<nlohmann::ordered_json> LocalEvents() {
        engine::services::LocalEvents().Flush();
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::unique_ptr<engine::World> world;
};

}  // namespace

TEST_F(ServicesPlay, TheFirstStartShowsTheRegionsNoticeAndTheSecondSkipsIt) {
    const std::pair<const char*, const char*> variants[] = {
        {"KR", "게임 이용 약관"}, {"DE", "Terms & Conditions"}, {"US", "Terms & Conditions"}};
    // Nothing is agreed to inside the loop, so the notice appears at all three starts although
    // they share a directory. US comes last because its world is the one tapped afterwards.
    for (auto [region, title] : variants) {
        SCOPED_TRACE(region);
        Start(region);
        EXPECT_EQ(NoticeTitle(), title);
        // DE is filed under the shared key "EU", while KR and US keep their own names.
        EXPECT_EQ(PermissionManager::Instance()->regionKey, std::string(region) == "DE" ? "EU" : region);
    }

    // US: agree to all; the title comes up and says so to analytics.
    engine::LogCapture log;
    engine::RunInputScript(*world, kTapAllAgree, 30);
    EXPECT_EQ(log.Count("state: PermissionSuccessed"), 1u);
    // The answers are stored as id and value pairs in one string; both clauses of the US notice
    // are True here.
    EXPECT_EQ(world->settings().GetString(SettingsKeys::PermissionSaveData), "175;True;176;True;");
    bool enteredTitle = false;
    for (auto& line : LocalEvents())
        if (line.value("event", "") == "enter_title") {
            enteredTitle = true;
            EXPECT_EQ(line["params"]["createdMap"], "not_start");
            EXPECT_EQ(line["params"]["is_no_ads"], "False");
        }
    // Without the flag, the checks in the loop would pass unnoticed if no enter_title line had
    // been written.
    EXPECT_TRUE(enteredTitle);

    // The second start: nothing shown.
    log.Clear();
    // Uses the same directory, so the saved answers are found. The log was cleared before, so the
    // count below belongs to this start alone.
    Start("US");
    EXPECT_EQ(log.Count("state: PermissionEnded"), 1u);
    EXPECT_EQ(NoticeTitle(), "");
}

TEST_F(ServicesPlay, InTheEuLeavingTheOptionalClauseOffSwitchesTrackingOff) {
    Start("FR");
    engine::RunInputScript(*world, kTapFirstClauseThenStart, 5);
    EXPECT_EQ(world->settings().GetString(SettingsKeys::PermissionSaveData), "175;True;192;False;");
    int switchedOff = 0;
    // Lines hold either an event or a call, and the value is text, hence the comparison with
    // "false" as a string.
    for (auto& line : LocalEvents())
        if (line.contains("call") && line["value"] == "false") ++switchedOff;
    EXPECT_EQ(switchedOff,
              2);  // attribution tracking and analytics collection (the ad stand-in logs its own)
}

// Refuses once, checks two later starts for silence, then agrees and checks that both services
// resume. What a step wrote is found by its position in the event file, which keeps growing across
// starts.
TEST_F(ServicesPlay, AnEuRefusalHoldsAtEveryLaterStartUntilTheUserAgrees) {
    namespace svc = engine::services;
    const svc::EventParameter param{"k", "v"};
    // What one start wrote that a refusal keeps back: events, the user id, a tracking start.
    auto tracked = [&](size_t from) {
        // The argument is the number of lines present beforehand, which is also the index of the
        // first new one: with 12 old lines, reading begins at lines[12]. Results read
        // "service:name", in file order.
        std::vector<std::string> out;
        const auto lines = LocalEvents();
        for (size_t i = from; i < lines.size(); ++i) {
            const auto& line = lines[i];
            // These lines are const, and reading an absent key of a const JSON object is undefined
            // rather than null, so the event case must be settled before "call" is read.
            if (line.contains("event"))
                out.push_back(line["service"].get<std::string>() + ":" + line["event"].get<std::string>());
            else if (line["call"] == "SetUserId" || line["call"] == "StartTracking")
                out.push_back(line["service"].get<std::string>() + ":" + line["call"].get<std::string>());
        }
        return out;
    };
    // One event goes through the game's log manager to analytics and one straight to attribution,
    // so both paths are tried.
    auto sendBoth = [&] {
        EventLogManager::Instance()->SendAnalyticsEvent(AnalyticsEventType::game_ending);
        svc::Attribution().SendEvent("af_purchase", std::span(&param, 1));
    };

    Start("DE");
    engine::RunInputScript(*world, kTapFirstClauseThenStart, 5);
    // Asserted, since the silence checked below means nothing unless the refusal was really saved.
    ASSERT_EQ(world->settings().GetString(SettingsKeys::PermissionSaveData), "175;True;192;False;");

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Taken before Start, because what the launch itself writes must be held back too.
        const size_t before = LocalEvents().size();
        Start("DE");
        world->RunFrames(30);
        sendBoth();
        // Calls other than SetUserId and StartTracking may still be in the file; the helper drops
        // them.
        EXPECT_EQ(tracked(before), std::vector<std::string>{});
    }

    // Agreeing later in the notice switches both back on, at once and at the next start.
    size_t before = LocalEvents().size();
    // Brings the notice up again although it has been answered; the frames after it let it appear
    // before the taps.
    PermissionManager::Instance()->OnForcePermission(nullptr);
    world->RunFrames(3);
    engine::RunInputScript(*world, kTapAllAgree, 30);
    ASSERT_EQ(world->settings().GetString(SettingsKeys::PermissionSaveData), "175;True;192;True;");
    sendBoth();
    // The exact list also shows that the events refused in the two starts above are not delivered
    // late: game_ending and af_purchase were each tried twice before and appear only once here.
    EXPECT_EQ(tracked(before),
              (std::vector<std::string>{"attribution:StartTracking", "analytics:SetUserId",
                                        "analytics:game_ending", "attribution:af_purchase"}));
    before = LocalEvents().size();
    Start("DE");
    world->RunFrames(30);
    const auto resumed = tracked(before);
    // Only presence is checked, as a launch may write other lines as well. No tap is made in this
    // start, so the saved agreement is what lets these through.
    EXPECT_NE(std::find(resumed.begin(), resumed.end(), "analytics:enter_title"), resumed.end());
    EXPECT_NE(std::find(resumed.begin(), resumed.end(), "attribution:StartTracking"), resumed.end());
}

TEST_F(ServicesPlay, StartGameIsSentOnceWhenTheGameStarts) {
    StartDesktop("InGame");
    world->RunFrames(7);
    std::vector<std::string> funnel;
    for (auto& line : LocalEvents()) {
        const std::string event = line.value("event", "");
        // Keeps just these two names in file order, so both the count and the order can be
        // checked.
        if (event == "start_game" || event == "create_map") funnel.push_back(event);
        if (event == "start_game") {
            EXPECT_EQ(line["params"]["createdMap"], "Map_0_0");
        }
    }
    // Asserted because front() on an empty vector is undefined.
    ASSERT_FALSE(funnel.empty());
    EXPECT_EQ(std::count(funnel.begin(), funnel.end(), "start_game"), 1);
    EXPECT_EQ(funnel.front(), "create_map");  // the map controller counts the game first
}

TEST_F(ServicesPlay, RestoreShowsTheFinishedNotice) {
    Start("KR");
    engine::RunInputScript(*world, kTapAllAgree, 90);
    auto& popups = *PopUpController::Instance();
    // The cast gives null both when no such popup is found and when it has another type, so the
    // assertion covers both.
    auto* setting = dynamic_cast<PopUp_Setting*>(popups.Find("Setting"));
    ASSERT_TRUE(setting);
    setting->ClickRestore();
    // No frame has run since the click, so the popup has to open within ClickRestore itself.
    EXPECT_TRUE(popups.IsNowOpen("Loading"));
    world->RunFrames(70);
    EXPECT_FALSE(popups.IsNowOpen("Loading"));
    EXPECT_TRUE(popups.IsNowOpen("SimpleNotice"));
}

TEST_F(ServicesPlay, BuyingNoAdsHidesTheButtonRemovesTheBannerAndRevivesAtOnce) {
    Start("US");
    engine::RunInputScript(*world, kTapAllAgree, 90);
    // The play screen over the title, as in a game: it asks for the banner.
    auto screen = engine::Asset<engine::Template>::Load("InGameUI");
    ASSERT_TRUE(screen);
    // Placed over the title instead of loading the play scene, so the title's own no-ads button
    // still exists to be checked below.
    engine::Instantiate(*world, *screen);
    world->RunFrames(65);  // the screen has faded in
    // Asserted now so that its absence after the purchase proves a removal.
    ASSERT_TRUE(world->FindObject("SimulatedBanner"));
    auto* button = world->FindObject("InGameUI/NoAds");
    ASSERT_TRUE(button && button->activeInHierarchy());

    // The no-ads button, then Buy on the store's sheet.
    engine::LogCapture log;
    // The gap between the two taps, frames 2 to 20, gives the store's sheet time to come up.
    engine::RunInputScript(*world,
                           "0 pointer press 140 660\n2 pointer release 140 660\n"
                           "20 pointer press 413 647\n22 pointer release 413 647\n",
                           40);
    EXPECT_TRUE(log.Contains("Receipt is valid. Contents:"));
    EXPECT_TRUE(DataManager::Instance()->isPurchasNoAds);
    EXPECT_FALSE(button->activeSelf());
    // FindObject must also return inactive objects for this to work: the buttons are hidden,
    // whereas the banner is gone altogether.
    EXPECT_FALSE(world->FindObject("Canvas/NoAds")->activeSelf());
    EXPECT_FALSE(world->FindObject("SimulatedBanner"));
    // The purchase has to be in the stored settings as well as in memory, so that a later start
    // can read it.
    EXPECT_TRUE(GetStoredBool(world->settings(), SettingsKeys::isPurchasNoAds));

    // A paid revive is now granted at once, without a video.
    log.Clear();
    EXPECT_TRUE(AdsManager::Instance()->ShowRewardAds(RewardAdsType::Revive));
    // Checked before any frame runs, so the reward must come within the call. The frame after it
    // would let a video appear if one had been requested.
    EXPECT_EQ(log.Count("OnRewardedVideoReceivedRewardEvent"), 1u);
    world->Frame();
    EXPECT_FALSE(world->FindObject("SimulatedRewardedVideo"));
}

TEST_F(ServicesPlay,
       APaidReviveShowsTheVideoWatchedItRevivesClosedEarlyItDoesNotAndRetryShowsAnInterstitial) {
    // Built by hand because Start goes to the title, while this test needs a ghost's room on a
    // phone.
    engine::EngineConfig c;
    c.headless = true;
    c.dataDir = dir.string();
    c.mobile = true;
    world = std::make_unique<engine::World>(c);
    world->CreateRegisteredSystems();
    world->scenes().LoadSceneNow("GhostRoom_Mom");
    world->RunFrames(90);  // the ad network starts and loads a video and an interstitial
    auto* screen = GameOverUIController::Instance();
    ASSERT_TRUE(screen);
    auto caughtAndRevive = [&] {
        screen->ActiveGameOverPanel(GhostType::MOM);
        world->RunFrames(2);
        screen->ClickLoadSavePoint();
        world->RunFrames(2);
    };
    // The free revives need no video.
    for (int i = 0; i < screen->freeReviveCount; ++i) {
        // freeReviveCount is the allowance and not a countdown; the same number is used again for
        // the totals at the end.
        caughtAndRevive();
        EXPECT_FALSE(screen->isGameOver);
        EXPECT_FALSE(world->FindObject("SimulatedRewardedVideo"));
        world->RunFrames(30);
    }

    // Past them: the video. Closed early, the child stays caught.
    caughtAndRevive();
    ASSERT_TRUE(world->FindObject("SimulatedRewardedVideo"));
    // One second at 60 frames, well short of the full video, so closing it forfeits the reward.
    world->RunFrames(60);
    engine::RunInputScript(*world, "0 pointer press 1227 53\n2 pointer release 1227 53\n", 2);
    EXPECT_FALSE(world->FindObject("SimulatedRewardedVideo"));
    EXPECT_TRUE(screen->isGameOver);

    // The next video is loaded; watched to the end, it revives.
    world->RunFrames(70);
    // The panel is still up from the last catch, so it is not raised again; this paid revive thus
    // adds one game_over event and not two.
    screen->ClickLoadSavePoint();
    world->RunFrames(2);
    ASSERT_TRUE(world->FindObject("SimulatedRewardedVideo"));
    // Five seconds at 60 frames are 300, plus 10 to spare. The revive is checked before Close is
    // pressed, as it comes from watching to the end.
    world->RunFrames(5 * 60 + 10);
    EXPECT_FALSE(screen->isGameOver);
    engine::RunInputScript(*world, "0 pointer press 1227 53\n2 pointer release 1227 53\n", 2);
    EXPECT_FALSE(world->FindObject("SimulatedRewardedVideo"));

    // A retry shows the interstitial that was loaded.
    screen->ActiveGameOverPanel(GhostType::MOM);
    world->RunFrames(2);
    const int freeRevives = screen->freeReviveCount;  // the retry's play scene replaces the screen
    screen->ClickRetry();
    world->Frame();
    EXPECT_TRUE(world->FindObject("SimulatedInterstitial"));

    // What a phone would have sent, from the local file.
    const std::vector<std::string> basic = {"uid",   "is_new_user",   "is_no_ads", "gameCount",
                                            "retry", "allRetryCount", "createdMap"};
    std::map<std::string, int> sent;
    for (auto& line : LocalEvents()) {
        if (!line.contains("event")) continue;
        const std::string name = line["event"];
        ++sent[line["service"].get<std::string>() + ":" + name];
        if (line["service"] != "analytics") continue;
        std::vector<std::string> keys;
        for (auto& [k, v] : line["params"].items()) keys.push_back(k);
        SCOPED_TRACE(name);
        // Asserted because the next line reads seven keys from the start of the list.
        ASSERT_GE(keys.size(), basic.size());
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7), basic);
        if (name == "game_over") {
            // The eighth key is ghost_type, after the seven common ones; the other analytics
            // events carry just those seven.
            EXPECT_EQ(keys.size(), 8u);
            EXPECT_EQ(line["params"]["ghost_type"], "MOM");
        } else {
            EXPECT_EQ(keys.size(), 7u);
        }
    }
    // With an allowance of 3, for example, this is 3 + 1 + 1 = 5. A name that was never sent reads
    // as 0 from the map and fails here.
    EXPECT_EQ(sent["analytics:game_over"], freeRevives + 2);  // free ones, the paid one, the retry
    EXPECT_EQ(sent["analytics:click_retry_ads"], 1);
    EXPECT_EQ(sent["analytics:click_retry_start"], 1);
    // Two videos were shown, one closed early and one watched, so only one counts as complete. The
    // free revives add to neither.
    EXPECT_EQ(sent["attribution:af_reward_ad_show"], 2);
    EXPECT_EQ(sent["attribution:af_reward_ad_complete"], 1);
}

TEST_F(ServicesPlay, TheDesktopWritesTheMapPiecesItCreatesToTheLocalFile) {
    StartDesktop("StreamTest");
    int maps = 0;
    for (auto& line : LocalEvents()) {
        // Lines that record a call have no event, so the default "" skips them.
        if (line.value("event", "") != "create_map") continue;
        ++maps;
        EXPECT_EQ(line["params"].size(), 7u);
        EXPECT_TRUE(line["params"].contains("createdMap"));
        EXPECT_EQ(line["params"]["is_no_ads"], "True");  // owned off phones, also for the first piece
    }
    // Keeps the test from passing when the loop met no create_map line at all.
    EXPECT_GE(maps, 1);
}
