#pragma once
// When the results of background work (a scene read on a worker, a navigation
// mesh built on one) are taken in on the main thread. Windowed play takes them as
// soon as they are ready; headless runs and replays take them at frames that do
// not depend on how fast the machine is, so a run gives the same result every time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class BackgroundMode : uint32_t {
    Real,      // taken at the first look after the worker finished
    Stepped,   // a job started in frame N is taken at its first look in frame N+1, waiting for the worker
    Replayed,  // taken exactly in the frames a recording lists
};

enum class BackgroundJob : uint8_t { SceneLoad = 0, NavMesh = 1, Count };

class BackgroundWork {
public:
    explicit BackgroundWork(BackgroundMode mode) : mode_(mode) {}

    BackgroundMode mode() const { return mode_; }
    void SetMode(BackgroundMode mode) { mode_ = mode; }

    // Asked where a finished job would be taken in. `startedFrame` is the frame count
    // when it started, `frame` the current one, `ready` whether the worker is done.
    // True: take it now, waiting for the worker first if it is not ready.
    bool MayTake(BackgroundJob job, uint64_t startedFrame, uint64_t frame, bool ready);

    // Recording: the jobs taken since the last call, in order.
    void SetCapture(bool on) {
        capture_ = on;
        taken_.clear();
    }
    bool capturing() const { return capture_; }
    const std::vector<BackgroundJob>& taken() const { return taken_; }
    void ClearTaken() { taken_.clear(); }

    // Replay: `job` may be taken once more in the coming frame. Allowances not used
    // by the frame's end are dropped (and counted: the replay went another way).
    void Allow(BackgroundJob job);
    void EndFrame();
    int unusedAllowances() const { return unused_; }

private:
    BackgroundMode mode_;
    bool capture_ = false;
    std::vector<BackgroundJob> taken_;
    std::array<int, static_cast<size_t>(BackgroundJob::Count)> allowed_{};
    int unused_ = 0;
};

}  // namespace engine
