/*
 * Checks that input recordings survive the trip to disk: RecordingWriter saves a header, a run of
 * frames and a closing digest, and Recording::Load turns the file back into data to compare. Small
 * builders each fill in one kind of event and leave its other fields at their defaults, and
 * Describe flattens an event to text so that a mismatch prints readably. Both tests work on a file
 * in the temp directory, finish the writer before loading, and remove the file at the end.
 */
#include "platform/input/InputRecording.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

InputTapeEvent KeyEvent(Key k, uint8_t source, bool down) {
    InputTapeEvent e;
    e.kind = InputTapeEvent::Kind::Key;
    e.key = k;
    e.source = source;
    e.down = down;
    return e;
}
InputTapeEvent PointerEvent(int id, PointerPhase phase, Vector2 at) {
    InputTapeEvent e;
    e.kind = InputTapeEvent::Kind::Pointer;
    e.pointer = {id, phase, at};
    return e;
}
InputTapeEvent PadEvent(bool connected, Vector2 stick) {
    InputTapeEvent e;
    e.kind = InputTapeEvent::Kind::Pad;
    e.down = connected;
    e.stick = stick;
    return e;
}
InputTapeEvent WindowTapeEvent(WindowEvent w) {
    InputTapeEvent e;
    e.kind = InputTapeEvent::Kind::Window;
    e.window = w;
    return e;
}

// Every field, floats by their bits.
std::string Describe(const InputTapeEvent& e) {
    // Comparing bits is stricter than comparing floats: -0.0f == 0.0f holds, but their bits print
    // as 2147483648 and 0, so a lost sign shows up as a difference.
    auto bits = [](float f) { return std::to_string(std::bit_cast<uint32_t>(f)); };
    return std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.source) + " " +
           std::to_string(e.down) + " " + std::to_string(static_cast<int>(e.key)) + " " +
           std::to_string(e.pointer.pointerId) + " " + std::to_string(static_cast<int>(e.pointer.phase)) +
           " " + bits(e.pointer.position.x) + " " + bits(e.pointer.position.y) + " " + bits(e.stick.x) + " " +
           bits(e.stick.y) + " " + std::to_string(static_cast<int>(e.window.kind)) + " " +
           std::to_string(e.window.width) + "x" + std::to_string(e.window.height);
}
std::vector<std::string> Describe(const std::vector<InputTapeEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(Describe(e));
    return out;
}

TEST(InputRecording, EverythingWrittenReadsBackBitForBit) {
    const fs::path path = fs::temp_directory_path() / "dh-recording-roundtrip.rec";
    RecordingHeader header;
    header.version = "1.2.3";
    // Spaces, a backslash and a line break inside single arguments: they must come back as the
    // same four strings, neither split nor left escaped.
    header.args = {"--scene", "Path with spaces/and\\slashes", "--language", "line\nbreak"};
    // The largest 64-bit value, which would not survive a detour through a signed integer or a
    // double.
    header.seed = 18446744073709551615ull;
    header.scene = "InGame";
    header.headless = false;
    header.hasSettings = true;
    header.settings = "{\n  \"values\": {\"a\\\\b\": {\"s\": \"x\\ny\"}}\r\n}\n";
    // The frames differ in event count (2, 0, 4, 4), and the empty one must still come back as a
    // frame of its own rather than merge with a neighbour.
    const std::vector<std::vector<InputTapeEvent>> frames = {
        {KeyEvent(Key::D, 31, true), KeyEvent(Key::Up, 0, false)},
        {},
        {PointerEvent(0, PointerPhase::Press, {640, 360}), PointerEvent(1, PointerPhase::Drag, {12.25f, -3}),
         PointerEvent(9, PointerPhase::Release, {-0.0f, 1e7f}), PointerEvent(2, PointerPhase::Drag, {-5, 7})},
        {PadEvent(true, {0.6f, -0.8f}), PadEvent(false, {}),
         WindowTapeEvent({WindowEventKind::Resized, 1920, 1080}),
         WindowTapeEvent({WindowEventKind::FocusLost})},
    };
    const std::vector<float> dts = {1.0f / 60, 1.0f / 60, 0.0413f, 0};
    const std::vector<std::vector<BackgroundJob>> takes = {
        {}, {BackgroundJob::NavMesh}, {}, {BackgroundJob::SceneLoad, BackgroundJob::NavMesh}};
    {
        RecordingWriter w(path.string(), header);
        // A checkpoint of 0 is a real value and must stay distinct from nullopt, which writes
        // none. Four frames therefore give two checkpoints.
        const std::optional<uint64_t> checkpoints[] = {std::nullopt, 0xFEDCBA9876543210ull, std::nullopt, 0};
        for (size_t i = 0; i < frames.size(); ++i) w.Frame(dts[i], frames[i], takes[i], checkpoints[i]);
        // Finish reports whether the recording was written out, and the block then destroys the
        // writer before the file is opened for reading.
        ASSERT_TRUE(w.Finish("digest frames=4"));
    }
    const Recording rec = Recording::Load(path.string(), "1.2.3");
    EXPECT_EQ(rec.header.args, header.args);
    EXPECT_EQ(rec.header.seed, header.seed);
    EXPECT_EQ(rec.header.scene, "InGame");
    EXPECT_FALSE(rec.header.headless);
    EXPECT_TRUE(rec.header.hasSettings);
    EXPECT_EQ(rec.header.settings, header.settings);
    EXPECT_EQ(rec.digest, "digest frames=4");
    ASSERT_EQ(rec.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const RecordedFrame& f = rec.frames[i];
        EXPECT_EQ(f.dt, dts[i]) << "frame " << i;
        // A loaded frame holds no events itself, only a start and a count into the one list shared
        // by the whole recording. With 2, 0, 4 and 4 events written, the third frame is the slice
        // of four starting at index 2.
        std::vector<InputTapeEvent> events(rec.events.begin() + f.firstEvent,
                                           rec.events.begin() + f.firstEvent + f.eventCount);
        EXPECT_EQ(Describe(events), Describe(frames[i])) << "frame " << i;
        std::vector<BackgroundJob> jobs(rec.takes.begin() + f.firstTake,
                                        rec.takes.begin() + f.firstTake + f.takeCount);
        EXPECT_EQ(jobs, takes[i]) << "frame " << i;
    }
    ASSERT_EQ(rec.checkpoints.size(), 2u);
    // Checkpoints name frames counted from 1: the one passed at index 1 comes back as frame 2, and
    // the one at index 3 as frame 4.
    EXPECT_EQ(rec.checkpoints[0].frame, 2u);
    EXPECT_EQ(rec.checkpoints[0].hash, 0xFEDCBA9876543210ull);
    EXPECT_EQ(rec.checkpoints[1].frame, 4u);
    EXPECT_EQ(rec.checkpoints[1].hash, 0u);
    fs::remove(path);
}

// The first line's number is the layout's: an earlier one (without checkpoints) is
// still read, a later one or another name is refused with a line that says so.
TEST(InputRecording, EarlierLayoutsAreReadAndOthersRefusedWithTheirLine) {
    const fs::path path = fs::temp_directory_path() / "dh-recording-layouts.rec";
    const struct {
        std::string magic;
        bool checkpoint;
        std::string error;  // "" reads
    } cases[] = {
        {"game recording 2", true, ""},
        {"game recording 1", false, ""},
        {"game recording 1", true, "unknown frame record 10"},
        {"game recording 3", false,
         ":1: recorded in layout 3 of the recording format, this build reads layouts 1 to 2"},
        {"other recording 2", false, ":1: not a recording of this game"},
        {"game recording", false, ":1: not a recording of this game"},
    };
    for (const auto& c : cases) {
        RecordingHeader header;
        header.magic = c.magic;
        header.version = "1";
        {
            RecordingWriter w(path.string(), header);
            // The writer emits the checkpoint whatever the magic line says, which is how the third
            // case gets a layout 1 file holding a record that layout 1 does not know.
            w.Frame(0.5f, {}, {}, c.checkpoint ? std::optional<uint64_t>(7) : std::nullopt);
            ASSERT_TRUE(w.Finish("d"));
        }
        try {
            const Recording rec = Recording::Load(path.string(), "1", "game recording 2");
            // Reached only when the load succeeded, so a case that expects an error fails here.
            // The catch branch does the reverse for a case that should have been read.
            EXPECT_EQ(c.error, "") << c.magic;
            EXPECT_EQ(rec.frames.size(), 1u);
            EXPECT_EQ(rec.checkpoints.size(), c.checkpoint ? 1u : 0u);
        } catch (const RecordingError& e) {
            EXPECT_NE(c.error, "") << c.magic << ": " << e.what();
            // A substring match, because the message carries more than the expected part, such as
            // whatever stands before ':1:'.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    fs::remove(path);
}

}  // namespace
}  // namespace engine
