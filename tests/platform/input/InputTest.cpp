/*
 * Checks keys, pointers, window events and the gamepad along two paths: scripted calls in a
 * headless world, and SDL events pushed into the queue of a windowed one. On both paths input is
 * only queued at first and takes effect when a world frame runs its input stage, so the tests
 * queue, run a frame and then read. Input is reached through static functions, but its state
 * belongs to the world that is alive and is forgotten with it.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace engine {
namespace {

// Held is the state at the end of the frame; down and up tell whether the key was pressed or let
// go during it. The comparison operator lets one check cover all three.
struct KeyState {
    bool held, down, up;
    bool operator==(const KeyState&) const = default;
};
KeyState Read(Key k) {
    return {Input::GetKey(k), Input::GetKeyDown(k), Input::GetKeyUp(k)};
}

class InputHeadless : public ::testing::Test {
protected:
    // Without the input system nothing would apply the queued script calls.
    InputHeadless() : world(Config()) { world.AddSystem(CreateInputSystem(world, world.config())); }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    World world;
};

TEST_F(InputHeadless, KeyGoesDownIsHeldAndGoesUpOverFrames) {
    Input::ScriptKey(Key::Up, true);
    EXPECT_EQ(Read(Key::Up), (KeyState{false, false, false})) << "scripted input waits for the input stage";
    world.Frame();
    // The press shows as both held and down in its first frame; from the second frame on, only
    // held remains.
    EXPECT_EQ(Read(Key::Up), (KeyState{true, true, false}));
    EXPECT_EQ(Read(Key::Down), (KeyState{false, false, false}));
    world.Frame();
    EXPECT_EQ(Read(Key::Up), (KeyState{true, false, false}));
    Input::ScriptKey(Key::Up, false);
    world.Frame();
    EXPECT_EQ(Read(Key::Up), (KeyState{false, false, true}));
    world.Frame();
    EXPECT_EQ(Read(Key::Up), (KeyState{false, false, false}));
}

TEST_F(InputHeadless, TapWithinOneFrameReportsBothEdges) {
    Input::ScriptKey(Key::Enter, true);
    // Both changes are applied in the same frame. The key ends up not held, yet both edges are
    // reported, so a quick tap is not lost.
    Input::ScriptKey(Key::Enter, false);
    world.Frame();
    EXPECT_EQ(Read(Key::Enter), (KeyState{false, true, true}));
    world.Frame();
    EXPECT_EQ(Read(Key::Enter), (KeyState{false, false, false}));
}

// Samples of one frame are neither merged nor grouped by pointer: pointer 1's press stays between
// two samples of pointer 0.
TEST_F(InputHeadless, PointerSamplesOfAFrameComeInOrderAndLastOneFrame) {
    Input::ScriptPointer({0, PointerPhase::Press, {10, 20}});
    Input::ScriptPointer({0, PointerPhase::Drag, {15, 22}});
    Input::ScriptPointer({1, PointerPhase::Press, {300, 40}});
    Input::ScriptPointer({0, PointerPhase::Release, {16, 23}});
    // Like keys, pointer samples are invisible until a frame has run.
    EXPECT_TRUE(Input::Pointers().empty());
    world.Frame();
    const auto& p = Input::Pointers();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].phase, PointerPhase::Press);
    EXPECT_EQ(p[0].position, Vector2(10, 20));
    EXPECT_EQ(p[1].phase, PointerPhase::Drag);
    EXPECT_EQ(p[2].pointerId, 1);
    EXPECT_EQ(p[3].phase, PointerPhase::Release);
    EXPECT_EQ(p[3].position, Vector2(16, 23));
    world.Frame();
    EXPECT_TRUE(Input::Pointers().empty());
}

TEST_F(InputHeadless, WindowListenersReceiveScriptedEventsUntilRemoved) {
    std::vector<WindowEvent> seen;
    const int id = Input::AddWindowListener([&](const WindowEvent& e) { seen.push_back(e); });
    Input::ScriptWindowEvent({WindowEventKind::Resized, 800, 600});
    Input::ScriptWindowEvent({WindowEventKind::FocusLost});
    // Listeners are called during the frame, not from the script call.
    EXPECT_TRUE(seen.empty());
    world.Frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, WindowEventKind::Resized);
    EXPECT_EQ(seen[0].width, 800);
    EXPECT_EQ(seen[0].height, 600);
    EXPECT_EQ(seen[1].kind, WindowEventKind::FocusLost);
    // The Quit queued next is still handled by the frame, but this listener must not hear of it,
    // so the count stays at two.
    Input::RemoveWindowListener(id);
    Input::ScriptWindowEvent({WindowEventKind::Quit});
    world.Frame();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(InputHeadless, ScriptedGamepadPlugsInDrivesTheStickAndUnplugs) {
    world.Frame();
    EXPECT_FALSE(Input::GamepadConnected());
    EXPECT_EQ(Input::GamepadStick(), Vector2());
    // A scripted stick position also connects the pad; no separate call is needed.
    Input::ScriptStick({0.6f, -0.8f});
    world.Frame();
    EXPECT_TRUE(Input::GamepadConnected());
    EXPECT_EQ(Input::GamepadStick(), Vector2(0.6f, -0.8f));
    // Unplugging also returns the stick to zero, so that the last direction does not stay in
    // force.
    Input::ScriptGamepadConnected(false);
    world.Frame();
    EXPECT_FALSE(Input::GamepadConnected());
    EXPECT_EQ(Input::GamepadStick(), Vector2());
}

TEST(InputLifetime, EndingTheWorldForgetsHeldKeysAndPendingScript) {
    {
        World world;
        world.AddSystem(CreateInputSystem(world, world.config()));
        Input::ScriptKey(Key::Space, true);
        world.Frame();
        // Makes sure there is a held key to forget; without it the checks below would prove
        // nothing.
        ASSERT_TRUE(Input::GetKey(Key::Space));
        Input::ScriptKey(Key::Tab, true);  // never applied
    }
    World world;
    world.AddSystem(CreateInputSystem(world, world.config()));
    // A frame has to run before the checks, as a leftover Tab press would only show once the queue
    // is applied.
    world.Frame();
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Tab));
}

// The windowed path, fed with real SDL events (no window needed for events).
class InputWindowed : public ::testing::Test {
protected:
    InputWindowed() : world(Config()) { world.AddSystem(CreateInputSystem(world, world.config())); }
    static EngineConfig Config() {
        EngineConfig c;
        // Selects the path that reads SDL events. The window size matters too, as finger positions
        // are scaled by it.
        c.headless = false;
        c.windowWidth = 1000;
        c.windowHeight = 500;
        return c;
    }
    // A given frame time keeps the tests independent of the real clock.
    void Frame() { world.Frame(1.0 / 60.0); }
    // SDL copies the event into its queue, so a local one will do. It returns 1 when the event was
    // added, 0 when a filter dropped it and a negative number on error. A failed ASSERT leaves
    // this function only, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A repeat other than 0 marks a key-down that the system generates while the key is held.
    static void PushKey(SDL_Scancode sc, bool down, int repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = static_cast<Uint8>(repeat);
        Push(e);
    }
    static void PushPadButton(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        Push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    World world;
};

TEST_F(InputWindowed, DeviceKeysMapToGameKeys) {
    struct Case {
        SDL_Scancode scancode;
        Key key;
    };
    // Several device keys lead to one game key, such as Return and keypad Enter. Each round
    // therefore lets its key go again, or the second of such a pair would not count as a new
    // press.
    const Case cases[] = {{SDL_SCANCODE_UP, Key::Up},          {SDL_SCANCODE_LEFT, Key::Left},
                          {SDL_SCANCODE_AC_BACK, Key::Escape}, {SDL_SCANCODE_ESCAPE, Key::Escape},
                          {SDL_SCANCODE_KP_ENTER, Key::Enter}, {SDL_SCANCODE_RETURN, Key::Enter},
                          {SDL_SCANCODE_SPACE, Key::Space},    {SDL_SCANCODE_F11, Key::F11},
                          {SDL_SCANCODE_F3, Key::F3},          {SDL_SCANCODE_TAB, Key::Tab}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        PushKey(c.scancode, true);
        Frame();
        EXPECT_EQ(Read(c.key), (KeyState{true, true, false}));
        PushKey(c.scancode, true, 1);  // auto-repeat is not a new press
        Frame();
        EXPECT_EQ(Read(c.key), (KeyState{true, false, false}));
        PushKey(c.scancode, false);
        Frame();
        EXPECT_EQ(Read(c.key), (KeyState{false, false, true}));
    }
}

TEST_F(InputWindowed, KeyHeldBySeveralSourcesStaysHeldUntilAllLetGo) {
    // The keyboard and the pad press Up in the same frame, which gives a single down edge.
    PushKey(SDL_SCANCODE_UP, true);
    PushPadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Frame();
    EXPECT_EQ(Read(Key::Up), (KeyState{true, true, false}));
    PushPadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    // The pad lets go and the script takes hold while the keyboard still holds. Up never stopped
    // being held, so there is neither an up nor a second down.
    Input::ScriptKey(Key::Up, true);  // scripted input merges with the devices
    Frame();
    EXPECT_EQ(Read(Key::Up), (KeyState{true, false, false}));
    PushKey(SDL_SCANCODE_UP, false);
    // With the keyboard gone as well, this is the last source to let go, and only now does the up
    // edge appear.
    Input::ScriptKey(Key::Up, false);
    Frame();
    EXPECT_EQ(Read(Key::Up), (KeyState{false, false, true}));

    // B acts as Escape and Start as Enter.
    PushPadButton(SDL_CONTROLLER_BUTTON_B, true);
    PushPadButton(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyDown(Key::Enter));
}

TEST_F(InputWindowed, LeftMouseButtonBecomesPointerZeroPressDragRelease) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // hovering without a button sends nothing
    e.motion.x = 5;
    e.motion.y = 5;
    Push(e);
    // SDL_Event is a union, so it is cleared before each new type to keep old fields from being
    // read as new ones.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    Push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120;
    e.motion.y = 60;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 121;
    e.button.y = 61;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;  // a touch echoed as a mouse click is not counted twice
    // SDL marks the mouse events it makes from touches with this id. The finger events already
    // report such a touch, so counting both would double it.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);
    Frame();
    const auto& p = Input::Pointers();
    // Five events went in; the hover and the echoed click leave no sample.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].pointerId, 0);
    EXPECT_EQ(p[0].phase, PointerPhase::Press);
    EXPECT_EQ(p[0].position, Vector2(100, 50));
    EXPECT_EQ(p[1].phase, PointerPhase::Drag);
    EXPECT_EQ(p[1].position, Vector2(120, 60));
    EXPECT_EQ(p[2].phase, PointerPhase::Release);
}

TEST_F(InputWindowed, FingersGetIdsInPressOrderAndWindowPixels) {
    // Ids follow the order of pressing, not SDL's own numbers: finger 71 becomes 0 and finger 42
    // becomes 1. Positions are scaled by the 1000 by 500 window, so (0.5, 0.5) is (500, 250) and
    // (0.1, 0.2) is (100, 100).
    PushFinger(SDL_FINGERDOWN, 71, 0.5f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 42, 0.1f, 0.2f);
    PushFinger(SDL_FINGERMOTION, 71, 0.6f, 0.5f);
    PushFinger(SDL_FINGERUP, 71, 0.6f, 0.5f);
    Frame();
    // A copy, unlike the references in other tests, because it is assigned again after the next
    // frame.
    auto p = Input::Pointers();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].pointerId, 0);
    EXPECT_EQ(p[0].position, Vector2(500, 250));
    EXPECT_EQ(p[1].pointerId, 1);
    EXPECT_EQ(p[1].position, Vector2(100, 100));
    EXPECT_EQ(p[2].pointerId, 0);
    EXPECT_EQ(p[2].phase, PointerPhase::Drag);
    EXPECT_EQ(p[3].pointerId, 0);
    EXPECT_EQ(p[3].phase, PointerPhase::Release);
    // The freed id goes to the next finger; the held one keeps its own.
    PushFinger(SDL_FINGERDOWN, 9, 0, 0);
    PushFinger(SDL_FINGERUP, 42, 0.1f, 0.2f);
    Frame();
    p = Input::Pointers();
    ASSERT_EQ(p.size(), 2u);
    // Finger 9 takes id 0, left free by finger 71, while finger 42 is released under the 1 it had
    // from its press.
    EXPECT_EQ(p[0].pointerId, 0);
    EXPECT_EQ(p[1].pointerId, 1);
    EXPECT_EQ(p[1].phase, PointerPhase::Release);
}

TEST_F(InputWindowed, LosingFocusReleasesHeldPointers) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    Push(e);
    // A mouse button and a finger are held together, so the loss of focus has to release both
    // kinds.
    PushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    Frame();
    e = {};
    e.type = SDL_WINDOWEVENT;
    // This event carries no position, so each release is reported where its pointer was last seen.
    // Without these releases, a button let go outside the window could leave a drag running.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    Frame();
    const auto& p = Input::Pointers();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].phase, PointerPhase::Release);
    EXPECT_EQ(p[0].position, Vector2(30, 40));
    EXPECT_EQ(p[1].phase, PointerPhase::Release);
    EXPECT_EQ(p[1].position, Vector2(500, 250));
    e = {};
    e.type = SDL_MOUSEBUTTONUP;  // the late release, if it comes, is not a second one
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);
    Frame();
    EXPECT_TRUE(Input::Pointers().empty());
}

TEST_F(InputWindowed, WindowEventsReachListeners) {
    std::vector<WindowEvent> seen;
    const int id = Input::AddWindowListener([&](const WindowEvent& e) { seen.push_back(e); });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // For this event data1 is the new width and data2 the new height.
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 640;
    e.window.data2 = 480;
    Push(e);
    // The same event is reused with only its window code changed, which works because SDL took a
    // copy at each push.
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Push(e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    Push(e);
    e = {};
    // Quitting is an SDL event of its own, not a window event, yet it reaches the same listeners.
    e.type = SDL_QUIT;
    Push(e);
    Frame();
    Input::RemoveWindowListener(id);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, WindowEventKind::Resized);
    EXPECT_EQ(seen[0].width, 640);
    EXPECT_EQ(seen[0].height, 480);
    EXPECT_EQ(seen[1].kind, WindowEventKind::Minimized);
    EXPECT_EQ(seen[2].kind, WindowEventKind::Restored);
    EXPECT_EQ(seen[3].kind, WindowEventKind::Quit);
}

TEST_F(InputWindowed, GamepadHotPlugAndLeftStick) {
    // A virtual controller goes through the same hot-plug path as a real one.
    SDL_VirtualJoystickDesc desc{};
    // SDL checks this version to know which layout of the structure it was given.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With as many axes and buttons as a full controller has, the controller constants can be used
    // directly as indices below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The test needs its own handle to move the axes and buttons.
    SDL_Joystick* joy = SDL_JoystickOpen(device);
    ASSERT_NE(joy, nullptr) << SDL_GetError();
    // The input system learns of the new device in this frame.
    Frame();
    EXPECT_TRUE(Input::GamepadConnected());
    EXPECT_EQ(Input::GamepadStick(), Vector2());

    // Both axes at full deflection would give a vector of length about 1.414; the stick is limited
    // to length 1, so each part is 0.7071. SDL's vertical axis grows downwards, so pushing up is
    // negative there and positive in the result.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    Frame();
    const Vector2 s = Input::GamepadStick();
    EXPECT_NEAR(s.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(s.y, 0.7071f, 1e-3f);
    // 3000 of 32767 is about 0.09 of the way, and such a small deflection must read as exactly
    // zero.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    EXPECT_EQ(Input::GamepadStick(), Vector2());

    // Left is still held when the pad is detached, which gives the last check something to
    // release.
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Left));

    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(device);
    // The removal too is noticed only when a frame runs.
    Frame();
    EXPECT_FALSE(Input::GamepadConnected());
    EXPECT_FALSE(Input::GetKey(Key::Left)) << "a pad pulled out lets go of what it held";
}

}  // namespace
}  // namespace engine
