#include "app/Session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "app/GameFacts.h"
#include "app/GhostRates.h"
#include "app/LiveCounts.h"
#include "app/StateDigest.h"
#include "autopilot/Autopilot.h"
#include "platform/core/Flags.h"
#include "platform/core/Os.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace duskhouse {

namespace {

// A script waiting for a scene this long (ten minutes of play) is stuck.
constexpr int kScriptFrameLimit = 36000;
constexpr const char* kSettingsFile = "settings.json";

// Null for a name that is not registered, so callers test the result before reading it.
const engine::FlagInfo* Find(const std::string& flag) {
    for (const auto& f : engine::RegisteredFlags())
        if (f.name == flag) return &f;
    return nullptr;
}
bool TakesValue(const std::string& flag) {
    const engine::FlagInfo* f = Find(flag);
    return f && !f->valueName.empty();
}

// Flags of a recorded run that the replay does not take over: how that run was
// driven, or what the replay sets again itself.
bool DroppedFromRecording(const std::string& flag) {
    static const std::set<std::string> dropped = {"--record", "--input-script", "--scene",
                                                  "--seed",   "--frames",       "--help"};
    if (IsReplayRunFlag(flag) || dropped.count(flag) > 0) return true;
    // Files and folders of the recording machine mean nothing here, and a recording
    // must not choose where the replay writes.
    const engine::FlagInfo* f = Find(flag);
    return f && (f->valueName == "FILE" || f->valueName == "DIR");
}

// Returns the code it is given so that callers can report and leave in one statement. The default
// 2 marks a run that could not be set up; 1 is passed for one that started and ended badly.
int Fail(const std::string& line, int code = 2) {
    std::fprintf(stderr, "duskhouse: %s\n", line.c_str());
    return code;
}

// Where a replay went another way: the first checkpoint whose state differs says
// where to look.
std::string WhereItParted(const engine::Replayer& replayer, const engine::Recording& recording) {
    if (const auto& p = replayer.parted()) {
        char hashes[80];
        std::snprintf(hashes, sizeof hashes, "recorded hash=%016llx, replayed hash=%016llx",
                      static_cast<unsigned long long>(p->recorded),
                      static_cast<unsigned long long>(p->replayed));
        return "it first differed at frame " + std::to_string(p->frame) + " (" + hashes + ")";
    }
    if (recording.checkpoints.empty()) return "the recording has no checkpoints";
    if (replayer.checkpointsMatched() == 0) return "no checkpoint was reached";
    return "every checkpoint matched, the last at frame " +
           std::to_string(recording.checkpoints[replayer.checkpointsMatched() - 1].frame);
}

}  // namespace

const char* BuildVersion() {
    return DH_VERSION;
}

bool IsReplayRunFlag(const std::string& flag) {
    static const std::set<std::string> run = {
        "--replay",     "--headless",  "--digest",  "--data-dir",         "--audio",        "--assets",
        "--screenshot", "--log-level", "--verbose", "--generated-assets", "--fast-forward", "--slow-frames"};
    return run.count(flag) > 0;
}

// What a run keeps from frame to frame: it outlives the call that starts it, since a
// browser calls Step from its own loop once a frame.
struct Session::Loop {
    std::unique_ptr<engine::Replayer> replayer;
    std::unique_ptr<engine::Recorder> recorder;
    std::optional<engine::InputScriptPlayer> player;
    std::unique_ptr<Autopilot> pilot;
    std::optional<GhostRates> ghostRates;
    bool untilScriptEnds = false;
    int settleFrames = 1;  // after the script, so its last events show
    std::chrono::steady_clock::time_point start, last;
    double replayClock = 0;
    int run = 0;
    struct SlowFrame {
        int frame;
        double ms;
        std::string scene;
    };
    std::vector<SlowFrame> slowFrames;
    double worstFrameMs = 0;
    std::optional<int> failed;  // an exit code decided mid-run
};

Session::Session() = default;

Session::~Session() {
    if (!tempDataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(engine::os::PathFromUtf8(tempDataDir_), ec);
    }
}

std::optional<int> Session::LoadReplay(std::vector<std::string>& commandLine) {
    size_t at = 0;
    while (at < commandLine.size() && commandLine[at] != "--replay") ++at;
    if (at + 1 >= commandLine.size()) return std::nullopt;  // no replay (or the flag parser reports it)
    replayPath_ = commandLine[at + 1];
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const std::string& a = commandLine[i];
        if (a.rfind("--", 0) != 0) continue;
        if (Find(a) && !IsReplayRunFlag(a))
            return Fail(a + " cannot be used with --replay: the recording decides it");
        if (TakesValue(a)) ++i;
    }
    try {
        replay_ = std::make_unique<engine::Recording>(
            engine::Recording::Load(replayPath_, BuildVersion(), kRecordingMagic));
    } catch (const engine::RecordingError& e) {
        return Fail(e.what());
    }
    std::vector<std::string> out;
    const auto& recorded = replay_->header.args;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const bool value = TakesValue(recorded[i]);
        if (DroppedFromRecording(recorded[i])) {
            i += value;
            continue;
        }
        out.push_back(recorded[i]);
        if (value && i + 1 < recorded.size()) out.push_back(recorded[++i]);
    }
    out.insert(out.end(), {"--scene", replay_->header.scene, "--seed", std::to_string(replay_->header.seed)});
    out.insert(out.end(), commandLine.begin(), commandLine.end());
    commandLine = std::move(out);
    return std::nullopt;
}

std::optional<int> Session::Prepare(engine::EngineConfig& config) {
    headless_ = config.headless;
    seed_ = config.randomSeed;
    if (replay_) {
        if (!recordPath.empty() || !inputScriptPath.empty())
            return Fail("--replay cannot be combined with --record or --input-script");
        config.frameTimeFromCaller = true;
        config.backgroundWork = engine::BackgroundMode::Replayed;
        config.extra["frames"] = std::to_string(replay_->frames.size());  // a screenshot shows the last one
        // The replay stores into a directory of its own, so the player's settings stay
        // as they are; it starts from the settings the recording run started from.
        if (!dataDirGiven) {
            const std::string pattern = engine::os::Utf8(engine::os::MakeTempDirectory("duskhouse-replay-"));
            if (pattern.empty())
                return Fail("cannot make a data directory for the replay under " +
                            engine::os::Utf8(fs::temp_directory_path()));
            tempDataDir_ = pattern;
            config.dataDir = pattern;
            if (replay_->header.hasSettings) {
                std::ofstream out(engine::os::PathFromUtf8(pattern) / kSettingsFile, std::ios::binary);
                out << replay_->header.settings;
                if (!out) return Fail("cannot write the recorded settings into " + pattern);
            }
        }
    } else {
        // A player at the window takes background results as soon as they are ready;
        // headless and scripted runs take them by frames, the same result on any machine.
        const bool exact = config.headless || !inputScriptPath.empty();
        config.backgroundWork = exact ? engine::BackgroundMode::Stepped : engine::BackgroundMode::Real;
    }
    if (!inputScriptPath.empty()) {
        try {
            script_ = engine::InputScript::Load(
                inputScriptPath, engine::files::RootsFor(config.assetDir, config.generatedAssetDir));
        } catch (const engine::InputScriptError& e) {
            return Fail(e.what());
        }
    }
    if (!recordPath.empty()) {
        // The stored settings are part of what the run starts from.
        const fs::path settings = engine::os::PathFromUtf8(config.dataDir) / kSettingsFile;
        std::ifstream in(settings, std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            settingsExisted_ = true;
            settingsAtStart_ = bytes.str();
        }
        std::FILE* probe = std::fopen(recordPath.c_str(), "ab");
        if (!probe) return Fail(recordPath + ": cannot write the recording: " + std::strerror(errno));
        std::fclose(probe);
    }
    return std::nullopt;
}

int Session::Run(engine::World& world, const std::string& firstScene) {
    if (auto code = Begin(world, firstScene)) return *code;
    while (Step(world)) {
    }
    return Finish(world);
}

std::optional<int> Session::Begin(engine::World& world, const std::string& firstScene) {
    loop_ = std::make_unique<Loop>();
    Loop& l = *loop_;
    // Checkpoints compare the whole state every second of play (StateHash).
    const engine::StateHashFn stateHash = [&world] { return StateHash(world); };
    if (replay_) l.replayer = std::make_unique<engine::Replayer>(world, *replay_, stateHash);
    if (!recordPath.empty()) {
        engine::RecordingHeader header;
        header.magic = kRecordingMagic;
        header.version = BuildVersion();
        header.args = args;
        header.seed = seed_;
        header.scene = firstScene;
        header.headless = headless_;
        header.hasSettings = settingsExisted_;
        header.settings = settingsAtStart_;
        try {
            l.recorder = std::make_unique<engine::Recorder>(world, recordPath, header, stateHash);
        } catch (const engine::RecordingError& e) {
            loop_.reset();
            return Fail(e.what());
        }
    }
    if (script_) l.player.emplace(world, std::move(*script_));
    l.untilScriptEnds = headless_ && l.player && !framesGiven;
    if (autopilot) {
        Autopilot::Options options;
        options.pieceSeconds = autopilotPieceSeconds;
        options.trace = autopilotTrace;
        l.pilot = std::make_unique<Autopilot>(world, options);
    }
    if (world.config().extra.count("ghost-rates")) l.ghostRates.emplace();
    l.start = l.last = std::chrono::steady_clock::now();
    return std::nullopt;
}

bool Session::Step(engine::World& world) {
    using Clock = std::chrono::steady_clock;
    Loop& l = *loop_;
    if (world.quitRequested() || l.failed) return false;
    double dt = world.config().fixedFrameTime;
    if (l.replayer) {
        if (l.replayer->done()) return false;
        dt = l.replayer->BeforeFrame();
    } else if (l.pilot && (headless_ || framesGiven || endWithAutopilot)) {
        if (l.pilot->done() || (framesGiven && l.run >= frames)) return false;
    } else if (l.untilScriptEnds) {
        if (l.player->done() && l.settleFrames-- <= 0) return false;
        if (l.run >= kScriptFrameLimit) {
            l.failed = Fail(l.player->waitingFor() + " after " + std::to_string(l.run) + " frames", 1);
            return false;
        }
    } else if (headless_ || framesGiven) {
        if (l.run >= frames) return false;
    }
    const auto now = Clock::now();
    // A script counts frames, so a window steps it by the fixed frame time as headless
    // runs do (and shows it at that pace below): it plays the same in both.
    if (!headless_ && !l.replayer && !l.player && !fixedStep)
        dt = std::chrono::duration<double>(now - l.last).count();
    l.last = now;
    if (l.player) l.player->BeforeFrame();
    if (l.pilot) l.pilot->BeforeFrame();
    world.Frame(dt);
    ++l.run;
    if (slowFrameMs > 0) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
        l.worstFrameMs = std::max(l.worstFrameMs, ms);
        if (ms > slowFrameMs) l.slowFrames.push_back({l.run, ms, world.activeScene().name});
    }
    if (l.ghostRates) l.ghostRates->AfterFrame(world);
    if (l.recorder) l.recorder->AfterFrame();
    if (l.replayer) l.replayer->AfterFrame();
    if (headless_ || !paceFrames) return true;
    if (l.replayer || l.player) {
        // A windowed replay keeps the recorded pace, stutters included; a script the
        // pace of its fixed frame time.
        l.replayClock += dt;
        std::this_thread::sleep_until(l.start + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(l.replayClock)));
    } else if (const int fps = world.time().targetFrameRate; fps > 0) {
        // vsync usually paces us; this caps the rate where it does not.
        const auto next =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    return true;
}

void Session::RestartClock() {
    if (loop_) loop_->last = std::chrono::steady_clock::now();
}

int Session::Finish(engine::World& world) {
    // What the run kept refers to the world: it goes before the world does.
    auto done = std::move(loop_);
    Loop& l = *done;
    if (l.failed) return *l.failed;
    const std::string line = StateDigest(world);
    int code = 0;
    if (l.recorder && !l.recorder->Finish(line)) code = Fail(l.recorder->writer().error(), 1);
    if (digest || l.replayer) std::printf("%s\n", line.c_str());
    if (autopilot) {
        std::printf("%s\n", l.pilot->Summary().c_str());
        if (!l.pilot->finished() && code == 0) code = 1;
    }
    if (stats) std::printf("stats: %s\n", ToString(CountLive(world)).c_str());
    if (slowFrameMs > 0) {
        for (const auto& f : l.slowFrames)
            std::printf("slow frame %d (%s): %.1f ms\n", f.frame, f.scene.c_str(), f.ms);
        std::printf("slow frames: %zu over %.0f ms in %d frames, the worst %.1f ms\n", l.slowFrames.size(),
                    slowFrameMs, l.run, l.worstFrameMs);
    }
    if (l.ghostRates) std::printf("%s", l.ghostRates->Report().c_str());
    if (l.replayer) {
        const std::string where = WhereItParted(*l.replayer, *replay_);
        if (line != replay_->digest)
            code = Fail(replayPath_ + ": the replay ended differently from the recording (" +
                            replay_->digest + "); " + where,
                        1);
        else if (l.replayer->parted())
            code =
                Fail(replayPath_ + ": the replay parted from the recording and ended as it did; " + where, 1);
    }
    return code;
}

}  // namespace duskhouse
