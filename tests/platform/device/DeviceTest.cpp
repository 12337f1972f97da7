/*
 * Checks what the engine tells a game about the machine it runs on, and the requests it passes on:
 * opening an address and quitting. The Device calls take no World as an argument, yet their
 * answers follow the World that is alive, so a test first makes one with the config it needs.
 * Where the config sets nothing, the machine's own values are used. Parsing a locale is the
 * exception: text goes in, a language and a script come out, and no World is involved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

TEST(DeviceTest, OnlyHttpAndHttpsAddressesAreOpened) {
    World world;  // headless: addresses are recorded, no browser starts
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/page?x=1", true},
        {"HTTP://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"ftp://example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com\n--flag", false},
        {"", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        LogCapture log;
        EXPECT_EQ(Device::OpenURL(k.url), k.opened);
        if (k.opened) {
            EXPECT_EQ(Device::LastOpenedURL(), k.url);
        } else {
            EXPECT_EQ(log.Count("only http and https addresses are opened", true), 1u);
            // A refused address must not be recorded, so the last accepted one is still there.
            EXPECT_NE(Device::LastOpenedURL(), k.url);
        }
    }
}

TEST(DeviceTest, ConfigurationOverridesTheMachine) {
    EngineConfig config;
    config.mobile = true;
    config.systemMemoryMB = 3000;
    // One setting answers two questions: "zh" is the language, and the region TW gives the
    // Traditional script.
    config.language = "zh-TW";
    config.offline = true;
    {
        World world(config);
        EXPECT_TRUE(Device::IsMobile());
        EXPECT_EQ(Device::SystemMemoryMB(), 3000);
        EXPECT_EQ(Device::SystemLanguage(), "zh");
        EXPECT_EQ(Device::SystemChineseScript(), Device::ChineseScript::Traditional);
        EXPECT_FALSE(Device::IsInternetReachable());
    }
    // The first World has ended with its block, so none of its overrides may still show here.
    World desktop;
    EXPECT_FALSE(Device::IsMobile());
    EXPECT_GT(Device::SystemMemoryMB(), 0);          // what the machine has
    EXPECT_FALSE(Device::SystemLanguage().empty());  // the machine's, or "en"
}

// A phone counts as touch-first whatever the option says, so mobile alone gives true for both. The
// option on a desktop changes IsTouchFirst only, and IsMobile stays false.
TEST(DeviceTest, ATouchFirstDesktopTakesThePhoneLayoutsButStaysADesktop) {
    struct Case {
        bool mobile, touchFirst;
        bool expectMobile, expectTouchFirst;
    };
    for (const Case& c : {Case{false, false, false, false}, Case{false, true, false, true},
                          Case{true, false, true, true}, Case{true, true, true, true}}) {
        EngineConfig config;
        config.headless = true;
        config.mobile = c.mobile;
        // Without the option the key is left out altogether and not set to "0".
        if (c.touchFirst) config.extra["touch-first"] = "1";
        World world(config);
        EXPECT_EQ(Device::IsMobile(), c.expectMobile) << c.mobile << c.touchFirst;
        EXPECT_EQ(Device::IsTouchFirst(), c.expectTouchFirst) << c.mobile << c.touchFirst;
    }
}

TEST(DeviceTest, LocalesGiveTheirLanguageAndChineseScript) {
    using S = Device::ChineseScript;
    struct Case {
        const char* locale;
        const char* language;
        S script;
    };
    // The encoding after the dot is dropped and the language comes out in lower case. For Chinese
    // the script follows from Hant or Hans, or else from the region: TW and HK give Traditional,
    // CN gives Simplified, and a bare "zh" stays open. "C", "12" and an empty locale give no
    // language.
    const Case cases[] = {
        {"ko_KR.UTF-8", "ko", S::Unspecified},
        {"ja-JP", "ja", S::Unspecified},
        {"EN", "en", S::Unspecified},
        {"zh", "zh", S::Unspecified},
        {"zh_TW", "zh", S::Traditional},
        {"zh-Hant", "zh", S::Traditional},
        {"zh-HK", "zh", S::Traditional},
        {"zh-Hans-CN", "zh", S::Simplified},
        {"zh_CN.GB2312", "zh", S::Simplified},
        {"C", "", S::Unspecified},
        {"", "", S::Unspecified},
        {"12", "", S::Unspecified},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale);
        Device::LocaleInfo info = Device::ParseLocale(k.locale);
        EXPECT_EQ(info.language, k.language);
        EXPECT_EQ(info.script, k.script);
    }
}

TEST(DeviceTest, TheDeviceIdentifierIsMadeOnceAndKeptInTheDataDirectory) {
    fs::path base = fs::temp_directory_path() / "dh-device-id";
    fs::remove_all(base);
    // The World ends when the lambda returns, so a second call on the same folder has to get the
    // identifier from the file there.
    auto idIn = [](const fs::path& dir) {
        EngineConfig config;
        config.dataDir = dir.string();
        World world(config);
        return Device::DeviceUniqueIdentifier();
    };
    std::string first = idIn(base / "one");
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(idIn(base / "one"), first);
    std::string stored;
    // The file's first line is the identifier itself, with nothing before or after it.
    std::getline(std::ifstream(base / "one" / "device-id"), stored);
    EXPECT_EQ(stored, first);
    EXPECT_NE(idIn(base / "two"), first);  // another installation

    // An installation from an earlier run: its stored identifier is read back; a
    // damaged one is replaced and reported.
    fs::create_directories(base / "old");
    std::ofstream(base / "old" / "device-id") << "0123456789abcdef0123456789abcdef\n";
    // The line break at the end of the stored file is not part of the identifier.
    EXPECT_EQ(idIn(base / "old"), "0123456789abcdef0123456789abcdef");
    fs::create_directories(base / "bad");
    std::ofstream(base / "bad" / "device-id") << "garbage";
    LogCapture log;
    std::string replaced = idIn(base / "bad");
    // The replacement has the full 32 characters, unlike the seven of "garbage" that were stored.
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_TRUE(log.Contains("damaged"));
    fs::remove_all(base);
}

// Quit only leaves a request on the World. The call returns, and it is up to whoever runs the
// frames to stop.
TEST(DeviceTest, QuitAsksTheWorldToStop) {
    World world;
    EXPECT_FALSE(world.quitRequested());
    Device::Quit();
    EXPECT_TRUE(world.quitRequested());
}

}  // namespace
