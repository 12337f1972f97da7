// The game's command line for scripts, recordings and replays: what a developer
// or a bug report runs. Each case runs the real program.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameFacts.h"
#include "app/Session.h"
#include "platform/core/Os.h"
#include "platform/input/InputRecording.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::ProcessResult;

Result RunGame(const std::string& arguments, const std::string& env = "") {
    return testsupport::RunProcess(DH_APP_BINARY, testsupport::Words(arguments), testsupport::Words(env));
}

// Files by their UTF-8 paths (a std::string made into a path is read in the system's
// code page on Windows).
std::string Read(const std::string& path) {
    std::ifstream in(engine::os::PathFromUtf8(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(engine::os::PathFromUtf8(path), std::ios::binary) << text;
}

// The "digest ..." line of a run's output ("" if none).
std::string DigestLine(const std::string& out) {
    // Searching backwards from position 0 can match only at the start of a line, so the word
    // inside another message is not taken.
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("digest ", 0) == 0) return line;
    return "";
}

class AppRun : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("dh-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "xdg");
    }
    void TearDown() override { fs::remove_all(dir); }
    // A path in the test's folder as the game prints it (UTF-8), and quoted for a
    // command line: the system's temporary folder may hold spaces.
    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::string Q(const std::string& name) const { return '"' + P(name) + '"'; }
    // Runs with the default data directory inside the test's folder.
    Result Game(const std::string& arguments) { return RunGame(arguments, "XDG_DATA_HOME=" + Q("xdg")); }
};

// Covers keyboard, pointer and pad. Each line starts with the frame it applies to, and those
// numbers may not go down. The last event is at frame 18, so the 24 frames of the windowed test
// leave some idle ones after it.
constexpr const char* kWalk =
    "0 key down Up\n"
    "8 key up Up\n"
    "9 pointer press 640 600\n"
    "11 pointer move 700 600\n"
    "14 pointer release 700 600\n"
    "15 pad stick 0 -1\n"
    "18 pad stick 0 0\n";

TEST_F(AppRun, ARecordingReplaysToTheDigestItsRunPrintedWithoutTouchingStoredSettings) {
    Write(P("walk.txt"), kWalk);
    const std::string settings = R"({"version": 1, "values": {"shadow": 1}})";
    Write(P("data/settings.json"), settings);
    const Result rec = Game("--headless --scene PlayerRoom --data-dir " + Q("data") + " --input-script " +
                            Q("walk.txt") + " --record " + Q("walk.rec") + " --digest");
    ASSERT_EQ(rec.code, 0) << rec.out;
    const std::string digest = DigestLine(rec.out);
    ASSERT_NE(digest, "") << rec.out;
    const std::string stored = Read(P("data/settings.json"));  // as the recording run left it
    for (int i = 0; i < 2; ++i) {
        const Result rep = Game("--headless --replay " + Q("walk.rec"));
        EXPECT_EQ(rep.code, 0) << rep.out;
        EXPECT_EQ(DigestLine(rep.out), digest);
    }
    EXPECT_EQ(Read(P("data/settings.json")), stored);
    EXPECT_TRUE(fs::is_empty(dir / "xdg")) << "a replay stores into a folder of its own";
}

// Writes the recording at `from` to `to` with `change` made to it (and a checksum of its own).
void Rewrite(const std::string& from, const std::string& to,
             const std::function<void(engine::Recording&)>& change) {
    engine::Recording rec =
        engine::Recording::Load(from, duskhouse::BuildVersion(), duskhouse::kRecordingMagic);
    change(rec);
    engine::RecordingWriter w(to, rec.header);
    size_t checkpoint = 0;
    for (size_t i = 0; i < rec.frames.size(); ++i) {
        const engine::RecordedFrame& f = rec.frames[i];
        const std::vector<engine::InputTapeEvent> events(rec.events.begin() + f.firstEvent,
                                                         rec.events.begin() + f.firstEvent + f.eventCount);
        const std::vector<engine::BackgroundJob> takes(rec.takes.begin() + f.firstTake,
                                                       rec.takes.begin() + f.firstTake + f.takeCount);
        std::optional<uint64_t> hash;
        if (checkpoint < rec.checkpoints.size() && rec.checkpoints[checkpoint].frame == i + 1)
            hash = rec.checkpoints[checkpoint++].hash;
        w.Frame(f.dt, events, takes, hash);
    }
    ASSERT_TRUE(w.Finish(rec.digest)) << w.error();
}

// "the replay ended differently" stays the last word; the line adds the first
// checkpoint that differs, and a replay that parted and came back still fails.
TEST_F(AppRun, AReplayThatPartsNamesTheFirstCheckpointThatDiffers) {
    Write(P("walk.txt"), kWalk);
    ASSERT_EQ(Game("--headless --scene PlayerRoom --frames 300 --input-script " + Q("walk.txt") +
                   " --record " + Q("good.rec") + " --data-dir " + Q("data"))
                  .code,
              0);
    const auto checkpoint = [](engine::Recording& r) { r.checkpoints.at(2).hash ^= 0x10; };
    const auto ending = [](engine::Recording& r) { r.digest = "digest frames=300 elsewhere"; };
    const struct {
        std::function<void(engine::Recording&)> change;
        std::string line;
    } cases[] = {
        {checkpoint,
         "the replay parted from the recording and ended as it did; it first differed at frame 180 ("},
        {[&](engine::Recording& r) {
             checkpoint(r);
             ending(r);
         },
         "the replay ended differently from the recording (digest frames=300 elsewhere); it first differed "
         "at "
         "frame 180 (recorded hash="},
        {ending,
         "the replay ended differently from the recording (digest frames=300 elsewhere); every checkpoint "
         "matched, the last at frame 300"},
    };
    for (const auto& c : cases) {
        Rewrite(P("good.rec"), P("changed.rec"), c.change);
        const Result r = Game("--headless --replay " + Q("changed.rec"));
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("duskhouse: " + P("changed.rec") + ": " + c.line), std::string::npos) << r.out;
    }
}

TEST_F(AppRun, BadScriptsAndRecordingsStopBeforeTheFirstFrameWithTheirLine) {
    Write(P("walk.txt"), kWalk);
    ASSERT_EQ(Game("--headless --scene PlayerRoom --frames 3 --input-script " + Q("walk.txt") + " --record " +
                   Q("good.rec") + " --data-dir " + Q("data"))
                  .code,
              0);
    const std::string good = Read(P("good.rec"));
    const size_t frames = good.find("\nframes\n") + 8;  // where the frame records start
    ASSERT_GT(good.size(), frames + 8);
    std::string otherVersion = good;
    otherVersion.replace(otherVersion.find("version "), 13, "version 0.0.1");
    std::string damaged = good;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x40);
    std::string badEvent = good;
    badEvent[frames] = static_cast<char>(0x30);  // a frame record that does not exist

    Write(P("badkey.txt"), "0 key down Up\n3 key down Upp\n");
    Write(P("order.txt"), "5 key down Up\n2 key up Up\n");
    Write(P("event.txt"), "0 jump\n");
    Write(P("cut.rec"), good.substr(0, frames + 3));
    Write(P("version.rec"), otherVersion);
    Write(P("damaged.rec"), damaged);
    Write(P("badevent.rec"), badEvent);
    const struct {
        std::string args, line;
    } cases[] = {
        {"--scene PlayerRoom --input-script " + Q("badkey.txt"), P("badkey.txt") + ":2: unknown key 'Upp'"},
        {"--scene PlayerRoom --input-script " + Q("order.txt"),
         P("order.txt") + ":2: frame 2 comes after frame 5"},
        {"--scene PlayerRoom --input-script " + Q("event.txt"), P("event.txt") + ":1: unknown event 'jump'"},
        {"--scene PlayerRoom --input-script " + Q("none.txt"),
         P("none.txt") + ": cannot open the input script"},
        {"--replay " + Q("none.rec"), P("none.rec") + ": cannot open the recording"},
        {"--replay " + Q("cut.rec"),
         P("cut.rec") + ": byte " + std::to_string(frames + 1) + ": cut off inside a frame time"},
        {"--replay " + Q("version.rec"), P("version.rec") + ":2: recorded by version 0.0.1, this is version"},
        {"--replay " + Q("damaged.rec"),
         P("damaged.rec") + ": byte " + std::to_string(good.size() - 4) + ": checksum does not match"},
        {"--replay " + Q("badevent.rec"),
         P("badevent.rec") + ": byte " + std::to_string(frames) + ": unknown frame record 48"},
        {"--scene PlayerRoom --record " + Q("no/such/dir/x.rec"),
         P("no/such/dir/x.rec") + ": cannot write the recording"},
        {"--replay " + Q("good.rec") + " --seed 7", "--seed cannot be used with --replay"},
    };
    for (const auto& c : cases) {
        const Result r = Game("--headless " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.rfind("duskhouse: " + c.line, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
    }
    EXPECT_TRUE(fs::is_empty(dir / "xdg")) << "nothing was stored";
}

// Flag values and requested outputs: the exit code and the one line that names them.
TEST_F(AppRun, FlagValuesAndRequestedOutputsExitWithTheirCodeAndLine) {
    const std::string run = "--headless --scene \"" DH_SOURCE_DIR "/tests/data/headless_ok.json\" ";
    const std::string work = P("work");
    fs::create_directories(dir / "work");
    const std::string accepted = "is not accepted (expected";
    const struct {
        int code;
        std::string line, args;
    } cases[] = {
        {2, "--frames: '-5' " + accepted + " a whole number from 0", run + "--frames -5"},
        {2, "--frames: '12abc' " + accepted, run + "--frames 12abc"},
        {2, "--frames: 'abc' " + accepted, run + "--frames abc"},
        {2, "--frames: '99999999999999999999' " + accepted, run + "--frames 99999999999999999999"},
        {2, "--seed: '-1' " + accepted + " a whole number from 0", run + "--seed -1"},
        {2, "--system-memory: '-1' " + accepted, run + "--system-memory -1"},
        {2, "--language: 'xx' " + accepted + " a language code", run + "--language xx"},
        {2, "--audio: 'bogus' " + accepted + " device, null or loopback", run + "--audio bogus"},
        {2, "--light-map-scale: '3' " + accepted + " 1, 2 or 4", run + "--light-map-scale 3"},
        {2, "--screenshot: '" + work + "' " + accepted, run + "--screenshot " + Q("work")},
        {2, "--screenshot: '" + P("work/no/such/dir/x.png") + "' " + accepted,
         run + "--screenshot " + Q("work/no/such/dir/x.png")},
        {2, "--log-level: 'loud' " + accepted + " debug, info, warning or error", run + "--log-level loud"},
        {2, "--slow-frames: '0' " + accepted + " a whole number from 1", run + "--slow-frames 0"},
        {2, "--scene: 'Nope' is not accepted (no such scene: a name is looked for as scenes/NAME.json in ",
         "--headless --scene Nope"},
        {2, "--scene: '" + P("work/none.json") + "' is not accepted",
         "--headless --scene " + Q("work/none.json")},
        {2, "unknown flag '--bogus'", "--bogus"},
        {2, "--frames needs a value", "--frames"},
        // Values that are fine.
        {0, "", run + "--frames 2 --seed 18446744073709551615 --language zh-Hant --system-memory 3000"},
        // A screenshot that could not be produced fails the run.
        {1, "the screenshot was not written", run + "--frames 0 --screenshot " + Q("work/zero.png")},
        {0, "", run + "--frames 2 --screenshot " + Q("work/ok.png")},
        // The frames that took too long, then how many and the worst.
        {0, "slow frames: ", run + "--frames 3 --slow-frames 1"},
        {0, " over 1 ms in 3 frames, the worst ", run + "--frames 3 --slow-frames 1"},
        // A folder given as a scene says so.
        {1, "is a folder, not a scene file", "--headless --scene " + Q("work") + " --frames 1"},
        // Too little time for the first stretch of the test house: stuck, with the piece named.
        {1, "autopilot: stuck in StreamTest_0 (no way on after 2 s of play)",
         "--headless --autopilot --scene StreamTest --autopilot-piece-seconds 2"},
    };
    for (const auto& c : cases) {
        const Result r = RunGame("--data-dir " + Q("data") + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_GT(fs::file_size(dir / "work" / "ok.png"), 0u);

    // The terminal shows warnings and errors only, unless asked for more (a phone's start
    // logs info lines: the services coming up).
    const struct {
        std::string args;
        bool info;
    } levels[] = {{"", false}, {"--verbose", true}, {"--log-level info", true}, {"--log-level error", false}};
    for (const auto& l : levels) {
        const Result r = RunGame("--headless --mobile --frames 30 --data-dir " + Q("data") + " " + l.args);
        EXPECT_EQ(r.code, 0) << l.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("[info]") != std::string::npos, l.info) << l.args << "\n" << r.out;
    }
    // A damaged settings file is still reported by default.
    fs::create_directories(dir / "damaged");
    Write(P("damaged/settings.json"), "{ damaged");
    const Result damaged = RunGame(run + "--frames 1 --data-dir " + Q("damaged"));
    EXPECT_NE(damaged.out.find("[error]"), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.out.find("settings.json is damaged"), std::string::npos) << damaged.out;

    // --help states the ranges.
    const Result help = RunGame("--help");
    std::istringstream lines(help.out);
    bool stated = false;
    for (std::string line; std::getline(lines, line);)
        stated |= line.find("--frames N") != std::string::npos &&
                  line.find("[a whole number from 0 to") != std::string::npos;
    EXPECT_TRUE(stated) << help.out;
}

// A real window with a script as the player; the recording replays headless to the
// same end.
#ifdef _WIN32
// The window opens on the desktop this runs in.
class XServer {
public:
    const std::string& display() const { return display_; }
    std::string env() const { return "SDL_VIDEODRIVER=windows"; }

private:
    std::string display_ = "desktop";
};
#else
// Under a virtual X server.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }
    std::string env() const { return "SDL_VIDEODRIVER=x11 DISPLAY=" + display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
#endif

TEST_F(AppRun, AWindowedRecordingReplaysHeadlessToTheSameDigest) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server could be started (Xvfb comes with scripts/deps.sh)";
    Write(P("walk.txt"), kWalk);
    const Result rec = RunGame("--scene PlayerRoom --frames 24 --data-dir " + Q("data") + " --input-script " +
                                   Q("walk.txt") + " --record " + Q("win.rec") + " --digest",
                               x.env());
    ASSERT_EQ(rec.code, 0) << rec.out;
    ASSERT_NE(Read(P("win.rec")).find("headless 0"), std::string::npos) << "recorded windowed";
    const Result rep = Game("--headless --replay " + Q("win.rec"));
    EXPECT_EQ(rep.code, 0) << rep.out;
    EXPECT_EQ(DigestLine(rep.out), DigestLine(rec.out));
    EXPECT_NE(DigestLine(rep.out), "");
}

// Minutes of windowed play, drawn every frame (shown as fast as they are made), replay
// headless checkpoint by checkpoint to the same end.
class LongWindowedRun : public AppRun {
protected:
    void RecordAndReplay(const std::string& play) {
        XServer x;
        if (x.display().empty())
            GTEST_SKIP() << "no X server could be started (Xvfb comes with scripts/deps.sh)";
        const Result rec = RunGame(
            play + " --fast-forward --digest --data-dir " + Q("data") + " --record " + Q("win.rec"), x.env());
        ASSERT_EQ(rec.code, 0) << rec.out;
        const Result rep = Game("--headless --replay " + Q("win.rec"));
        EXPECT_EQ(rep.code, 0) << rep.out;
        EXPECT_EQ(DigestLine(rep.out), DigestLine(rec.out));
        EXPECT_NE(DigestLine(rep.out), "");
    }
};

// From the logo through the title and the first-start intro into the house: caught by
// Mom, up again, caught again, started over.
TEST_F(LongWindowedRun, FromTheLogoThroughTheIntroCaughtRevivedCaughtAndRetried) {
    RecordAndReplay("--frames 5172 --input-script \"" DH_SOURCE_DIR
                    "/tests/data/scripts/logo_to_house_caught_revived_retried.txt\"");
}

// A phone from the logo: the terms notice, the title, the intro and a minute of the house by touch.
TEST_F(LongWindowedRun, APhoneFromTheLogoThroughTheNoticeAndTheIntroIntoTheHouse) {
    RecordAndReplay("--mobile --frames 3600 --input-script \"" DH_SOURCE_DIR
                    "/assets/scripts/HouseTouch.txt\"");
}

// A script counts frames: in a window it steps the fixed frame time as headless runs
// do, so ten seconds of the house walk end in the same place both ways.
TEST_F(AppRun, AScriptPlaysInAWindowAsItDoesHeadless) {
    XServer x;
    if (x.display().empty()) GTEST_SKIP() << "no X server could be started (Xvfb comes with scripts/deps.sh)";
    const std::string walk = "--scene InGame --frames 600 --digest --input-script \"" DH_SOURCE_DIR
                             "/assets/scripts/HouseWalk.txt\" --data-dir ";
    const Result headless = RunGame("--headless " + walk + Q("headless"));
    const Result windowed = RunGame(walk + Q("windowed"), x.env());
    ASSERT_EQ(headless.code, 0) << headless.out;
    ASSERT_EQ(windowed.code, 0) << windowed.out;
    EXPECT_NE(DigestLine(headless.out), "");
    EXPECT_EQ(DigestLine(windowed.out), DigestLine(headless.out));
}

}  // namespace
