#pragma once
// Hand-written input for headless runs and end-to-end tests: one line per event,
// keyed by frame number, fed into the real input facility (the same path the
// keyboard, mouse, touch and gamepad take). Format: docs/input-scripts.md.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace engine {

class World;

// A script that does not read; what() is one line: "NAME:LINE: what is wrong".
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InputScriptStep {
    enum class Kind : uint32_t {
        Key,
        PadButton,
        Pointer,
        Stick,
        PadConnected,
        Window,
        WaitFrames,
        WaitScene
    };
    Kind kind = Kind::Key;
    int frame = 0;  // counted from the start of its section (the run's first frame, or where a wait ended)
    int line = 0;
    bool down = false;  // Key, PadButton (pressed), PadConnected (plugged in)
    Key key = Key::Up;
    PadButton button = PadButton::A;
    PointerSample pointer;
    Vector2 stick;
    WindowEvent window{WindowEventKind::Quit};
    int waitFrames = 0;
    std::string scene;
};

class InputScript {
public:
    // Reads script text; `name` is what error lines call it (a file name). Throws
    // InputScriptError naming the line and what is wrong.
    static InputScript Parse(std::string_view text, std::string name = "script");
    // Reads a script file: a path from the current folder, else one in the asset roots
    // (scripts/HouseWalk.txt). A missing or unreadable file throws InputScriptError too.
    static InputScript Load(const std::string& path, const std::vector<std::string>& roots);
    static InputScript Load(const std::string& path);

    const std::string& name() const { return name_; }
    const std::vector<InputScriptStep>& steps() const { return steps_; }

private:
    std::string name_;
    std::vector<InputScriptStep> steps_;
};

// Feeds a script into the input facility one frame at a time.
class InputScriptPlayer {
public:
    InputScriptPlayer(World& world, InputScript script);

    // Queues the events of the frame about to run; call once before every
    // World::Frame (they take effect in that frame's input stage).
    void BeforeFrame();
    // Every line has been fed and the last wait has run out.
    bool done() const { return next_ >= script_.steps().size() && frame_ >= sectionStart_; }
    // Frames BeforeFrame has been called for.
    int frames() const { return frame_; }
    // The wait the script is held at ("" when none): "NAME:LINE: waiting for scene X".
    std::string waitingFor() const;

private:
    World& world_;
    InputScript script_;
    size_t next_ = 0;
    int frame_ = 0;         // the frame about to run
    int sectionStart_ = 0;  // where the current section's frame 0 is
};

// Runs `world` frame by frame with `script` as the player until the script is done,
// then `settleFrames` more so its last events show. Returns the frames run. A script
// still not done after `maxFrames` (a wait for a scene that never comes) throws
// InputScriptError naming the line it waits at.
int RunInputScript(World& world, const InputScript& script, int settleFrames = 1, int maxFrames = 36000);
int RunInputScript(World& world, std::string_view scriptText, int settleFrames = 1, int maxFrames = 36000);

// The game's key names as scripts write them ("Up", "Enter", "F3", ...).
const char* KeyName(Key key);

}  // namespace engine
