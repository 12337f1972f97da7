#pragma once
// Keyboard, pointers (mouse and touch) and gamepad, sampled once per frame in the
// input stage. Headless and in tests the same state is fed by a script.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

enum class Key : uint32_t {
    Up,
    Down,
    Left,
    Right,
    Escape,  // also the phone's back button and the gamepad's B / Back
    Enter,   // also the gamepad's A / Start
    Space,
    F11,
    F3,  // debug views
    Tab,
    W,  // letter keys: walking (rebindable) and test controllers
    A,
    S,
    D,
    B,
    C,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    T,
    U,
    V,
    X,
    Y,
    Z,
    Count
};

// Gamepad buttons the game maps to keys (A and Start: Enter; B and Back: Escape).
enum class PadButton : uint32_t { DPadUp, DPadDown, DPadLeft, DPadRight, A, Start, B, Back, Count };

enum class PointerPhase : uint32_t { Press, Drag, Release };

// One pointer happening this frame, in screen pixels (origin top-left).
struct PointerSample {
    int pointerId = 0;  // 0: mouse or first finger; touches count up in press order
    PointerPhase phase = PointerPhase::Press;
    Vector2 position;
};

enum class WindowEventKind : uint32_t { Quit, Resized, FocusLost, FocusGained, Minimized, Restored };

struct WindowEvent {
    WindowEventKind kind;
    int width = 0, height = 0;  // for Resized: drawable size in pixels
};

namespace Input {
// Held now.
bool GetKey(Key key);
// Went down / up this frame.
bool GetKeyDown(Key key);
bool GetKeyUp(Key key);
// Pointer events of this frame, in the order they happened.
const std::vector<PointerSample>& Pointers();
// Left stick of the first gamepad, each axis -1..1 (zero when none is connected).
Vector2 GamepadStick();
bool GamepadConnected();

// Window events reach these listeners during the input stage.
int AddWindowListener(std::function<void(const WindowEvent&)> fn);
void RemoveWindowListener(int id);

// --- scripted input (headless runs and tests) -------------------------------------
// Takes effect in the next input stage.
void ScriptKey(Key key, bool down);
// A gamepad button, held the way a real pad holds it (its own source of the key).
void ScriptPadButton(PadButton button, bool down);
void ScriptPointer(PointerSample sample);
void ScriptStick(Vector2 stick);
void ScriptWindowEvent(WindowEvent event);
// Plugs a scripted gamepad in or out (ScriptStick plugs one in as well); a
// scripted pad reads as connected even without a real one.
void ScriptGamepadConnected(bool connected);
}  // namespace Input

}  // namespace engine
