// Scripted play, recordings and their replay, in process: the test room driven
// through the real input path, recorded, and played back to the same end.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/StateDigest.h"
#include "core/Load.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputScript.h"
#include "platform/render/RenderSystem.h"
#include "player/Player.h"

using namespace duskhouse;

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The folder is named after the running test, so tests do not share files. create_directories
// accepts a folder that is already there, so a second call in one test returns the same place.
// Removing it is left to the test.
fs::path TempDir() {
    const fs::path dir =
        fs::temp_directory_path() /
        ("dh-replay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    return dir;
}

EngineConfig Recorded() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// frameTimeFromCaller has to be on here: each Frame is given the time that Replayer::BeforeFrame
// returns, so the recorded times drive the world.
EngineConfig Replaying() {
    EngineConfig c;
    c.headless = true;
    c.frameTimeFromCaller = true;
    c.backgroundWork = BackgroundMode::Replayed;
    return c;
}

// The same version string is handed to Recording::Load further down, and the scene stored here is
// the one a replay loads before its first frame.
RecordingHeader Header(const std::string& scene) {
    RecordingHeader h;
    h.version = "test";
    h.seed = 12345;
    h.scene = scene;
    return h;
}

// Plays `script` in the test room and returns the digest; records into `path` if given.
std::string PlayTestRoom(const std::string& script, const fs::path& path = {}) {
    World world(Recorded());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("PlayerRoom");
    std::unique_ptr<Recorder> recorder;
    if (!path.empty())
        recorder = std::make_unique<Recorder>(world, path.string(), Header("PlayerRoom"),
                                              [&world] { return duskhouse::StateHash(world); });
    InputScriptPlayer player(world, InputScript::Parse(script));
    while (!player.done()) {
        player.BeforeFrame();
        world.Frame();
        if (recorder) recorder->AfterFrame();
    }
    const std::string digest = duskhouse::StateDigest(world);
    if (recorder) {
        EXPECT_TRUE(recorder->Finish(digest)) << recorder->writer().error();
    }
    return digest;
}

// Replays `rec` and returns the digest; `parted` gets where it first went another way.
std::string ReplayTestRoom(const Recording& rec, std::optional<Replayer::Parting>* parted = nullptr) {
    World world(Replaying());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow(rec.header.scene);
    Replayer replayer(world, rec, [&world] { return duskhouse::StateHash(world); });
    while (!replayer.done()) {
        world.Frame(replayer.BeforeFrame());
        replayer.AfterFrame();
    }
    EXPECT_EQ(replayer.unusedTakes(), 0);
    if (parted) *parted = replayer.parted();
    return duskhouse::StateDigest(world);
}

TEST(ScriptedPlay, WalkingToTheFlashlightPicksItUpAndTheBeamTurnsWithTheChild) {
    World world(Recorded());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("PlayerRoom");
    RunInputScript(world, R"(
        0   key down Up       # the flashlight lies 1.4 units ahead
        60  key up Up
        90  key down Right    # turn the beam to the right
        96  key up Right
        96  wait 30 frames    # the beam swings round after the child
    )");
    // The flashlight in the child's hand and the item on the floor are two objects. Picking up
    // shows the first and deactivates the second.
    GameObject* held = world.FindObject("Child/Flashlight");
    ASSERT_TRUE(held);
    EXPECT_FALSE(world.FindObject("FlashlightItem")->activeSelf()) << "picked up";
    EXPECT_TRUE(held->activeInHierarchy());
    EXPECT_EQ(Player::Instance()->CurrentFacing(), 6);
    const Vector3 beam = held->transform().up();
    // For a direction of length one, x above 0.99 puts the beam within about 8 degrees of straight
    // right.
    EXPECT_GT(beam.x, 0.99f) << "the beam points right";
    EXPECT_NEAR(beam.y, 0, 0.05f);
}

TEST(Replay, ARecordedRunWithTouchKeysAndGamepadReplaysToTheSameDigestEveryTime) {
    const fs::path dir = TempDir();
    const fs::path path = dir / "play.rec";
    const std::string recorded = PlayTestRoom(R"(
        0   key down Up
        30  key up Up
        31  pointer press 640 600     # the touch joystick
        35  pointer move 760 560
        55  pointer release 760 560
        56  pad stick -1 0.2
        70  pad stick 0 0
        71  pad down DPadDown
        80  pad up DPadDown
        81  focus lost
        82  focus gained
    )",
                                              path);
    const Recording rec = Recording::Load(path.string(), "test");
    EXPECT_EQ(rec.digest, recorded);
    // Frames count from 0 and the last script event is on frame 82, so frames 0 to 82 make 83.
    EXPECT_EQ(rec.frames.size(), 83u);
    const std::string first = ReplayTestRoom(rec);
    EXPECT_EQ(first, recorded);
    EXPECT_EQ(ReplayTestRoom(rec), first);
    // The script moved the child: a replay that dropped input would end elsewhere.
    EXPECT_NE(recorded, PlayTestRoom("81 focus gained\n"));
    fs::remove_all(dir);
}

// A second of play between checkpoints: a replay that goes another way names the first
// checkpoint it missed, even when it ends where the recording did.
TEST(Replay, AReplayNamesTheFirstCheckpointItMisses) {
    const fs::path dir = TempDir();
    const fs::path path = dir / "walk.rec";
    const std::string recorded =
        PlayTestRoom("0 key down Up\n200 key up Up\n200 key down Right\n300 key up Right\n", path);
    Recording rec = Recording::Load(path.string(), "test");
    ASSERT_EQ(rec.checkpoints.size(), rec.frames.size() / kCheckpointEvery);
    ASSERT_GE(rec.checkpoints.size(), 4u);
    EXPECT_EQ(rec.checkpoints[0].frame, kCheckpointEvery);
    std::optional<Replayer::Parting> parted;
    EXPECT_EQ(ReplayTestRoom(rec, &parted), recorded);
    EXPECT_FALSE(parted.has_value()) << "the untouched recording replays checkpoint by checkpoint";

    Recording tampered = rec;
    tampered.checkpoints[2].hash ^= 1;
    tampered.checkpoints[3].hash ^= 1;
    EXPECT_EQ(ReplayTestRoom(tampered, &parted), recorded);
    ASSERT_TRUE(parted.has_value());
    EXPECT_EQ(parted->frame, 3 * kCheckpointEvery);
    EXPECT_EQ(parted->recorded, tampered.checkpoints[2].hash);
    EXPECT_EQ(parted->replayed, rec.checkpoints[2].hash);
    fs::remove_all(dir);
}

// A windowed run: uneven frame times and background work that finishes whenever
// the worker does. Its replay takes the background result in the same frame.
TEST(Replay, ABackgroundLoadOfARealRunSwitchesInTheSameFrameOnReplay) {
    const fs::path dir = TempDir();
    std::ofstream(dir / "Next.json") << R"({"objects": [{"name": "Arrived"}]})";
    std::ofstream(dir / "First.json") << R"({"objects": [{"name": "Loader", "components": [{"type": "Load",
        "isAsync": true, "loadSec": 0.05, "nextSceneName": )" +
                                             nlohmann::json((dir / "Next.json").string()).dump() + R"(}]}]})";
    const fs::path path = dir / "load.rec";
    int switchedAt = -1;
    {
        EngineConfig c;
        c.headless = true;
        c.frameTimeFromCaller = true;  // as a window does, with its own frame times
        c.backgroundWork = BackgroundMode::Real;
        World world(c);
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow((dir / "First.json").string());
        Recorder recorder(world, path.string(), Header((dir / "First.json").string()));
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 3)));
            world.Frame(0.01 + 0.004 * (i % 5));
            recorder.AfterFrame();
            if (switchedAt < 0 && world.activeScene().name == "Next") switchedAt = i;
        }
        ASSERT_TRUE(recorder.Finish(duskhouse::StateDigest(world)));
    }
    ASSERT_GE(switchedAt, 0);
    const Recording rec = Recording::Load(path.string(), "test");
    World world(Replaying());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow(rec.header.scene);
    Replayer replayer(world, rec);
    int replayedAt = -1;
    for (int i = 0; !replayer.done(); ++i) {
        world.Frame(replayer.BeforeFrame());
        if (replayedAt < 0 && world.activeScene().name == "Next") replayedAt = i;
    }
    EXPECT_EQ(replayedAt, switchedAt);
    EXPECT_EQ(duskhouse::StateDigest(world), rec.digest);
    fs::remove_all(dir);
}

// A caller that shows one frame of several (the browser's autopilot at speed) leaves
// the others undrawn: what is played comes out the same.
TEST(ScriptedPlay, FramesLeftUndrawnPlayAsDrawnOnes) {
    auto play = [](int drawEvery) {
        EngineConfig c = Recorded();
        RequestOffscreenOutput(c, 320, 180);
        World world(c);
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("PlayerRoom");
        InputScriptPlayer player(
            world, InputScript::Parse("0 key down Up\n40 key up Up\n"
                                      "41 key down Right\n90 key up Right\n91 wait 30 frames\n"));
        for (int frame = 0; !player.done(); ++frame) {
            player.BeforeFrame();
            world.SetDrawing(frame % drawEvery == 0);
            world.Frame();
        }
        return duskhouse::StateDigest(world);
    };
    const std::string drawn = play(1);
    EXPECT_NE(drawn.find("child="), std::string::npos);
    EXPECT_EQ(play(4), drawn);
}

// The title switched in at the end of a frame: its buttons have their places by the
// end of that frame whether it was drawn (a window) or not (a headless replay).
TEST(ScriptedPlay, AScreenSwitchedInIsLaidOutTheSameDrawnOrNot) {
    auto play = [](bool drawn) {
        EngineConfig c = Recorded();
        if (drawn) RequestOffscreenOutput(c, 1280, 720);
        World world(c);
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("PlayerRoom");
        world.Frame();
        world.scenes().LoadScene("Title");
        world.Frame();
        EXPECT_EQ(world.activeScene().name, "Title");
        GameObject* start = world.FindObject("Canvas/Start");
        EXPECT_TRUE(start);
        const Vector3 at = start ? start->transform().position() : Vector3{};
        return std::make_pair(duskhouse::StateDigest(world), Vector2{at.x, at.y});
    };
    const auto [drawn, drawnAt] = play(true);
    const auto [undrawn, undrawnAt] = play(false);
    EXPECT_GT(drawnAt.x, 0) << "laid out on the screen";
    EXPECT_EQ(undrawnAt.x, drawnAt.x);
    EXPECT_EQ(undrawnAt.y, drawnAt.y);
    EXPECT_EQ(undrawn, drawn);
}

}  // namespace
