#pragma once
// How a run is driven: by a player at the window, by an input script, or by a
// recording played back, optionally recorded and summed up by a digest line. main()
// parses the flags into a Session, calls Prepare before the world exists and Run
// once the first scene is loaded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputScript.h"

namespace engine {
class World;
}

namespace duskhouse {

// The build's version as recordings name it.
const char* BuildVersion();

// Flags a replay may set for itself: how it runs, not what happens.
bool IsReplayRunFlag(const std::string& flag);

class Session {
public:
    Session();
    ~Session();

    // For --replay FILE: reads the recording and rewrites `args` into the recorded
    // flags that decide the outcome followed by the command line's own. Returns an
    // exit code (2, after printing one line) when the run must stop, else nothing.
    std::optional<int> LoadReplay(std::vector<std::string>& args);

    // Filled by main from the flags.
    std::vector<std::string> args;  // as given (for the recording)
    int frames = 60;
    bool framesGiven = false;
    bool dataDirGiven = false;
    std::string inputScriptPath;
    std::string recordPath;
    bool digest = false;
    // --autopilot: the game plays itself (src/autopilot/); headless the run lasts until
    // it reaches the end (exit 0) or gets stuck (exit 1).
    bool autopilot = false;
    float autopilotPieceSeconds = 180.0f;
    bool autopilotTrace = false;
    // --stats: the live counts (objects, sequences, tweens, audio sources, textures) at the end.
    bool stats = false;
    // --slow-frames MS: the frames that took longer (real time: the frame's logic, its
    // drawing and presenting) are listed at the end, with the scene that ran them.
    double slowFrameMs = 0;
    bool replaying() const { return replay_ != nullptr; }

    // Before the world exists: reads the script, sets how background work and frame
    // times run, and gives a replay its own data directory holding the recorded
    // settings. Returns an exit code when the run must stop.
    std::optional<int> Prepare(engine::EngineConfig& config);

    // Runs the frames (the first scene is loaded) and prints the digest when asked.
    // Returns the process's exit code. The same as Begin, Step until false, Finish.
    int Run(engine::World& world, const std::string& firstScene);

    // The run one frame at a time, for a caller whose loop is not ours (a browser's
    // animation frames). Begin returns an exit code when the run cannot start; Step
    // runs one frame and says whether the run goes on; Finish prints what the run
    // asked for and returns the exit code.
    std::optional<int> Begin(engine::World& world, const std::string& firstScene);
    bool Step(engine::World& world);
    int Finish(engine::World& world);
    // False when the caller paces the frames itself (the browser's display refresh).
    bool paceFrames = true;
    // The run ends where the autopilot does, windowed too (the browser's autopilot).
    bool endWithAutopilot = false;
    // Every frame lasts the fixed frame time, as headless (the browser's autopilot,
    // which may run several frames in one animation frame).
    bool fixedStep = false;
    // The next frame's time starts now (after the page was hidden).
    void RestartClock();

private:
    struct Loop;
    std::unique_ptr<Loop> loop_;
    std::unique_ptr<engine::Recording> replay_;
    std::string replayPath_;
    std::optional<engine::InputScript> script_;
    std::string tempDataDir_;
    bool settingsExisted_ = false;
    std::string settingsAtStart_;
    bool headless_ = false;
    uint64_t seed_ = 0;
};

}  // namespace duskhouse
