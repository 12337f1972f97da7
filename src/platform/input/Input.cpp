/*
 * Merges SDL events, scripted input and replayed recordings into one process-wide InputState,
 * reached through S(), which the Input functions read. On each input stage InputSystem::OnInput
 * clears the key edges and pointer samples, then either plays the fed tape or polls SDL, reads the
 * stick and applies the script queue. Key changes pass through SetHeld and window events through
 * Dispatch, which also write them to a recording if one is running. Script calls and Feed just
 * queue, so their effect shows after the next OnInput. What a stage produced stays readable until
 * the following one.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/EngineConfig.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTape.h"

namespace engine {

namespace {

// Sizes the per-key arrays and is the bound that key values are checked against before indexing.
constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
// Below this the stick reads as centred: worn sticks rest a little off zero.
constexpr float kStickDeadZone = 0.2f;

// Each key records which physical sources hold it, so the d-pad letting go of Up
// does not release an arrow key still held on the keyboard.
struct KeyBinding {
    SDL_Scancode scancode;
    Key key;
};
// Order matters: an entry's index selects its source bit, and entries from index 16 on share one.
// A key with more than one scancode, such as Enter at 6 and 7, must therefore stay among the first
// sixteen.
constexpr std::array<KeyBinding, 38> kKeyboard = {{
    {SDL_SCANCODE_UP, Key::Up},         {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape},  // the phone's back button
    {SDL_SCANCODE_RETURN, Key::Enter},  {SDL_SCANCODE_KP_ENTER, Key::Enter},
    {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_F3, Key::F3},         {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_S, Key::S},           {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_B, Key::B},           {SDL_SCANCODE_C, Key::C},
    {SDL_SCANCODE_E, Key::E},           {SDL_SCANCODE_F, Key::F},
    {SDL_SCANCODE_G, Key::G},           {SDL_SCANCODE_H, Key::H},
    {SDL_SCANCODE_I, Key::I},           {SDL_SCANCODE_J, Key::J},
    {SDL_SCANCODE_K, Key::K},           {SDL_SCANCODE_L, Key::L},
    {SDL_SCANCODE_M, Key::M},           {SDL_SCANCODE_N, Key::N},
    {SDL_SCANCODE_O, Key::O},           {SDL_SCANCODE_P, Key::P},
    {SDL_SCANCODE_Q, Key::Q},           {SDL_SCANCODE_R, Key::R},
    {SDL_SCANCODE_T, Key::T},           {SDL_SCANCODE_U, Key::U},
    {SDL_SCANCODE_V, Key::V},           {SDL_SCANCODE_X, Key::X},
    {SDL_SCANCODE_Y, Key::Y},           {SDL_SCANCODE_Z, Key::Z},
}};
struct PadBinding {
    SDL_GameControllerButton button;
    Key key;
};
// In PadButton order.
constexpr std::array<PadBinding, 8> kPad = {{
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
    {SDL_CONTROLLER_BUTTON_A, Key::Enter},
    {SDL_CONTROLLER_BUTTON_START, Key::Enter},
    {SDL_CONTROLLER_BUTTON_B, Key::Escape},
    {SDL_CONTROLLER_BUTTON_BACK, Key::Escape},
}};
// A held key remembers which sources hold it, one bit each. The bit only has to tell
// apart the sources of one key (Return and keypad Enter), so the letter keys, one
// source each, share a bit.
constexpr uint32_t kSharedKeyBit = 16;
// Return at index 6 gets bit 6 and keypad Enter at index 7 gets bit 7, while B at index 16 and
// everything after it get bit 16.
constexpr uint32_t KeyboardBit(size_t i) {
    return 1u << std::min<uint32_t>(static_cast<uint32_t>(i), kSharedKeyBit);
}
// Pad buttons take bits 17 to 24, in kPad order, above the keyboard's bits.
constexpr uint32_t kPadBitBase = kSharedKeyBit + 1;
// Scripted keys are a source of their own, so a scripted release does not let go of a key held on
// the keyboard.
constexpr uint32_t kScriptBit = 1u << 31;
// 17 + 8 = 25, which leaves bit 31 free for scripts; a longer pad table that reached it would not
// compile.
static_assert(kPadBitBase + kPad.size() < 31);
static_assert(kKeyboard[kSharedKeyBit - 1].key == Key::D, "the keys with their own source bits come first");
static_assert(kPad.size() == static_cast<size_t>(PadButton::Count));

// One queued scripted input. The kind decides which fields count: flag means "down" for Key and
// "connected" for Pad, and the fields of other kinds keep their defaults.
struct ScriptItem {
    enum class Kind { Key, Pointer, Stick, Window, Pad } kind;
    Key key = Key::Up;
    uint32_t bit = kScriptBit;  // the source holding the key
    bool flag = false;
    PointerSample pointer;
    Vector2 stick;
    WindowEvent window{WindowEventKind::Quit};
};

// Ties SDL's finger id to the small pointer id the game sees. The last position is kept so that
// ReleasePointers can end the touch where it was.
struct Finger {
    SDL_FingerID id;
    int pointerId;
    Vector2 position;
};

// The instance id stays with a pad while it is connected, unlike the device index, so removal is
// matched on it.
struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID instance;
};

struct InputState {
    // One bit per source holding the key; a key counts as held while its value is not zero.
    std::array<uint32_t, kKeyCount> holders{};
    // Edges of the current stage. A key pressed and released within one stage sets both wentDown
    // and wentUp.
    std::array<bool, kKeyCount> wentDown{};
    std::array<bool, kKeyCount> wentUp{};
    std::vector<PointerSample> pointers;
    std::vector<ScriptItem> script;
    // The batch ApplyScript is working through, kept apart from script so that input queued
    // meanwhile does not disturb the loop.
    std::vector<ScriptItem> applying;
    Vector2 scriptStick;
    bool scriptPad = false;
    Vector2 realStick;
    std::vector<Pad> pads;
    // Left button state; motion becomes a Drag only while this is set.
    bool mouseHeld = false;
    Vector2 mousePosition;
    std::vector<Finger> fingers;
    struct Listener {
        int id;
        std::function<void(const WindowEvent&)> fn;
    };
    std::vector<Listener> listeners;
    // Counts up and is not reused, so an old id cannot remove a newer listener. Zero is not handed
    // out.
    int nextListenerId = 1;
    // Recording and replay (InputTape.h).
    std::vector<InputTapeEvent>* capture = nullptr;
    // The stick and pad state last written to the recording; OnInput compares against them and
    // writes a Pad event just on change.
    Vector2 capturedStick;
    bool capturedPad = false;
    bool replaying = false;
    std::vector<InputTapeEvent> tape;
    Vector2 replayStick;
    bool replayPad = false;

    // Forgets what is held and what happened; listeners stay (their owners remove them).
    void ResetDevices(bool dropScript) {
        // The pads list is left alone because its entries own open SDL controllers, which
        // ~InputSystem closes before it calls this.
        holders.fill(0);
        wentDown.fill(false);
        wentUp.fill(false);
        pointers.clear();
        if (dropScript) script.clear();
        scriptStick = {};
        scriptPad = false;
        realStick = {};
        mouseHeld = false;
        fingers.clear();
        capturedStick = {};
        capturedPad = false;
        replayStick = {};
        replayPad = false;
        // Recording and replay are dropped together with the script at shutdown. The constructor
        // passes false, so input scripted, or a recording set up, before the system existed
        // survives into the first stage.
        if (dropScript) {
            capture = nullptr;
            replaying = false;
            tape.clear();
        }
    }
};

// Built on first use, so no initialisation order is needed. It outlives any InputSystem, which is
// how listeners carry over from one to the next.
InputState& S() {
    static InputState s;
    return s;
}

// Sets or clears one source's bit and derives the edges from the key as a whole. Return down takes
// Enter from 0 to 64 and sets wentDown; keypad Enter down makes it 192 with no edge; Return up
// leaves 128, still held; keypad Enter up gives 0 and sets wentUp.
void SetHeld(Key key, uint32_t bit, bool held) {
    auto& s = S();
    const size_t k = static_cast<size_t>(key);
    if (k >= kKeyCount) return;
    const bool was = s.holders[k] != 0;
    // Compared before the bit changes, so a repeat that alters nothing, such as ClosePad releasing
    // buttons nobody held, adds no event to the recording.
    if (s.capture && ((s.holders[k] & bit) != 0) != held) {
        InputTapeEvent e;
        e.kind = InputTapeEvent::Kind::Key;
        e.key = key;
        // Stores the bit's index, 17 for 1u << 17, which Replay shifts back. This relies on bit
        // having exactly one bit set.
        e.source = static_cast<uint8_t>(std::countr_zero(bit));
        e.down = held;
        s.capture->push_back(e);
    }
    if (held)
        s.holders[k] |= bit;
    else
        s.holders[k] &= ~bit;
    const bool now = s.holders[k] != 0;
    if (!was && now) s.wentDown[k] = true;
    if (was && !now) s.wentUp[k] = true;
}

void PushPointer(const PointerSample& sample) {
    auto& s = S();
    s.pointers.push_back(sample);
    if (s.capture) {
        InputTapeEvent e;
        e.kind = InputTapeEvent::Kind::Pointer;
        e.pointer = sample;
        s.capture->push_back(e);
    }
}

void Dispatch(const WindowEvent& event) {
    // Recorded before the listeners run, so the event is stored whatever they do, including
    // stopping the recording.
    if (auto* capture = S().capture) {
        InputTapeEvent e;
        e.kind = InputTapeEvent::Kind::Window;
        e.window = event;
        capture->push_back(e);
    }
    // Copy: a listener may add or remove listeners.
    auto copy = S().listeners;
    // Because of the copy, a listener removed by an earlier one still hears this event, and one
    // added now first hears the next.
    for (auto& l : copy) l.fn(event);
}

class InputSystem final : public EngineSystem {
public:
    explicit InputSystem(const EngineConfig& config) : config_(config) {
        // Clears what an earlier run left behind but keeps the queued script.
        S().ResetDevices(false);
        // Headless runs leave sdlReady_ false, so SDL is not polled and input comes from scripts
        // or a replay.
        if (config.headless) return;
        if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Error(std::string("input: SDL events and game controllers unavailable: ") + SDL_GetError());
            // Not fatal: the system keeps running on scripted or replayed input alone.
            return;
        }
        sdlReady_ = true;
        // Pads already plugged in arrive as device-added events on the first poll.
    }

    ~InputSystem() override {
        auto& s = S();
        // Controllers must be closed while the controller subsystem is still up, hence before
        // SDL_QuitSubSystem.
        for (auto& p : s.pads) SDL_GameControllerClose(p.controller);
        s.pads.clear();
        s.ResetDevices(true);
        // SDL counts subsystem starts, so the quit must match an init that succeeded.
        if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }

    void OnInput() override {
        auto& s = S();
        // Edges last for one stage, whereas holders are kept so that a key stays down across
        // stages.
        s.wentDown.fill(false);
        s.wentUp.fill(false);
        s.pointers.clear();
        if (s.replaying) {
            Replay();
            return;
        }
        if (sdlReady_) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) Handle(e);
            // Read after the events, so a pad opened in this very poll already counts.
            s.realStick = ReadStick();
        }
        ApplyScript();
        // Runs after both SDL and the script, and uses the public getters, so the recording stores
        // the values the game itself will read.
        if (s.capture &&
            (Input::GamepadConnected() != s.capturedPad || Input::GamepadStick() != s.capturedStick)) {
            s.capturedPad = Input::GamepadConnected();
            s.capturedStick = Input::GamepadStick();
            InputTapeEvent e;
            e.kind = InputTapeEvent::Kind::Pad;
            e.down = s.capturedPad;
            e.stick = s.capturedStick;
            s.capture->push_back(e);
        }
    }

private:
    // The recording is the only input; the window's close button still works.
    void Replay() {
        auto& s = S();
        // The SDL queue is drained even though most of it is ignored; otherwise live input would
        // pile up and burst out when the replay ends.
        if (sdlReady_) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING ||
                    (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                    Dispatch({WindowEventKind::Quit});
        }
        // Scripted input queued during a replay is discarded rather than saved for afterwards.
        s.script.clear();
        std::vector<InputTapeEvent> events;
        // Taking the events out first lets a listener call Feed without changing the vector being
        // looped over.
        events.swap(s.tape);
        for (const auto& e : events) {
            switch (e.kind) {
                case InputTapeEvent::Kind::Key:
                    // Shifting a 32-bit value by 32 or more is undefined, so events with such a
                    // source are skipped.
                    if (e.source < 32) SetHeld(e.key, 1u << e.source, e.down);
                    break;
                case InputTapeEvent::Kind::Pointer:
                    s.pointers.push_back(e.pointer);
                    break;
                case InputTapeEvent::Kind::Pad:
                    s.replayPad = e.down;
                    s.replayStick = e.stick;
                    break;
                case InputTapeEvent::Kind::Window:
                    Dispatch(e.window);
                    break;
            }
        }
        // Events fed during the stage (a listener) wait for the next one.
        events.clear();
        // Hands the emptied buffer back so its memory is reused, unless a listener has already fed
        // events, which must not be lost.
        if (s.tape.empty()) s.tape.swap(events);
    }

    void ApplyScript() {
        auto& s = S();
        s.applying.clear();
        s.applying.swap(s.script);  // a listener scripting more input queues it for the next stage
        for (const auto& item : s.applying) {
            switch (item.kind) {
                case ScriptItem::Kind::Key:
                    SetHeld(item.key, item.bit, item.flag);
                    break;
                case ScriptItem::Kind::Pointer:
                    PushPointer(item.pointer);
                    break;
                case ScriptItem::Kind::Stick:
                    // Moving the scripted stick also makes a pad appear connected.
                    s.scriptStick = item.stick;
                    s.scriptPad = true;
                    break;
                case ScriptItem::Kind::Pad:
                    s.scriptPad = item.flag;
                    // Unplugging the scripted pad centres its stick, so an old direction does not
                    // return when it is plugged in again.
                    if (!item.flag) s.scriptStick = {};
                    break;
                case ScriptItem::Kind::Window:
                    Dispatch(item.window);
                    break;
            }
        }
        s.applying.clear();
    }

    void Handle(const SDL_Event& e) {
        auto& s = S();
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                Dispatch({WindowEventKind::Quit});
                break;
            case SDL_WINDOWEVENT:
                HandleWindow(e.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is no new press; the key is already held.
                if (e.key.repeat) break;
                // Matching on scancodes goes by the key's position, so W, A, S and D keep their
                // places on other keyboard layouts.
                for (size_t i = 0; i < kKeyboard.size(); ++i)
                    if (kKeyboard[i].scancode == e.key.keysym.scancode)
                        SetHeld(kKeyboard[i].key, KeyboardBit(i), e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touches also arrive as synthetic mouse events; the finger events carry them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // Drops a press while already held and a release with no press, such as the real
                // button-up that follows a release made by ReleasePointers.
                if (down == s.mouseHeld) break;
                s.mouseHeld = down;
                s.mousePosition = ToPixels(e.button.windowID, e.button.x, e.button.y);
                PushPointer({0, down ? PointerPhase::Press : PointerPhase::Release, s.mousePosition});
                break;
            }
            case SDL_MOUSEMOTION:
                // Movement with no button held is not reported, so the game sees no hovering.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !s.mouseHeld) break;
                s.mousePosition = ToPixels(e.motion.windowID, e.motion.x, e.motion.y);
                PushPointer({0, PointerPhase::Drag, s.mousePosition});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                HandleFinger(e);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is a device index; for a removed one it is an
                // instance id. That is why OpenPad and ClosePad take different arguments.
                OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // A button absent from kPad matches nothing. The pad's own id is not examined, so
                // open pads share these source bits.
                for (size_t i = 0; i < kPad.size(); ++i)
                    if (kPad[i].button == e.cbutton.button)
                        SetHeld(kPad[i].key, 1u << (kPadBitBase + i), e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            default:
                break;
        }
    }

    void HandleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // SDL gives the size in window points; the pixel size replaces it below when the
                // window can be found.
                WindowEvent out{WindowEventKind::Resized, w.data1, w.data2};
                if (SDL_Window* win = SDL_GetWindowFromID(w.windowID))
                    SDL_GetWindowSizeInPixels(win, &out.width, &out.height);
                Dispatch(out);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Releases are pushed before the listeners hear FocusLost, so a listener that
                // looks at Pointers() already finds them.
                ReleasePointers();
                Dispatch({WindowEventKind::FocusLost});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                Dispatch({WindowEventKind::FocusGained});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                Dispatch({WindowEventKind::Minimized});
                break;
            case SDL_WINDOWEVENT_RESTORED:
                Dispatch({WindowEventKind::Restored});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                Dispatch({WindowEventKind::Quit});
                break;
            default:
                break;
        }
    }

    // Mouse coordinates are window points; screen space is the drawable's pixels,
    // which differ on high-density displays.
    static Vector2 ToPixels(Uint32 windowID, int x, int y) {
        float sx = 1, sy = 1;
        if (SDL_Window* win = SDL_GetWindowFromID(windowID)) {
            int pw = 0, ph = 0, ww = 0, wh = 0;
            SDL_GetWindowSizeInPixels(win, &pw, &ph);
            SDL_GetWindowSize(win, &ww, &wh);
            // A zero size would divide by zero or collapse positions to the corner, so the scale
            // then stays 1. Normally a 1280-point window with 2560 pixels gives sx = 2, and x =
            // 100 becomes 200.
            if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
                sx = static_cast<float>(pw) / static_cast<float>(ww);
                sy = static_cast<float>(ph) / static_cast<float>(wh);
            }
        }
        return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    }

    void HandleFinger(const SDL_Event& e) {
        auto& s = S();
        const auto& f = e.tfinger;
        if (f.touchId == SDL_MOUSE_TOUCHID) return;  // mouse echoed as touch; the mouse path has it
        // Finger positions come normalised to the window; pointers are in drawable pixels.
        int w = config_.windowWidth, h = config_.windowHeight;
        if (SDL_Window* win = SDL_GetWindowFromID(f.windowID)) SDL_GetWindowSizeInPixels(win, &w, &h);
        // A normalised x of 0.5 in a drawable 1280 pixels wide becomes 640. The configured window
        // size stands in when the window is not found.
        const Vector2 pos(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
        auto it = std::find_if(s.fingers.begin(), s.fingers.end(),
                               [&](const Finger& g) { return g.id == f.fingerId; });
        if (e.type == SDL_FINGERDOWN) {
            // A second press for a finger already tracked is ignored, which keeps one entry per
            // finger.
            if (it != s.fingers.end()) return;
            // Ids count up in press order; a lifted finger's id is reused by the next press.
            int id = 0;
            // Finds the lowest free id: with 0 and 2 held, the next finger gets 1.
            while (std::any_of(s.fingers.begin(), s.fingers.end(),
                               [id](const Finger& g) { return g.pointerId == id; }))
                ++id;
            s.fingers.push_back({f.fingerId, id, pos});
            PushPointer({id, PointerPhase::Press, pos});
            return;
        }
        if (it == s.fingers.end()) return;  // pressed before we started listening
        // Copied out because erasing the entry below invalidates the iterator.
        const int id = it->pointerId;
        it->position = pos;
        if (e.type == SDL_FINGERMOTION) {
            PushPointer({id, PointerPhase::Drag, pos});
        } else {
            PushPointer({id, PointerPhase::Release, pos});
            s.fingers.erase(it);
        }
    }

    // A window that loses focus may never see the release of a held button or
    // finger; end them here so nothing stays dragged (the child would walk on).
    static void ReleasePointers() {
        auto& s = S();
        if (s.mouseHeld) PushPointer({0, PointerPhase::Release, s.mousePosition});
        s.mouseHeld = false;
        for (const Finger& f : s.fingers) PushPointer({f.pointerId, PointerPhase::Release, f.position});
        // With its entry gone, a finger that still moves or lifts later is ignored by
        // HandleFinger, so it sends no second release.
        s.fingers.clear();
    }

    void OpenPad(int deviceIndex) {
        auto& s = S();
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // An added event can name a pad that is already open; opening it again would list it
        // twice.
        for (auto& p : s.pads)
            if (p.instance == instance) return;
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) {
            Log::Warning(std::string("input: cannot open gamepad: ") + SDL_GetError());
            return;
        }
        // The instance id is taken from the opened controller, since that is what the removal
        // event will carry.
        s.pads.push_back({c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))});
        const char* name = SDL_GameControllerName(c);
        Log::Info(std::string("input: gamepad connected: ") + (name ? name : "unnamed"));
    }

    void ClosePad(SDL_JoystickID instance) {
        auto& s = S();
        auto it =
            std::find_if(s.pads.begin(), s.pads.end(), [&](const Pad& p) { return p.instance == instance; });
        // Covers devices that were never opened, for example because SDL_GameControllerOpen
        // failed.
        if (it == s.pads.end()) return;
        SDL_GameControllerClose(it->controller);
        s.pads.erase(it);
        // A pad pulled out mid-press sends no button-up: let go of everything pads held.
        for (size_t i = 0; i < kPad.size(); ++i) SetHeld(kPad[i].key, 1u << (kPadBitBase + i), false);
        Log::Info("input: gamepad disconnected");
    }

    static Vector2 ReadStick() {
        auto& s = S();
        if (s.pads.empty()) return {};
        // Just the first pad in the list drives the stick; when it is removed, the next one takes
        // over.
        SDL_GameController* c = s.pads.front().controller;
        auto axis = [c](SDL_GameControllerAxis a) {
            // The raw axis runs from -32768 to 32767, so full left gives slightly less than -1 and
            // needs the clamp.
            return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f, -1.0f, 1.0f);
        };
        // SDL's y grows downwards; the game's directions have up positive.
        Vector2 v(axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY));
        const float m = v.Magnitude();
        // The dead zone applies to the length, not to each axis: (0.1, 0.1) has length 0.14 and
        // reads as centred. Values beyond it are not rescaled, so 0.25 stays 0.25.
        if (m < kStickDeadZone) return {};
        // Limits diagonals to length 1: (1, 1) becomes about (0.71, 0.71), so moving diagonally is
        // not faster.
        return m > 1.0f ? v / m : v;
    }

    // A copy, so it does not depend on the caller's object staying alive.
    EngineConfig config_;
    bool sdlReady_ = false;
};

SystemRegistrar gInputRegistrar{
    "input", 100, [](World& world, const EngineConfig& config) { return CreateInputSystem(world, config); }};

}  // namespace

std::unique_ptr<EngineSystem> CreateInputSystem(World& /*world*/, const EngineConfig& config) {
    return std::make_unique<InputSystem>(config);
}

namespace Input {

bool GetKey(Key key) {
    const size_t k = static_cast<size_t>(key);
    return k < kKeyCount && S().holders[k] != 0;
}
// Stays true until the next OnInput. After a press and release within one stage this and GetKeyUp
// are both true while GetKey is false.
bool GetKeyDown(Key key) {
    const size_t k = static_cast<size_t>(key);
    return k < kKeyCount && S().wentDown[k];
}
bool GetKeyUp(Key key) {
    const size_t k = static_cast<size_t>(key);
    return k < kKeyCount && S().wentUp[k];
}
// Refers to the live list, in order of arrival, which the next OnInput clears; copy samples that
// must last longer.
const std::vector<PointerSample>& Pointers() {
    return S().pointers;
}

Vector2 GamepadStick() {
    auto& s = S();
    if (s.replaying) return s.replayPad ? s.replayStick : Vector2();
    // A scripted stick wins while it is off centre; once centred it gives way to the real one.
    if (s.scriptPad && s.scriptStick.SqrMagnitude() > 0) return s.scriptStick;
    return s.realStick;
}
bool GamepadConnected() {
    if (S().replaying) return S().replayPad;
    // Either a real pad or a scripted one is enough.
    return !S().pads.empty() || S().scriptPad;
}

int AddWindowListener(std::function<void(const WindowEvent&)> fn) {
    auto& s = S();
    s.listeners.push_back({s.nextListenerId, std::move(fn)});
    return s.nextListenerId++;
}
// An unknown or already removed id does nothing.
void RemoveWindowListener(int id) {
    std::erase_if(S().listeners, [id](const InputState::Listener& l) { return l.id == id; });
}

// Queues the change under the script's own source bit; GetKey does not see it until the next
// OnInput.
void ScriptKey(Key key, bool down) {
    ScriptItem item{ScriptItem::Kind::Key};
    item.key = key;
    item.flag = down;
    S().script.push_back(item);
}
// Uses the real button's source bit, so scripted A and Start hold Enter separately: releasing A
// while Start is down leaves Enter held. The index works because kPad follows PadButton order.
void ScriptPadButton(PadButton button, bool down) {
    const size_t i = static_cast<size_t>(button);
    if (i >= kPad.size()) return;
    ScriptItem item{ScriptItem::Kind::Key};
    item.key = kPad[i].key;
    item.bit = 1u << (kPadBitBase + i);
    item.flag = down;
    S().script.push_back(item);
}
void ScriptPointer(PointerSample sample) {
    ScriptItem item{ScriptItem::Kind::Pointer};
    item.pointer = sample;
    S().script.push_back(item);
}
void ScriptStick(Vector2 stick) {
    ScriptItem item{ScriptItem::Kind::Stick};
    item.stick = stick;
    S().script.push_back(item);
}
void ScriptWindowEvent(WindowEvent event) {
    ScriptItem item{ScriptItem::Kind::Window};
    item.window = event;
    S().script.push_back(item);
}
void ScriptGamepadConnected(bool connected) {
    ScriptItem item{ScriptItem::Kind::Pad};
    item.flag = connected;
    S().script.push_back(item);
}

}  // namespace Input

}  // namespace engine

namespace engine::InputTape {

// The vector belongs to the caller and must stay alive until Capture(nullptr) or the end of the
// InputSystem, which drops the pointer.
void Capture(std::vector<InputTapeEvent>* out) {
    auto& s = S();
    s.capture = out;
    // Starting from "no pad, centred" makes the first recorded stage write a Pad event if a pad is
    // already connected.
    s.capturedPad = false;
    s.capturedStick = {};
}
void SetReplaying(bool replaying) {
    auto& s = S();
    s.replaying = replaying;
    // Switching in either direction empties the tape, so call this before the first Feed.
    s.tape.clear();
    s.replayPad = false;
    s.replayStick = {};
}
void Feed(const InputTapeEvent& event) {
    // Everything fed before a stage is played in that one stage, in order, so the caller feeds one
    // stage's events at a time to keep the timing.
    S().tape.push_back(event);
}

}  // namespace engine::InputTape
