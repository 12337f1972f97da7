#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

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
    EXPECT_EQ(s.GetFloat("gameCount", 9.0f), 9.0f);  // another type reads the default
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
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    s.SetInt("gameCount", 6);
    EXPECT_EQ(Settings(dir.string()).GetInt("gameCount"), 6);
}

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
