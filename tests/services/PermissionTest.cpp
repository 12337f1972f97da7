/*
 * These tests run the consent notice and the tracking prompt against faked services and check what
 * a player's choices lead to. NoticeWorld builds a world for one region, optionally with choices
 * already stored, and Open hands the manager a JSON description and records each state it reports
 * in `heard`. The tests then flip toggles and press buttons on the live popup, and compare the
 * reported state, the stored text and the calls that reached the fakes. Region and stored choices
 * must be in place before the manager is fetched, and the popup can be used only while a notice is
 * up.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "services/AppTrackingTransparency.h"
#include "services/PermissionManager.h"
#include "services/ServiceTestWorld.h"

using namespace duskhouse;

using namespace servicetest;
using namespace Orbis::Content;

namespace {

// The callback registered by Open captures `this`, so the world has to outlive the notice, which
// it does as long as a test keeps it as a local.
struct NoticeWorld : ServiceWorld {
    PermissionManager* manager = nullptr;
    std::vector<PermissionState> heard;

    // The order matters: region and stored text are written before the first frame and before the
    // manager is looked up, so nothing can read them too early. An empty `stored` leaves the
    // settings key absent instead of writing an empty value, which the HasKey check on broken
    // descriptions relies on.
    explicit NoticeWorld(const std::string& region, const std::string& stored = "") : ServiceWorld(true) {
        fakes.locale->region = region;
        if (!stored.empty()) world->settings().SetString(SettingsKeys::PermissionSaveData, stored);
        Frame();
        manager = PermissionManager::Instance();
    }
    // The description is set first because OnPermission works from it and can report at once:
    // tests with stored choices or a broken description find a state in `heard` without running a
    // frame.
    void Open(std::string_view description = PermissionJson::permissionJsonData) {
        manager->description = description;
        manager->OnPermission([this](PermissionState s) { heard.push_back(s); });
    }
    PermissionPopup* popup() { return manager->permissionPopup.Get(); }
    // Usable only after Open has put up a notice, since it goes through the live popup. `at`
    // throws for an index beyond the region's clauses, so a wrong index ends the test with an
    // exception and not with a stray read.
    PermissionItem* item(size_t i) { return popup()->liveItems.at(i).Get(); }
    void Toggle(size_t i, bool on) { item(i)->toggle->SetIsOn(on); }
    std::string stored() { return world->settings().GetString(SettingsKeys::PermissionSaveData); }
    bool shown() { return manager->popupSource.Get() != nullptr; }
};

}  // namespace

TEST(PermissionNotice, TheRegionPicksTheSectionWithTheUsFallback) {
    // `clauses` holds the page numbers in display order, not list positions. DE and GB both
    // resolve to the EU section, while JP and an empty region have no section of their own and end
    // up with US.
    struct Case {
        const char* region;
        const char* section;
        const char* title;
        std::vector<int> clauses;
    };
    const Case cases[] = {
        {"KR", "KR", "게임 이용 약관", {175, 176}},     {"DE", "EU", "Terms & Conditions", {175, 192}},
        {"GB", "EU", "Terms & Conditions", {175, 192}}, {"JP", "US", "Terms & Conditions", {175, 176}},
        {"", "US", "Terms & Conditions", {175, 176}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        NoticeWorld w(c.region);
        w.Open();
        ASSERT_TRUE(w.shown());
        EXPECT_EQ(w.manager->regionKey, c.section);
        EXPECT_EQ(w.popup()->textTitle->text, c.title);
        std::vector<int> pages;
        for (auto& ref : w.popup()->liveItems) pages.push_back(ref->pageIndex);
        EXPECT_EQ(pages, c.clauses);
        // The index of the optional EU clause is the same in all regions, even for KR and US,
        // whose lists do not contain page 192.
        EXPECT_EQ(w.manager->GDPRIndex, 192);
        EXPECT_TRUE(w.heard.empty());
    }
}

TEST(PermissionNotice, StartIsUsableOnceEveryCompulsoryClauseIsOn) {
    NoticeWorld w("US");
    w.Open();
    auto& start = *w.popup()->startButton;
    EXPECT_FALSE(start.interactable);
    w.Toggle(0, true);
    EXPECT_FALSE(start.interactable);
    w.Toggle(1, true);
    EXPECT_TRUE(start.interactable);
    // Taking back one clause disables the button again, so its state follows the current toggles
    // and does not stick once it has been reached.
    w.Toggle(0, false);
    EXPECT_FALSE(start.interactable);
}

// The two rounds differ only in the toggle for page 192. The stored text is a run of page;value;
// pairs, so agreeing to 175 alone gives "175;True;192;False;": a refusal is written down too, not
// left out.
TEST(PermissionNotice, TheEuOptionalClauseSwitchesTrackingAndIsStored) {
    for (bool agreeOptional : {false, true}) {
        SCOPED_TRACE(agreeOptional);
        NoticeWorld w("DE");
        w.Open();
        EXPECT_FALSE(w.popup()->startButton->interactable);
        w.Toggle(0, true);
        EXPECT_TRUE(w.popup()->startButton->interactable);  // the optional clause is not needed
        engine::LogCapture log;
        // The optional toggle has to move before the press, because pressing start is what stores
        // the choices and sends them to the services.
        if (agreeOptional) w.Toggle(1, true);
        w.popup()->startButton->Press();
        EXPECT_EQ(w.heard, std::vector<PermissionState>{PermissionState::PermissionSuccessed});
        EXPECT_EQ(w.stored(), agreeOptional ? "175;True;192;True;" : "175;True;192;False;");
        // One answer drives three services: ad location, attribution and analytics all get the
        // same value, and a refusal is sent as an explicit 0.
        const std::string on = agreeOptional ? "1" : "0";
        EXPECT_TRUE(w.fakes.ads->Called("SetLocationEnabled " + on));
        EXPECT_TRUE(w.fakes.attribution->Called("SetTrackingEnabled " + on));
        EXPECT_TRUE(w.fakes.analytics->Called("SetAnalyticsCollectionEnabled " + on));
        EXPECT_FALSE(w.popup()->gameObject().activeSelf());
        // The ended notice ignores its buttons.
        w.popup()->AgreeStart();
        EXPECT_EQ(w.heard.size(), 1u);
    }
}

TEST(PermissionNotice, AllAgreeWithOnlyCompulsoryClausesShowsTheTimeAndEndsAfterATenth) {
    NoticeWorld w("US");
    w.Open();
    auto* allAgree = w.popup()->gameObject().FindChild("Paper/AllAgree")->GetComponent<engine::Button>();
    allAgree->Press();
    auto* toast = w.manager->permissionToast.Get();
    ASSERT_TRUE(toast->gameObject().activeSelf());
    const std::string message = toast->text->text;
    // The sentence naming agreed clauses is left out here because both US clauses are compulsory;
    // the strip then holds just the time and the hint about the settings.
    EXPECT_EQ(message.find("You have agreed"), std::string::npos);
    EXPECT_NE(message.find("\nYou can check it again in the in-game settings."), std::string::npos);
    // Each field of the time prints as wide as its pattern, so the pattern's length can stand in
    // for the real time, which changes from run to run: 19 characters, 1 line break and 47 for the
    // hint make 67.
    EXPECT_EQ(message.size(), std::string("MM/dd/yyyy hh:mm:ss").size() + 1 +
                                  std::string("You can check it again in the in-game settings.").size());
    // The press only starts a short wait, so nothing may be reported in the same frame.
    EXPECT_TRUE(w.heard.empty());
    allAgree->Press();  // a second press is ignored
    // The frame counts take 60 frames as a second, so 8 frames are about 0.13 s, just past the
    // tenth of a second the notice waits.
    w.Frame(8);
    EXPECT_EQ(w.heard, std::vector<PermissionState>{PermissionState::PermissionSuccessed});
    EXPECT_EQ(w.stored(), "175;True;176;True;");
    EXPECT_TRUE(w.fakes.attribution->Called("SetTrackingEnabled 1"));  // outside the EU: on

    // The strip stays until the notice goes, 5 s later.
    w.Frame(60 * 4);
    EXPECT_TRUE(w.shown());
    // Together with the earlier frames this makes 8 + 240 + 120 = 368, about 6.1 s, while the
    // check before it stood at about 4.1 s. The two checks thus bracket the 5 s without depending
    // on the exact frame.
    w.Frame(60 * 2);
    EXPECT_FALSE(w.shown());
}

TEST(PermissionNotice, StoredChoicesSkipTheNoticeAndDamagedOnesShowItAgain) {
    struct Case {
        const char* stored;
        bool skips;
    };
    // Stored text counts when it splits into page;value; pairs with a numeric page and True or
    // False. It is not matched against the region's clauses: page 192 is accepted for US, and so
    // is a lone 175. The last row fails because 99999999999 does not fit a 32-bit int, whose
    // maximum is 2147483647.
    const Case cases[] = {
        {"175;True;192;False;", true},
        {"175;True;", true},
        {"175", false},
        {";", false},
        {"abc;True;", false},
        {"175;Maybe;", false},
        {"99999999999;True;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        NoticeWorld w("US", c.stored);
        w.Open();
        if (c.skips) {
            // Skipping reports PermissionEnded, whereas choices made in the notice report
            // PermissionSuccessed, so a listener can tell old consent from new.
            EXPECT_EQ(w.heard, std::vector<PermissionState>{PermissionState::PermissionEnded});
            EXPECT_FALSE(w.shown());
            EXPECT_TRUE(w.fakes.attribution->calls.empty());  // the switches are not touched
        } else {
            EXPECT_TRUE(w.heard.empty());
            EXPECT_TRUE(w.shown());
            EXPECT_EQ(w.stored(), c.stored);  // kept until new choices replace it
        }
    }
}

TEST(PermissionNotice, ABrokenDescriptionReportsItsStateAndStoresNothing) {
    // `logged` is a fragment that the log must contain, chosen so that it points at the exact
    // fault, down to the section, clause index and field.
    struct Case {
        const char* name;
        const char* description;
        const char* region;
        PermissionState state;
        const char* logged;
    };
    // The third row needs a region without a section and a description without US, as otherwise
    // the fallback would apply. It is the one case reported as PermissionJsonNotFound; the others,
    // including a section whose label block is absent, are load errors.
    const Case cases[] = {
        {"not JSON", "{\"US\": [", "US", PermissionState::PermissionLoadError, "not JSON"},
        {"not an object", "[1, 2]", "US", PermissionState::PermissionLoadError, "not a JSON object"},
        {"no section", R"json({"KR": [], "KR_Text": {}})json", "JP", PermissionState::PermissionJsonNotFound,
         "\"JP\""},
        {"clause without a page",
         R"json({"US": [{"Url": "https://a.example", "Text": "T", "TextView": "T", "compulsory": true}],
             "US_Text": {"Title": "t", "AllAgree": "a", "Start": "s", "Continue": "c", "Agree": "{0}",
                         "Disagree": "{0}", "AgainSetting": "x", "TimeFormat": "MM"}})json",
         "US", PermissionState::PermissionLoadError, "\"US\"[0]: \"Page\" is missing"},
        {"labels missing", R"json({"US": []})json", "US", PermissionState::PermissionLoadError,
         "\"US_Text\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeWorld w(c.region);
        // The capture has to exist before Open, because the messages are written while Open runs.
        engine::LogCapture log;
        w.Open(c.description);
        EXPECT_EQ(w.heard, std::vector<PermissionState>{c.state});
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(w.shown());
        EXPECT_FALSE(w.world->settings().HasKey(SettingsKeys::PermissionSaveData));
    }
}

TEST(PermissionNotice, ATallScreenGetsTheNotchStrip) {
    // At a width of 1080 the heights give ratios of about 2.17 and 1.78; only the first gets the
    // strip.
    for (auto [height, strip] : {std::pair{2340, true}, std::pair{1920, false}}) {
        SCOPED_TRACE(height);
        // The screen size is shared by the whole process, so it is set before the world is built
        // and put back to 1280 x 720 at the end of each round for the tests that follow.
        engine::SetScreenSize(1080, height);
        NoticeWorld w("US");
        w.Open();
        w.Frame();
        auto* notch = w.manager->panelNotch.Get();
        auto* base = w.manager->panelBase.Get();
        ASSERT_TRUE(notch && base);
        // The strip object stays active on the shorter screen as well; there it has no height, so
        // its size has to be checked and not its active flag.
        EXPECT_TRUE(notch->gameObject().activeSelf());
        // The strip is anchored at y 0, the top edge, so an offset of 200 moves the base panel
        // down by exactly the strip's height.
        EXPECT_FLOAT_EQ(base->offsetMin().y, strip ? 200.0f : 0.0f);
        // The strip spans the top 200 units, or nothing.
        EXPECT_FLOAT_EQ(notch->anchorMax.y, 0.0f);
        EXPECT_FLOAT_EQ(notch->offsetMax().y - notch->offsetMin().y, strip ? 200.0f : 0.0f);
        engine::SetScreenSize(1280, 720);
    }
}

TEST(PermissionNotice, OnlyHttpAndHttpsClausePagesOpen) {
    NoticeWorld w("US");
    w.Open(
        R"json({"US": [{"Url": "javascript:alert(1)", "Page": 1, "Text": "A", "TextView": "A", "compulsory": true},
                      {"Url": "https://duskhouse.example.com/terms", "Page": 2, "Text": "B", "TextView": "B",
                       "compulsory": true}],
               "US_Text": {"Title": "t", "AllAgree": "a", "Start": "s", "Continue": "c", "Agree": "{0}",
                           "Disagree": "{0}", "AgainSetting": "x", "TimeFormat": "MM"}})json");
    engine::LogCapture log;
    // The allowed address goes first to give LastOpenedURL a known value. The refused one must
    // then leave that value unchanged, which an empty starting value could not show as clearly.
    w.item(1)->OnMoveDetail();
    EXPECT_EQ(engine::Device::LastOpenedURL(), "https://duskhouse.example.com/terms");
    w.item(0)->OnMoveDetail();
    EXPECT_EQ(engine::Device::LastOpenedURL(), "https://duskhouse.example.com/terms");
    EXPECT_TRUE(log.Contains("only http and https addresses are opened"));
}

TEST(PermissionNotice, MessageStripTexts) {
    NoticeWorld w("KR");
    w.Open();
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 11 is December.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 4;
    t.tm_hour = 15;
    t.tm_min = 7;
    t.tm_sec = 9;
    // MM is the month and mm the minute, while hh is the 12-hour and HH the 24-hour form: 15
    // o'clock prints as 03 or 15. Midnight is the edge case of hh, where hour 0 has to read 12 and
    // not 00.
    EXPECT_EQ(PermissionManager::FormatTime("MM/dd/yyyy hh:mm:ss", t), "12/04/2026 03:07:09");
    EXPECT_EQ(PermissionManager::FormatTime("yyyy/MM/dd HH:mm", t), "2026/12/04 15:07");
    t.tm_hour = 0;
    EXPECT_EQ(PermissionManager::FormatTime("hh", t), "12");

    w.manager->OnToastAgree({"A", "B"});
    const std::string two = w.manager->permissionToast->text->text;
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with". Two names each get a sentence and a line break.
    EXPECT_EQ(two.rfind("A 에 동의하셨습니다.\nB 에 동의하셨습니다.\n", 0), 0u);
    EXPECT_TRUE(two.ends_with("\n게임 내 설정에서 다시 확인 할 수 있습니다."));
    w.manager->OnToastAgree({"A"});
    EXPECT_EQ(w.manager->permissionToast->text->text.rfind("A 에 동의하셨습니다.2", 0),
              0u);  // no break after one
    w.manager->OnToastDisagree("A");
    // The comparison is for the full text: withdrawing consent shows neither a time nor the hint
    // about the settings.
    EXPECT_EQ(w.manager->permissionToast->text->text, "A 에 동의가 취소되었습니다.");
}

TEST(TrackingPrompt, OffTheOsPromptNothingIsAskedAndOnItTheAnswerComesBack) {
    using Orbis::Platform::Permission::AppTrackingTransparency;
    using Orbis::Platform::Permission::IDFAMainPanel;
    using Status = AppTrackingTransparency::AuthorizationStatus;
    {
        ServiceWorld w(true);
        engine::LogCapture log;
        AppTrackingTransparency::RequestTrackingAuthorization();
        EXPECT_EQ(AppTrackingTransparency::IdentifierForAdvertising(), "");
        // One message for the request and one for the identifier. Together with the empty call
        // list below, this shows that both stop before they reach the tracking service.
        EXPECT_EQ(log.Count("Platform 'Android' not supported"), 2u);
        EXPECT_EQ(AppTrackingTransparency::TrackingAuthorizationStatus(), Status::NOT_DETERMINED);
        EXPECT_TRUE(w.fakes.tracking->calls.empty());
    }
    ServiceWorld w(true);
    w.fakes.tracking->supported = true;
    auto* panel = w.world->CreateObject("IDFA")->AddComponent<IDFAMainPanel>();
    std::vector<Status> heard;
    // The answer travels in steps: OpenIDFA shows the panel and keeps the callback, OnClickedOK
    // hides the panel and sends the request, and the fake holds the request in `pending` until the
    // test answers it.
    panel->OpenIDFA([&](Status s) { heard.push_back(s); });
    EXPECT_TRUE(panel->gameObject().activeSelf());
    panel->OnClickedOK();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    ASSERT_TRUE(w.fakes.tracking->pending);
    // The status and the answer are separate in the fake: `status` serves the later query, while
    // calling `pending` delivers the result to the panel's callback.
    w.fakes.tracking->status = engine::services::AuthorizationStatus::AUTHORIZED;
    w.fakes.tracking->pending(engine::services::AuthorizationStatus::AUTHORIZED);
    EXPECT_EQ(heard, std::vector<Status>{Status::AUTHORIZED});
    EXPECT_EQ(AppTrackingTransparency::TrackingAuthorizationStatus(), Status::AUTHORIZED);
}
