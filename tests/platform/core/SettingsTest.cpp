/*
 * Checks a store of typed values kept in settings.json: what one Settings object leaves for the
 * next, and what happens when the file is cut short, damaged or holds values that do not fit. A
 * second Settings opened on the same folder shows what really reached the disk. Other tests write
 * the file by hand before opening it. Where reports on loading matter, a LogCapture is set up
 * before the Settings, so that it hears them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test gets a folder named after itself, cleared before and after, so leftovers of a killed
// run do not count as stored values. SetUp does not create the folder: Settings has to do that
// itself, and tests that write the file by hand create it first.
struct SettingsTest : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() /
        ("dh-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file() const { return dir / "settings.json"; }
};

TEST_F(SettingsTest, ValuesPersistByKeyAndType) {
    {
        // The inner block ends the first Settings, so the values read afterwards can only come
        // from the file.
        Settings s(dir.string());
        s.SetInt("gameCount", 3);
        s.SetFloat("volumeBGM", 0.3f);
        s.SetString("installVer", "1.0.0");
        s.SetInt("gone", 1);
        s.DeleteKey("gone");
    }
    Settings s(dir.string());
    EXPECT_EQ(s.GetInt("gameCount"), 3);
    EXPECT_FLOAT_EQ(s.GetFloat("volumeBGM", 1), 0.3f);
    EXPECT_EQ(s.GetString("installVer"), "1.0.0");
    EXPECT_FALSE(s.HasKey("gone"));
    // gameCount was stored as the integer 3. It is not converted, so asking for a float gives the
    // default 9.
    EXPECT_EQ(s.GetFloat("gameCount", 9.0f), 9.0f);  // another type reads the default
    // Takes effect on disk at once: the next line opens another Settings while `s` is still alive.
    s.DeleteAll();
    EXPECT_FALSE(Settings(dir.string()).HasKey("gameCount"));
}

TEST_F(SettingsTest, AWriteCutOffMidwayLeavesTheOldValues) {
    {
        Settings s(dir.string());
        s.SetInt("gameCount", 5);
    }
    // The process died while writing the temporary: a truncated file is left behind.
    std::ofstream(dir / "settings.json.tmp") << R"({"version":1,"values":{"gameCo)";
    LogCapture log;
    Settings s(dir.string());
    EXPECT_EQ(s.GetInt("gameCount"), 5);
    // Opening the store also clears away the unfinished temporary, and its cut-off text has not
    // touched the value 5.
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    s.SetInt("gameCount", 6);
    EXPECT_EQ(Settings(dir.string()).GetInt("gameCount"), 6);
}

// A file that is not JSON is renamed with a "settings.json.damaged-" prefix, its bytes unchanged,
// and the store starts empty. One log line tells of it and names the file.
TEST_F(SettingsTest, ADamagedFileIsSetAsideAndReported) {
    fs::create_directories(dir);
    std::ofstream(file()) << "{ this is not json";
    LogCapture log;
    Settings s(dir.string());
    EXPECT_FALSE(s.HasKey("gameCount"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("is damaged"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find(file().string()), std::string::npos);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) {
            aside++;
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, "{ this is not json");  // kept, not lost
        }
    EXPECT_EQ(aside, 1);
}

}  // namespace

namespace {

// Each value is wrapped in an object whose key gives its type: "i" for an integer, "f" for a
// float, "s" for text. Two entries are good and four are not: 1e300 is past the float range,
// 3000000000 is above 2147483647, "x" is no known type and null is no number.
TEST_F(SettingsTest, OneUnusableEntryFallsBackAloneAndTheRestIsKept) {
    fs::create_directories(dir);
    // A float that does not fit, an integer past the int range, an entry of no kind and
    // a null (what a non-finite float used to be written as), beside good values.
    std::ofstream(file()) << R"({"version":1,"values":{
        "gameCount":{"i":7}, "language":{"s":"ko"},
        "volumeBGM":{"f":1e300}, "big":{"i":3000000000}, "odd":{"x":1}, "volumeSFX":{"f":null}}})";
    LogCapture log;
    Settings s(dir.string());
    EXPECT_EQ(s.GetInt("gameCount"), 7);
    EXPECT_EQ(s.GetString("language"), "ko");
    EXPECT_FLOAT_EQ(s.GetFloat("volumeBGM", 0.5f), 0.5f);
    EXPECT_EQ(s.GetInt("big", -1), -1);
    EXPECT_FALSE(s.HasKey("odd"));
    EXPECT_FALSE(s.HasKey("volumeSFX"));
    EXPECT_EQ(log.lines().size(), 4u);  // one line per bad entry
    // The file as a whole is valid JSON, so it stays in place; only a file that cannot be parsed
    // is moved.
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << "nothing is set aside";
}

TEST_F(SettingsTest, ANonFiniteFloatIsRefusedAndTheFileStaysReadable) {
    {
        Settings s(dir.string());
        s.SetFloat("volumeBGM", 0.25f);
        s.SetInt("gameCount", 3);
        LogCapture log;
        // Both calls are refused with one log line each. A refusal does not clear the key:
        // volumeBGM keeps 0.25, and volumeSFX is never created.
        s.SetFloat("volumeBGM", static_cast<float>(1e300));
        s.SetFloat("volumeSFX", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(log.lines().size(), 2u);
        EXPECT_FLOAT_EQ(s.GetFloat("volumeBGM"), 0.25f);
    }
    LogCapture log;
    Settings s(dir.string());
    // A silent load shows that neither refused value was written to the file.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FLOAT_EQ(s.GetFloat("volumeBGM"), 0.25f);
    EXPECT_EQ(s.GetInt("gameCount"), 3);
    EXPECT_FALSE(s.HasKey("volumeSFX"));
}

TEST_F(SettingsTest, ADamagedFileThatCannotBeSetAsideIsLeftUntouched) {
    fs::create_directories(dir);
    std::ofstream(file()) << "{ damaged";
    LogCapture log;
    {
        // The rename fails as it would in a read-only folder or on a full disk.
        Settings s(dir.string(), [](const std::string&, const std::string&) {
            return std::make_error_code(std::errc::read_only_file_system);
        });
        // The value lives in this object only. Writing it out would overwrite the damaged file,
        // the one copy of the player's data, because that could not be moved first.
        s.SetInt("gameCount", 1);
        EXPECT_EQ(s.GetInt("gameCount"), 1);  // kept in memory
    }
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines()[0].text.find("could not be moved aside"), std::string::npos) << log.lines()[0].text;
    // The report must not claim a move that did not happen.
    EXPECT_EQ(log.lines()[0].text.find("moved it to"), std::string::npos);
    // Read after the block has ended, so a write made while Settings is destroyed would show here
    // too.
    std::ifstream in(file());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "{ damaged");
}

}  // namespace
