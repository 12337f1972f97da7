/*
 * Runs a game start on a scratch data directory, then checks both the live data component and the
 * raw settings store behind it. A restart is played by calling the start helper again in the same
 * test: the old world goes, a new one opens on the same directory, and whatever survives must have
 * passed through the store. A component pointer from an earlier start is therefore dead after the
 * next one. The directory is wiped before and after a test, which makes its first start a first
 * run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"

using namespace duskhouse;

namespace fs = std::filesystem;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventManager;

namespace {

const std::string kLowMemoryLine = "/nThis device is row-spec. Shadow option off.";

class DataManagerTest : public ::testing::Test {
protected:
    // Named after the running test, which gtest has already made current when it constructs the
    // fixture, so two tests of this suite do not share stored values.
    fs::path dir =
        fs::temp_directory_path() /
        ("dh-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }

    // One run of the game: a fresh World on the same data directory, the managers
    // object, and the first frame.
    DataManager* Start(bool mobile, int memoryMB = 8000) {
        // Without this reset the assignment below would construct the new world while the old one
        // still lived on the same directory.
        world.reset();
        engine::EngineConfig config;
        config.dataDir = dir.string();
        config.mobile = mobile;
        config.systemMemoryMB = memoryMB;
        world = std::make_unique<engine::World>(config);
        auto* managers = world->CreateObject("Managers");
        managers->AddComponent<EventManager>();
        auto* data = managers->AddComponent<DataManager>();
        world->Frame();
        return data;
    }
    engine::Settings& store() { return world->settings(); }

    std::unique_ptr<engine::World> world;
};

TEST_F(DataManagerTest, ALowMemoryPhoneStartsWithShadowsOffOnceAndRemembersIt) {
    {
        engine::LogCapture log;
        DataManager* data = Start(true, 3000);
        EXPECT_FALSE(data->isActiveShadow);
        EXPECT_EQ(log.Count("System memory: 3000" + kLowMemoryLine), 1u);
        // This count passes a fragment, so a repeat of the notice with another memory figure would
        // be caught too.
        EXPECT_EQ(log.Count("row-spec", true), 1u);
        ASSERT_TRUE(store().HasKey(SettingsKeys::isActiveShadow));
        // The default -1 is neither of the stored values, so a missing key cannot pass for a
        // stored 0.
        EXPECT_EQ(store().GetInt(SettingsKeys::isActiveShadow, -1), 0);
    }
    // This capture sees the restart alone. The key already holds 0, so the memory rule is not
    // applied and logs nothing.
    engine::LogCapture log;
    DataManager* data = Start(true, 3000);
    EXPECT_FALSE(data->isActiveShadow);
    EXPECT_FALSE(log.Contains("System memory"));
}

TEST_F(DataManagerTest, TheFirstRunShadowRuleByDeviceAndMemory) {
    struct Case {
        bool mobile;
        int memoryMB;
        bool shadow;
    };
    // The limit applies to phones and is exclusive: 3999 MB turns shadows off, 4000 MB keeps them.
    // A desktop keeps them even with 1000 MB.
    const Case cases[] = {{true, 3999, false}, {true, 4000, true}, {true, 12000, true}, {false, 1000, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("mobile=" + std::to_string(k.mobile) + " memory=" + std::to_string(k.memoryMB));
        // Each case has to be a first run; otherwise the choice stored by the case before it would
        // win over the rule.
        fs::remove_all(dir);
        engine::LogCapture log;
        DataManager* data = Start(k.mobile, k.memoryMB);
        EXPECT_EQ(data->isActiveShadow, k.shadow);
        EXPECT_EQ(store().GetInt(SettingsKeys::isActiveShadow, -1), k.shadow ? 1 : 0);
        EXPECT_EQ(log.Contains("row-spec"), !k.shadow);
    }
}

// Both stored choices go against the rule, which would give off for a 2000 MB phone and on for a
// desktop. The value after the restart can then come from the store alone.
TEST_F(DataManagerTest, AStoredShadowChoiceWinsOverTheMemoryRule) {
    Start(true, 2000)->SetIsActiveShadow(true);
    EXPECT_TRUE(Start(true, 2000)->isActiveShadow);
    Start(false)->SetIsActiveShadow(false);
    EXPECT_FALSE(Start(false)->isActiveShadow);
}

TEST_F(DataManagerTest, AValueOfTheWrongTypeReadsAsAbsentWithOneLine) {
    // Shadows stored as a float on a 3000 MB phone: not a choice, so the memory rule decides.
    engine::Settings(dir.string()).SetFloat(SettingsKeys::isActiveShadow, 1.0f);
    {
        engine::LogCapture log;
        EXPECT_FALSE(Start(true, 3000)->isActiveShadow);
        EXPECT_EQ(log.Count("row-spec", true), 1u);
        EXPECT_EQ(log.Count("\"isActiveShadow\" is stored as a number with a fraction, not an integer", true),
                  1u);
    }

    // Every key of the store, each given a value of another type.
    for (const char* key : SettingsKeys::All) {
        if (SettingsKeys::TypeOf(key) == engine::Settings::Type::String)
            store().SetInt(key, 1);
        else
            store().SetString(key, "1");
    }
    engine::LogCapture log;
    // This start uses the default 8000 MB, so the shadow rule now decides on and stores 1, where
    // the 3000 MB start above decided off.
    Start(true);
    for (const char* key : SettingsKeys::All) {
        SCOPED_TRACE(key);
        // Counted before this key is read again below, so the one line comes from the start
        // itself.
        EXPECT_EQ(log.Count("\"" + std::string(key) + "\" is stored as", true), 1u);
        if (std::string_view(key) == SettingsKeys::isActiveShadow) {
            EXPECT_EQ(store().GetInt(key, -1), 1);  // absent, so decided and stored again
            continue;
        }
        EXPECT_FALSE(SettingsKeys::IsStored(store(), key));
        EXPECT_FALSE(GetStoredBool(store(), key, false));
        EXPECT_TRUE(store().HasKey(key));  // read as absent, not thrown away
    }
    // An integer written over the rejected string replaces it, so a value of the wrong type does
    // not block later saves under that key.
    store().SetInt(SettingsKeys::gameCount, 2);
    EXPECT_TRUE(SettingsKeys::IsStored(store(), SettingsKeys::gameCount));
}

TEST_F(DataManagerTest, ADesktopOwnsNoAdsWithoutStoringIt) {
    DataManager* data = Start(false);
    EXPECT_TRUE(data->isPurchasNoAds);
    EXPECT_FALSE(store().HasKey(SettingsKeys::isPurchasNoAds));
}

TEST_F(DataManagerTest, ANoAdsPurchaseOnAPhonePersistsAcrossARestart) {
    DataManager* data = Start(true);
    EXPECT_FALSE(data->isPurchasNoAds);
    // The purchase arrives through the bus, not through a call on the component. Listeners run
    // before the post returns, so the flag and the stored 1 can be checked without running a
    // frame.
    EventLibrary::Instance()->PostNotification(EVENT_TYPE::GAIN_IAP_PRODUCT, nullptr, IAPProductType::NoAds);
    EXPECT_TRUE(data->isPurchasNoAds);
    EXPECT_EQ(store().GetInt(SettingsKeys::isPurchasNoAds), 1);

    EXPECT_TRUE(Start(true)->isPurchasNoAds);
}

TEST_F(DataManagerTest, ADestroyedStoreLeavesTheBus) {
    DataManager* data = Start(true);
    auto* bus = EventLibrary::Instance();
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::GAIN_IAP_PRODUCT), 1u);
    engine::Destroy(data);
    world->Frame();
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::GAIN_IAP_PRODUCT), 0u);
    bus->PostNotification(EVENT_TYPE::GAIN_IAP_PRODUCT, nullptr, IAPProductType::NoAds);
    // The key would exist if the destroyed component had still handled the purchase.
    EXPECT_FALSE(store().HasKey(SettingsKeys::isPurchasNoAds));
}

TEST_F(DataManagerTest, CountersAreStoredAtEveryWrite) {
    DataManager* data = Start(true);
    EXPECT_EQ(data->GameCount(), 0);
    EXPECT_EQ(data->currentCreatedMapName, "not_start");
    // What the play scene's map controller does once per game started.
    for (int game = 1; game <= 3; ++game) {
        data->SetGameCount(data->GameCount() + 1);
        EXPECT_EQ(data->GameCount(), game);
    }
    data->SetAllRetryCount(data->AllRetryCount() + 1);
    // No save call stands between the last setter and this restart, so the setters themselves must
    // have written 3 and 1. The pointer is taken anew because the old component went with its
    // world.
    data = Start(true);
    EXPECT_EQ(data->GameCount(), 3);
    EXPECT_EQ(data->AllRetryCount(), 1);
    EXPECT_EQ(store().GetInt(SettingsKeys::gameCount), 3);
}

TEST_F(DataManagerTest, DeleteAllSavedDataClearsEveryGameKey) {
    DataManager* data = Start(true);
    // An integer goes under every key whatever its proper type, since deletion is about presence
    // alone.
    for (const char* key : SettingsKeys::All) store().SetInt(key, 1);
    // A key outside SettingsKeys::All has to outlive the deletion, so the store may not simply be
    // emptied.
    store().SetInt("someoneElsesKey", 7);
    data->DeleteAllSavedData();
    for (const char* key : SettingsKeys::All) EXPECT_FALSE(store().HasKey(key)) << key;
    EXPECT_TRUE(store().HasKey("someoneElsesKey"));
}

}  // namespace
