// What recording costs: the time a recording adds to a frame with ten input events,
// and the size of ten minutes of recorded play.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputSystem.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// Ten events a busy frame of play can have: a drag of two fingers, keys and the stick.
void ScriptTenEvents(int frame) {
    const float x = static_cast<float>(frame % 400);
    Input::ScriptPointer({0, PointerPhase::Drag, {300 + x, 500}});
    Input::ScriptPointer({1, PointerPhase::Drag, {900 - x, 500}});
    Input::ScriptPointer({0, PointerPhase::Drag, {301 + x, 501}});
    Input::ScriptPointer({1, PointerPhase::Drag, {899 - x, 501}});
    Input::ScriptKey(Key::Up, true);
    Input::ScriptKey(Key::Up, false);
    Input::ScriptKey(Key::Left, true);
    Input::ScriptKey(Key::Left, false);
    Input::ScriptStick({0.5f * static_cast<float>(frame % 2), 0.25f});
    Input::ScriptWindowEvent({WindowEventKind::Resized, 1280, 720 + frame % 2});
}

// Arg 0: a frame without recording; 1: the same frame recorded. The difference is
// what recording adds (counter recorded_bytes_per_frame shows what it writes).
void BM_ReplayFrameOverhead(benchmark::State& state) {
    const bool record = state.range(0) == 1;
    World world;
    world.AddSystem(CreateInputSystem(world, world.config()));
    const fs::path path = fs::temp_directory_path() / "dh-bench-overhead.rec";
    std::unique_ptr<Recorder> recorder;
    if (record) {
        RecordingHeader header;
        header.version = "bench";
        recorder = std::make_unique<Recorder>(world, path.string(), header);
    }
    int frame = 0;
    for (auto _ : state) {
        ScriptTenEvents(frame++);
        world.Frame(0.016 + 0.001 * (frame % 3));
        if (recorder) recorder->AfterFrame();
    }
    if (recorder) {
        state.counters["recorded_bytes_per_frame"] =
            static_cast<double>(recorder->writer().bytes()) / static_cast<double>(frame);
        recorder->Finish("bench");
        recorder.reset();
    }
    fs::remove(path);
}
BENCHMARK(BM_ReplayFrameOverhead)->Arg(0)->Arg(1);

// Ten minutes at 60 fps of busy windowed play: a new frame time every frame, a
// finger dragging the joystick nine frames in ten, a key or button change every
// half second and the stick moving now and then.
void BM_RecordingSizeTenMinutes(benchmark::State& state) {
    const fs::path path = fs::temp_directory_path() / "dh-bench-size.rec";
    uint64_t bytes = 0;
    for (auto _ : state) {
        RecordingHeader header;
        header.version = "bench";
        header.args = {"--scene", "InGame", "--record", path.string()};
        RecordingWriter writer(path.string(), header);
        std::vector<InputTapeEvent> events;
        const std::vector<BackgroundJob> none;
        for (int f = 0; f < 60 * 60 * 10; ++f) {
            events.clear();
            InputTapeEvent e;
            if (f % 10 != 0) {
                e.kind = InputTapeEvent::Kind::Pointer;
                e.pointer = {0, PointerPhase::Drag, {640.0f + static_cast<float>(f % 97), 500.5f}};
                events.push_back(e);
            }
            if (f % 30 == 0) {
                e = {};
                e.kind = InputTapeEvent::Kind::Key;
                e.key = Key::Enter;
                e.down = (f / 30) % 2 == 0;
                events.push_back(e);
            }
            if (f % 7 == 0) {
                e = {};
                e.kind = InputTapeEvent::Kind::Pad;
                e.down = true;
                e.stick = {0.1f * static_cast<float>(f % 10), 0.5f};
                events.push_back(e);
            }
            writer.Frame(0.0166f + 0.0001f * static_cast<float>(f % 13), events, none);
        }
        writer.Finish("digest frames=36000 scene=InGame child=0.000,0.000 facing=0 objects=1 hash=0");
        bytes = fs::file_size(path);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    fs::remove(path);
}
BENCHMARK(BM_RecordingSizeTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
