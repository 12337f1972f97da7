#pragma once
// What the input stage changed, frame by frame, for recordings and their replay.
// A recording run captures every change the input stage makes (whatever device or
// script made it); a replay ignores the devices and applies exactly those changes,
// so the game sees the same input in the same frames.

#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

namespace engine {

struct InputTapeEvent {
    enum class Kind : uint8_t {
        Key,      // `source` (a keyboard key, a pad button or the script) took `key` or let go of it
        Pointer,  // `pointer` happened
        Pad,      // the gamepad now reads `connected` with left stick `stick`
        Window,   // `window` reached the listeners
    };
    Kind kind = Kind::Key;
    uint8_t source = 0;  // Key: which of the key's 32 sources
    bool down = false;   // Key: held; Pad: connected
    Key key = Key::Up;
    PointerSample pointer;
    Vector2 stick;
    WindowEvent window{WindowEventKind::Quit};
};

namespace InputTape {
// While `out` is set, every change of an input stage is appended to it, in order.
void Capture(std::vector<InputTapeEvent>* out);
// Replaying: the devices and scripted input are ignored (closing the window still
// reaches the listeners) and each input stage applies what Feed queued before it.
void SetReplaying(bool replaying);
void Feed(const InputTapeEvent& event);
}  // namespace InputTape

}  // namespace engine
