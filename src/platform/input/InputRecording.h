#pragma once
// Recorded play: everything a run's outcome depends on (the build's version, its
// flags, seed, first scene and stored settings at the start, then per frame the
// time step, the input stage's changes and the background results taken in), and
// its exact replay. Format: docs/input-scripts.md ("Recordings").

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/BackgroundWork.h"
#include "platform/input/InputTape.h"

namespace engine {

class World;

// A recording that cannot be used; what() is one line naming the file, the line
// (header) or byte offset (frames) and what is wrong.
class RecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first line of a recording when the game names none (EngineConfig::recordingMagic):
// a name and the layout's number. Layout 1 had no checkpoints; it is still read.
inline const std::string kPlainRecordingMagic = "recording 2";

// A recording holds the run's state hash after every this many frames (a second of
// play), so a replay that goes another way can say where it parted.
constexpr uint32_t kCheckpointEvery = 60;

struct RecordingHeader {
    std::string magic = kPlainRecordingMagic;  // the first line: the game's name for the layout
    std::string version;                       // the build that recorded it
    std::vector<std::string> args;             // the run's flags as given
    uint64_t seed = 0;
    std::string scene;         // the first scene
    bool headless = true;      // how it was recorded (a replay may run either way)
    bool hasSettings = false;  // a stored settings file existed at the start
    std::string settings;      // its bytes
};

struct RecordedFrame {
    float dt = 0;  // seconds, exactly as the recorded frame used it
    uint32_t firstEvent = 0, eventCount = 0;
    uint32_t firstTake = 0, takeCount = 0;
};

struct Checkpoint {
    uint32_t frame = 0;  // frames played when it was taken (1 is after the first)
    uint64_t hash = 0;
};

struct Recording {
    // Reads a recording; throws RecordingError when it is missing, cut off or
    // damaged, does not start with the line `magic` (or the same name with an earlier
    // layout), or was made by another version than `expectedVersion`.
    static Recording Load(const std::string& path, const std::string& expectedVersion,
                          const std::string& magic = kPlainRecordingMagic);
    static Recording Parse(std::string_view bytes, const std::string& name,
                           const std::string& expectedVersion,
                           const std::string& magic = kPlainRecordingMagic);

    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    std::vector<InputTapeEvent> events;
    std::vector<BackgroundJob> takes;
    std::vector<Checkpoint> checkpoints;  // in frame order
    std::string digest;                   // what the recording run printed at its end
};

// The run's state as one number, taken at checkpoints (the game's digest hash).
using StateHashFn = std::function<uint64_t()>;

// Writes a recording as the run goes; buffered, so a frame costs a few hundred
// nanoseconds. A recording without its end record (the run was killed) reads as
// cut off.
class RecordingWriter {
public:
    // Throws RecordingError when `path` cannot be written.
    RecordingWriter(const std::string& path, const RecordingHeader& header);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void Frame(float dt, const std::vector<InputTapeEvent>& events, const std::vector<BackgroundJob>& takes,
               std::optional<uint64_t> checkpoint = std::nullopt);
    // Writes the end record with the run's digest and closes the file; false (with
    // error() set) when the file could not be written.
    bool Finish(const std::string& digest);
    const std::string& error() const { return error_; }
    uint64_t bytes() const { return written_ + buffer_.size(); }
    uint32_t frames() const { return frames_; }

private:
    void Flush();
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    uint64_t written_ = 0;
    uint32_t crc_ = 0;
    uint32_t frames_ = 0;
    float lastDt_ = -1;
    std::string error_;
};

// Records a world: captures its input stage and background takes, and writes one
// frame after every World::Frame, with `stateHash` every kCheckpointEvery frames.
class Recorder {
public:
    Recorder(World& world, const std::string& path, const RecordingHeader& header,
             StateHashFn stateHash = {});
    ~Recorder();
    void AfterFrame();
    bool Finish(const std::string& digest) { return writer_.Finish(digest); }
    const RecordingWriter& writer() const { return writer_; }

private:
    World& world_;
    RecordingWriter writer_;
    StateHashFn stateHash_;
    std::vector<InputTapeEvent> events_;
};

// Plays a recording into a world: before each frame, feeds that frame's input and
// background takes; the frame must then run with the returned time step. After it,
// AfterFrame compares `stateHash` with the recording's checkpoint of that frame.
class Replayer {
public:
    Replayer(World& world, const Recording& recording, StateHashFn stateHash = {});
    ~Replayer();
    bool done() const { return next_ >= recording_.frames.size(); }
    float BeforeFrame();
    void AfterFrame();
    // The first checkpoint the replay did not match, with what it had there.
    struct Parting {
        uint32_t frame;
        uint64_t recorded, replayed;
    };
    const std::optional<Parting>& parted() const { return parted_; }
    int checkpointsMatched() const { return matched_; }
    // Background results the replay expected but the run never asked for (it went another way).
    int unusedTakes() const;

private:
    World& world_;
    const Recording& recording_;
    StateHashFn stateHash_;
    size_t next_ = 0;
    size_t nextCheckpoint_ = 0;
    int matched_ = 0;
    std::optional<Parting> parted_;
};

}  // namespace engine
