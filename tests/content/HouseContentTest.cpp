// The shipped content kept whole: every scene and every template loads and runs without
// a single warning (a missing sprite, clip, animator binding, template or text key
// would each log one).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

EngineConfig Headless() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// Gives file names without folder or extension, the form the scene and asset loaders take. They
// are sorted because directory order is unspecified, which would otherwise change the order of the
// checks from one machine to another.
std::vector<std::string> Names(const char* folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(AssetPath(folder)))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every warning or error the content caused: shipped content loads clean, so any such
// line is something missing or wrong in it.
std::vector<std::string> Warnings(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.level >= LogLevel::Warning) out.push_back(line.text);
    return out;
}

// Every line starts on a new indented row, so the list reads well after the failure message it is
// appended to.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

}  // namespace

TEST(HouseContent, EverySceneLoadsAndRunsWithoutAWarning) {
    const auto scenes = Names("scenes");
    ASSERT_NE(std::find(scenes.begin(), scenes.end(), "InGame"), scenes.end());
    ASSERT_NE(std::find(scenes.begin(), scenes.end(), "InGame_FinalMap"), scenes.end());
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        World world(Headless());
        world.CreateRegisteredSystems();
        LogCapture log;
        ASSERT_NO_THROW(world.scenes().LoadSceneNow(name));
        world.RunFrames(3);
        EXPECT_TRUE(Warnings(log).empty()) << Join(Warnings(log));
    }
}

TEST(HouseContent, EveryTemplateBuildsWithoutAWarning) {
    const auto templates = Names("templates");
    for (const char* piece : {"Map_0_0", "Map_1", "Map_2", "Map_3", "Map_4", "Map_5", "Map_Final"})
        EXPECT_NE(std::find(templates.begin(), templates.end(), piece), templates.end()) << piece;
    for (const std::string& name : templates) {
        SCOPED_TRACE(name);
        World world(Headless());
        world.CreateRegisteredSystems();
        // The play scene's managers and screens, so pieces find what they talk to.
        world.scenes().LoadSceneNow("InGame");
        LogCapture log;
        auto tmpl = std::static_pointer_cast<Template>(ResolveAsset(Template::kAssetKind, name));
        ASSERT_TRUE(tmpl) << Join(Warnings(log));
        GameObject* made = Instantiate(world, *tmpl, nullptr, Vector3{200, 0, 0});
        ASSERT_TRUE(made);
        world.RunFrames(3);
        EXPECT_TRUE(Warnings(log).empty()) << Join(Warnings(log));
    }
}
