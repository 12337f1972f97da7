/*
 * Plays small scene files through a world to check how one scene hands over to the next. Each test
 * writes its scenes as JSON into a temporary folder, loads the first directly and then steps
 * frames, since the loader component acts during frames. A scene shows itself by a marker object
 * named after it, so finding the marker tells which scene is live. The last test instead loads
 * scenes by hand, to see that managers marked as persistent outlive a change and are not doubled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "core/Load.h"
#include "core/PersistAcrossScenes.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"

using namespace duskhouse;

namespace fs = std::filesystem;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {

class SceneFlowTest : public ::testing::Test {
protected:
    // Named after the running test, so tests running side by side do not delete each other's
    // scenes.
    fs::path dir =
        fs::temp_directory_path() /
        ("dh-scenes-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        // Clears what an aborted earlier run may have left, since TearDown would not have run
        // then.
        fs::remove_all(dir);
        fs::create_directories(dir);
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        // The world goes first, so its scenes are torn down while their files still exist.
        world.reset();
        fs::remove_all(dir);
    }
    // A JSON string of text (Windows paths hold backslashes).
    static std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }
    std::string Write(const std::string& name, const std::string& json) {
        fs::path p = dir / (name + ".json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to a loader.
        std::ofstream(p) << json;
        return p.string();
    }
    // A scene with one marker object and, optionally, a loader.
    std::string Scene(const std::string& name, const std::string& loaderFields = "") {
        std::string objects = R"({"name": ")" + name + R"(Marker"})";
        // Without loader fields the scene holds only its marker and leads nowhere, which suits a
        // destination. The fields are pasted in as raw JSON, so a path among them must go through
        // Quoted first.
        if (!loaderFields.empty())
            objects += R"(, {"name": "Loader", "components": [{"type": "Load", )" + loaderFields + "}]}";
        return Write(name, R"({"objects": [)" + objects + "]}");
    }
    bool Shows(const std::string& name) { return world->FindObject(name + "Marker") != nullptr; }
};

TEST_F(SceneFlowTest, ALoadSwitchesAtOnceOnItsFirstFrameAndSetsTheFrameRate) {
    std::string next = Scene("Next");
    world->scenes().LoadSceneNow(Scene("First", R"("nextSceneName": )" + Quoted(next)));
    EXPECT_TRUE(Shows("First"));
    world->Frame();
    EXPECT_EQ(world->time().targetFrameRate, 60);
    EXPECT_TRUE(Shows("Next"));
    EXPECT_FALSE(Shows("First"));
}

TEST_F(SceneFlowTest, ALoadThatDoesNotGoOnStartOnlySetsTheFrameRate) {
    std::string next = Scene("Next");
    world->scenes().LoadSceneNow(Scene("First", R"("goOnStart": false, "nextSceneName": )" + Quoted(next)));
    // Half a second of frames, where the test above needs a single one to switch.
    world->RunFrames(30);
    EXPECT_EQ(world->time().targetFrameRate, 60);
    EXPECT_TRUE(Shows("First"));
}

TEST_F(SceneFlowTest, ABackgroundLoadSwitchesLoadSecAfterTheNextSceneIsReady) {
    std::string next = Scene("Next");
    world->scenes().LoadSceneNow(
        Scene("First", R"("isAsync": true, "loadSec": 2, "nextSceneName": )" + Quoted(next)));
    Load* load = world->FindFirst<Load>();
    ASSERT_NE(load, nullptr);
    world->Frame();  // first frame: waits one frame
    EXPECT_EQ(load->operation(), nullptr);
    world->Frame();  // the background load starts
    // Kept apart from the loader, because the operation is read again after the switch, when the
    // loader's scene has been replaced.
    auto op = load->operation();
    ASSERT_NE(op, nullptr);
    world->Frame();  // the loader takes the scene in and sees it ready
    ASSERT_GE(op->progress(), 0.9f);
    const double ready = world->time().time;

    // The limit of 5 s past readiness stops the loop if the switch never comes; the assertion
    // after it then fails.
    while (!Shows("Next") && world->time().time < ready + 5) {
        world->Frame();
        // Up to 2 s after readiness the first scene must still show. The small margin keeps
        // rounding in the summed frame times from counting the switching frame as early.
        if (world->time().time < ready + 2 - 1e-6) {
            ASSERT_TRUE(Shows("First")) << "switched early";
        }
    }
    ASSERT_TRUE(Shows("Next"));
    // Allows three frames, 0.05 s, around the 2 s delay, as a switch can only fall on a frame.
    EXPECT_NEAR(world->time().time - ready, 2.0, 3.0 / 60.0);
    EXPECT_TRUE(op->isDone());
}

TEST_F(SceneFlowTest, ABackgroundLoadOfAMissingSceneStaysPut) {
    // The path points into the test's folder but no such file is written. With a delay of 0, ten
    // frames would be enough for a switch if one were going to happen.
    world->scenes().LoadSceneNow(Scene("First", R"("isAsync": true, "loadSec": 0, "nextSceneName": )" +
                                                    Quoted((dir / "Nope.json").string())));
    world->RunFrames(10);
    EXPECT_TRUE(Shows("First"));
}

TEST_F(SceneFlowTest, PersistentManagersPlacedInTheTitleAgainStayTheFirstOnes) {
    const std::string managers =
        R"({"name": "Managers", "components": [{"type": "PersistAcrossScenes"}, {"type": "EventManager"},
            {"type": "DataManager"}]})";
    std::string title = Write("Title", R"({"objects": [)" + managers + R"(, {"name": "TitleMarker"}]})");
    std::string play = Scene("InGame");

    // Set to false first, so that reading true after the title's frame shows that loading the
    // title turned it on.
    engine::Device::SetKeepScreenOn(false);
    world->scenes().LoadSceneNow(title);
    world->Frame();
    EXPECT_TRUE(engine::Device::KeepScreenOn());
    EventLibrary* bus = EventLibrary::Instance();
    DataManager* data = DataManager::Instance();
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(data, nullptr);
    // The baseline for the end of the test: a second manager that subscribed as well would raise
    // this count to 2.
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::GAIN_IAP_PRODUCT), 1u);

    world->scenes().LoadSceneNow(play);
    world->Frame();
    EXPECT_TRUE(Shows("InGame"));
    EXPECT_EQ(EventLibrary::Instance(), bus);
    EXPECT_EQ(DataManager::Instance(), data);

    world->scenes().LoadSceneNow(title);  // the title's managers come again
    // Runs frames so the second copies are gone from the world before the objects are counted.
    world->RunFrames(2);
    EXPECT_EQ(EventLibrary::Instance(), bus);
    EXPECT_EQ(DataManager::Instance(), data);
    EXPECT_EQ(world->FindAll<EventLibrary>().size(), 1u);
    EXPECT_EQ(world->FindAll<DataManager>().size(), 1u);
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::GAIN_IAP_PRODUCT), 1u);
}

}  // namespace
