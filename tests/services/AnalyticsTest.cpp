/*
 * Follows analytics events from the managers to where they end up: a JSON file with one record per
 * line, or a fake service that keeps them in memory. The file sink is also tested alone for its
 * size cap, with and without a writer thread. The last tests cover the start-up check, whose
 * result may arrive on a worker thread but whose callbacks wait in a queue until a frame runs them
 * on the main thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/core/NoThreads.h"
#include "platform/device/Device.h"
#include "platform/services/LocalEventSink.h"
#include "services/AnalyticsCoreManager.h"
#include "services/EventLogManager.h"
#include "services/ServiceTestWorld.h"

using namespace duskhouse;

using namespace servicetest;
namespace fs = std::filesystem;

namespace {

// Clears what an earlier run left but does not create the folder; tests that write to it directly
// do that themselves. The name is fixed, so each test needs its own.
fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("dh-analytics-" + std::string(name));
    fs::remove_all(dir);
    return dir;
}

// Ordered JSON keeps keys as they were written, which the parameter order check relies on. A
// malformed line throws and fails the test; a file that cannot be opened gives an empty list.
std::vector<nlohmann::ordered_json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

}  // namespace

TEST(EventLogManager, EventsReachTheLocalFileWithTheBasicParametersInOrder) {
    const fs::path dir = TempDir("basic");
    {
        ServiceWorld w(false, true, dir.string());
        auto* log = w.Add<EventLogManager>();
        w.Frame();
        w.data->SetGameCount(3);
        log->SendAnalyticsEvent(AnalyticsEventType::enter_title);
        w.data->currentCreatedMapName = "Map_0_0";
        w.data->retryCount = 1;
        log->SendGameOverEvent(GhostType::GRANDMOTHER);
        log->SendFunnelEvent(FunnelEventType::reach_lp_corner);
        EXPECT_EQ(w.world->settings().GetString(SettingsKeys::installVer), "1.0.0");
        // Lines may still be waiting to be written, so they are pushed out before the file is read
        // below.
        engine::services::LocalEvents().Flush();
    }
    const auto lines = ReadLines(dir / "analytics.jsonl");
    // The user id call comes first, then the three events in the order they were sent.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["call"], "SetUserId");
    const auto& title = lines[1];
    EXPECT_EQ(title["service"], "analytics");
    EXPECT_EQ(title["event"], "enter_title");
    std::vector<std::string> keys;
    for (auto& [k, v] : title["params"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"uid", "is_new_user", "is_no_ads", "gameCount", "retry",
                                              "allRetryCount", "createdMap"}));
    EXPECT_EQ(title["params"]["uid"], lines[0]["value"]);
    EXPECT_EQ(title["params"]["is_new_user"], "True");
    EXPECT_EQ(title["params"]["is_no_ads"], "True");  // always owned off phones
    EXPECT_EQ(title["params"]["gameCount"], "3");
    // The title event was sent before the map name was set, so it carries the placeholder. The
    // game over event, sent afterwards, has Map_0_0.
    EXPECT_EQ(title["params"]["createdMap"], "not_start");

    const auto& over = lines[2];
    EXPECT_EQ(over["event"], "game_over");
    // The seven basic parameters plus the ghost type.
    EXPECT_EQ(over["params"].size(), 8u);
    EXPECT_EQ(over["params"]["ghost_type"], "GRANDMOTHER");
    EXPECT_EQ(over["params"]["createdMap"], "Map_0_0");
    EXPECT_EQ(over["params"]["retry"], "1");
    EXPECT_EQ(lines[3]["event"], "reach_lp_corner");
    fs::remove_all(dir);
}

TEST(EventLogManager, AnEarlierInstallVersionIsNotANewUser) {
    ServiceWorld w(true);
    auto* log = w.Add<EventLogManager>();
    // Stored before the first frame, so the log manager finds it at start-up. It must survive
    // unchanged, where a first run writes 1.0.0 instead.
    w.world->settings().SetString(SettingsKeys::installVer, "0.9.0");
    w.Frame();
    log->SendAnalyticsEvent(AnalyticsEventType::game_ending);
    ASSERT_EQ(w.fakes.analytics->events.size(), 1u);
    EXPECT_EQ(w.fakes.analytics->events[0].Param("is_new_user"), "False");
    EXPECT_EQ(w.fakes.analytics->events[0].Param("is_no_ads"), "False");
    EXPECT_EQ(w.world->settings().GetString(SettingsKeys::installVer), "0.9.0");
}

// Shared by the threaded and unthreaded tests, so both ways of writing must leave the same result.
// Twenty events overflow the 600 byte cap: older lines move to the .1 file and the newest, e19,
// must be in the main one.
static void CheckTheFileIsCappedAndTheNewestEventsKept(const char* name) {
    const fs::path dir = TempDir(name);
    fs::create_directories(dir);
    const fs::path file = dir / "events.jsonl";
    {
        engine::services::LocalEventSink sink(file.string(), 600);
        // The quote, backslash and line break must be escaped on writing. A raw line break would
        // split the record in two and ReadLines would fail to parse it.
        const engine::services::EventParameter p{"k", "quote \" and \\ and \n"};
        for (int i = 0; i < 20; ++i) sink.WriteEvent("analytics", "e" + std::to_string(i), std::span(&p, 1));
        sink.Flush();
    }
    EXPECT_LE(fs::file_size(file), 600u);
    const auto lines = ReadLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "e19");
    EXPECT_EQ(lines.back()["params"]["k"], "quote \" and \\ and \n");
    EXPECT_TRUE(fs::exists(dir / "events.jsonl.1"));
    fs::remove_all(dir);
}

TEST(LocalEventSink, AFileThatCannotBeMovedAsideStopsAtTheCap) {
    const fs::path dir = TempDir("cap-stuck");
    fs::remove_all(dir);
    // The backup's name is taken by a folder that is not empty: the move fails.
    fs::create_directories(dir / "events.jsonl.1" / "kept");
    const fs::path file = dir / "events.jsonl";
    engine::LogCapture log;
    {
        engine::services::LocalEventSink sink(file.string(), 600);
        const engine::services::EventParameter p{"k", "v"};
        for (int i = 0; i < 200; ++i) {
            sink.WriteEvent("analytics", "e" + std::to_string(i), std::span(&p, 1));
            // Flushes at 0, 50, 100 and 150, so the full file is met again in several batches and
            // the warning still has to appear only once.
            if (i % 50 == 0) sink.Flush();
        }
        sink.Flush();
        EXPECT_EQ(sink.RecentLines().size(), 200u);  // still handed in, only not written
    }
    EXPECT_LE(fs::file_size(file), 600u);
    // With no way to move the file aside, the first events stay and later ones are dropped from
    // disk, the reverse of the normal case.
    EXPECT_EQ(ReadLines(file).front()["event"], "e0");
    EXPECT_EQ(log.Count("cannot move the full local event file", true), 1u);
    EXPECT_TRUE(fs::exists(dir / "events.jsonl.1" / "kept"));
    fs::remove_all(dir);
}

TEST(LocalEventSink, TheFileIsCappedAndTheNewestEventsKept) {
    CheckTheFileIsCappedAndTheNewestEventsKept("cap");
}

TEST(LocalEventSink, WithoutThreadsEachLineIsWrittenAsItComes) {
    // Declared before the sinks so that it is in force when they are created, and it outlasts
    // them.
    NoThreads noThreads;
    CheckTheFileIsCappedAndTheNewestEventsKept("cap-in-place");
    const fs::path dir = TempDir("in-place");
    fs::create_directories(dir);
    engine::services::LocalEventSink sink((dir / "events.jsonl").string());
    sink.WriteCall("analytics", "SetUserId", "u1");
    const auto lines = ReadLines(dir / "events.jsonl");  // no Flush: already there
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["value"], "u1");
    fs::remove_all(dir);
}

TEST(AnalyticsCoreManager, TheStartUpCompletesOnAWorkerAndHandsBackOnTheMainThread) {
    ServiceWorld w(true);
    // Holds the check back until CompleteCheck is called, so callbacks can be queued both before
    // and after it finishes.
    w.fakes.analytics->completeOnWorker = false;
    auto* core = w.Add<AnalyticsCoreManager>();
    w.Frame();
    ASSERT_TRUE(w.fakes.analytics->Called("CheckAndFixDependenciesAsync"));

    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> ran;
    bool onMain = true;
    core->Init(
        [&] {
            ran.push_back("success");
            onMain &= std::this_thread::get_id() == mainThread;
        },
        [&] { ran.push_back("failed"); });
    core->AddCallBack([&] { ran.push_back("first"); });
    core->AddCallBack({});               // ignored
    w.fakes.analytics->CompleteCheck();  // completes on its own thread
    // The check is done and the manager already usable, yet nothing has run: callbacks wait for
    // the next frame.
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(core->isUseable());
    EXPECT_EQ(core->App(), w.fakes.analytics->app);
    core->AddCallBack([&] { ran.push_back("second"); });
    w.Frame();
    // One queue serves them all in order of arrival: "first" before the check finished, "success"
    // when it did, "second" after it.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "success", "second"}));
    EXPECT_TRUE(onMain);
    w.Frame();
    EXPECT_EQ(ran.size(), 3u);  // each ran once

    // A worker that finishes while frames run (no join in between): the queue is shared.
    w.fakes.analytics->completeOnWorker = true;
    // A plain bool is enough, since the callback that sets it runs on the main thread inside
    // Frame.
    bool done = false;
    core->Init([&] { done = true; }, {});
    // Adding a callback on each pass makes the main thread compete with the worker for the queue.
    // The limit turns a lost callback into a failed test instead of an endless loop.
    for (int i = 0; i < 100000 && !done; ++i) {
        core->AddCallBack([] {});
        w.Frame();
    }
    EXPECT_TRUE(done);
    w.fakes.analytics->JoinWorker();
}

TEST(AnalyticsCoreManager, AFailedCheckIsLoggedAndOnlyClearsUseable) {
    ServiceWorld w(true);
    w.fakes.analytics->status = engine::services::DependencyStatus::UnavailableUpdaterequired;
    auto* core = w.Add<AnalyticsCoreManager>();
    auto* log = w.Add<EventLogManager>();
    engine::LogCapture capture;
    w.Frame();
    bool failed = false;
    core->Init({}, [&] { failed = true; });
    // Waits for the worker, so the failure callback is already queued when the next frame runs.
    w.fakes.analytics->JoinWorker();
    w.Frame();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(core->isUseable());
    EXPECT_TRUE(capture.Contains("UnavailableUpdaterequired"));
    log->SendAnalyticsEvent(AnalyticsEventType::enter_title);
    EXPECT_EQ(w.fakes.analytics->events.size(), 1u);  // events go ahead regardless
}
