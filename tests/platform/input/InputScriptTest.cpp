/*
 * Plays short text scripts of timed input into a headless World and checks in which frame each
 * event arrives, then checks the exact messages for scripts that cannot be used. Parse turns text
 * into a script; InputScriptPlayer feeds it to the world, or RunInputScript does the whole run.
 * With a player, each round calls BeforeFrame and then world.Frame, because events become visible
 * to Input only during the frame. Frame numbers start at 0 and begin again after each wait.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class InputScriptRun : public ::testing::Test {
protected:
    // The input system is added here, before any frame runs, since it is what turns scripted
    // events into the state the tests read.
    InputScriptRun() : world(Config()) { world.AddSystem(CreateInputSystem(world, world.config())); }
    // Static because it is called while the fixture is still being built, to construct world.
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    World world;
};

TEST_F(InputScriptRun, EventsReachTheInputFacilityInTheFrameTheirLineNames) {
    // Comments, blank lines and indentation in the text carry no events. A pointer line without an
    // id is given to pointer 0.
    InputScriptPlayer player(world, InputScript::Parse(R"(
        # frame  event
        0  key down Right          # held from the first frame
        2  key up right            # key names are not case-sensitive
        2  pointer press 100 200
        3  pointer move 120.5 200 id 0
        3  pointer press 900 300 id 1
        4  pointer release 120.5 201
        5  pad stick 0.5 -1
        6  pad disconnect
    )"));
    // A copy of the input state after one frame, needed because pointer samples last for a single
    // frame.
    struct Seen {
        bool right;
        std::vector<PointerSample> pointers;
        Vector2 stick;
        bool pad;
    };
    std::vector<Seen> seen;
    // Seven frames, 0 to 6, just reach the last line of the script.
    for (int i = 0; i < 7; ++i) {
        player.BeforeFrame();
        world.Frame();
        seen.push_back(
            {Input::GetKey(Key::Right), Input::Pointers(), Input::GamepadStick(), Input::GamepadConnected()});
    }
    EXPECT_TRUE(player.done());
    EXPECT_TRUE(seen[0].right && seen[1].right);
    EXPECT_FALSE(seen[2].right);
    EXPECT_TRUE(seen[0].pointers.empty() && seen[1].pointers.empty());
    ASSERT_EQ(seen[2].pointers.size(), 1u);
    EXPECT_EQ(seen[2].pointers[0].phase, PointerPhase::Press);
    EXPECT_EQ(seen[2].pointers[0].position, Vector2(100, 200));
    ASSERT_EQ(seen[3].pointers.size(), 2u);
    // What the script calls a move is delivered as a drag.
    EXPECT_EQ(seen[3].pointers[0].phase, PointerPhase::Drag);
    EXPECT_EQ(seen[3].pointers[0].position, Vector2(120.5f, 200));
    EXPECT_EQ(seen[3].pointers[1].pointerId, 1);
    ASSERT_EQ(seen[4].pointers.size(), 1u);
    EXPECT_EQ(seen[4].pointers[0].phase, PointerPhase::Release);
    EXPECT_EQ(seen[5].stick, Vector2(0.5f, -1));
    // No line connects the pad; moving its stick does.
    EXPECT_TRUE(seen[5].pad);
    EXPECT_FALSE(seen[6].pad);
}

TEST_F(InputScriptRun, PadButtonsHoldTheirKeyAsTheirOwnSource) {
    // Pad button A and the Enter key both hold Key::Enter, but as separate sources. In frame 0
    // both press it, in frame 1 the key lets go while the pad still holds, and in frame 2 the pad
    // lets go too. The lower-case "a" names the same button.
    InputScriptPlayer player(world, InputScript::Parse("0 pad down A\n"
                                                       "0 key down Enter\n"
                                                       "1 key up Enter\n"
                                                       "2 pad up a\n"));
    std::vector<bool> held;
    for (int i = 0; i < 3; ++i) {
        player.BeforeFrame();
        world.Frame();
        held.push_back(Input::GetKey(Key::Enter));
    }
    EXPECT_EQ(held, (std::vector<bool>{true, true, false}))
        << "letting go of the key leaves the pad's A held";
}

TEST_F(InputScriptRun, WaitsMoveTheFramesThatFollowThem) {
    std::vector<WindowEventKind> events;
    std::vector<int> at;
    const int id = Input::AddWindowListener([&](const WindowEvent& e) {
        events.push_back(e.kind);
        // The counter has already moved on when listeners run, so the first frame reads 1;
        // subtracting one gives the script's numbering from 0.
        at.push_back(static_cast<int>(world.time().frameCount) - 1);
    });
    // The first wait begins in frame 3 and lasts 10, so the next section's frame 0 is frame 13.
    // The second begins at 13 + 2 = 15 and lasts 0, which leaves the last event in frame 15. The
    // run ends with that frame, and 0 to 15 makes 16 frames.
    const int frames = RunInputScript(world,
                                      "1 focus lost\n"
                                      "3 wait 10 frames\n"
                                      "0 focus gained\n"  // frame 13
                                      "2 wait 0 frames\n"
                                      "0 window minimized\n",  // frame 15
                                      0);
    // The listener refers to local vectors, while world outlives this function.
    Input::RemoveWindowListener(id);
    EXPECT_EQ(events, (std::vector<WindowEventKind>{WindowEventKind::FocusLost, WindowEventKind::FocusGained,
                                                    WindowEventKind::Minimized}));
    EXPECT_EQ(at, (std::vector<int>{1, 13, 15}));
    EXPECT_EQ(frames, 16);
}

TEST_F(InputScriptRun, AWaitForASceneHoldsTheScriptUntilThatSceneIsActive) {
    const fs::path dir = fs::temp_directory_path() / "dh-input-script-scenes";
    fs::create_directories(dir);
    const fs::path next = dir / "NextRoom.json";
    // The stream closes at the end of the statement, so the scene is complete before it is loaded.
    // The scene takes its name from the file, NextRoom.
    std::ofstream(next) << R"({"objects": [{"name": "Root"}]})";
    InputScriptPlayer player(world, InputScript::Parse("0 wait until scene NextRoom is active\n"
                                                       "2 key down Space\n"));
    // -1 stands for not yet happened. The loop ends with the key press, or after 20 frames if it
    // never comes.
    int pressedAt = -1, switchedAt = -1;
    for (int i = 0; i < 20 && pressedAt < 0; ++i) {
        // Requested before frame 5 runs, so the script has been waiting for five frames by then.
        if (i == 5) world.scenes().LoadScene(next.string());
        player.BeforeFrame();
        world.Frame();
        if (switchedAt < 0 && world.activeScene().name == "NextRoom") switchedAt = i;
        if (Input::GetKeyDown(Key::Space)) pressedAt = i;
    }
    EXPECT_EQ(switchedAt, 5) << "the switch happens at the end of the frame";
    // The scene becomes active at the end of frame 5, so frame 6 is the new section's frame 0 and
    // "2 key down" falls in frame 8.
    EXPECT_EQ(pressedAt, 8) << "frame 0 after the wait is the first frame the scene is active";
    fs::remove_all(dir);
}

TEST_F(InputScriptRun, AScriptStillWaitingWhenTheRunEndsSaysWhere) {
    try {
        // No scene called Nowhere is ever loaded, so only the limit of 30 frames ends the run. The
        // name given to Parse and the number of the waiting line open the message.
        RunInputScript(
            world, InputScript::Parse("0 key down Up\n1 wait until scene Nowhere is active\n", "walk.txt"), 1,
            30);
        FAIL() << "expected an error";
    } catch (const InputScriptError& e) {
        EXPECT_STREQ(e.what(), "walk.txt:2: waiting for scene Nowhere (active: Untitled) after 30 frames");
    }
}

TEST(InputScriptParse, BadLinesNameTheLineAndWhatIsWrong) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 key down Upp",
         "s.txt:1: unknown key 'Upp' (keys: Up, Down, Left, Right, Escape, Enter, Space, "
         "F11, F3, Tab, W, A, S, D, B, C, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, T, U, V, X, Y, Z)"},
        {"# walk\n5 key down Up\n3 key up Up",
         "s.txt:3: frame 3 comes after frame 5 (frames must not go back "
         "within a section)"},
        {"0 jump", "s.txt:1: unknown event 'jump' (key, pad, pointer, focus, window or wait)"},
        {"x key down Up", "s.txt:1: bad frame number 'x' (a whole number)"},
        {"-1 key down Up", "s.txt:1: frame number -1 out of range 0..100000000"},
        {"0 key sideways Up", "s.txt:1: expected 'down' or 'up', got 'sideways'"},
        {"0 key down", "s.txt:1: expected a key name at the end of the line"},
        {"0 key down Up now", "s.txt:1: unexpected 'now' after the event"},
        {"0 pointer press 10", "s.txt:1: expected pointer y at the end of the line"},
        {"0 pointer tap 1 2", "s.txt:1: unknown pointer event 'tap' (press, move or release)"},
        {"0 pointer press 1 2 id 12", "s.txt:1: pointer id 12 out of range 0..9"},
        {"0 pad stick 2 0", "s.txt:1: stick x 2 out of range"},
        {"0 pad down X",
         "s.txt:1: unknown gamepad button 'X' (buttons: DPadUp, DPadDown, DPadLeft, "
         "DPadRight, A, Start, B, Back)"},
        {"0 wait 3 seconds", "s.txt:1: expected 'frames', got 'seconds'"},
        {"0 wait until scene InGame", "s.txt:1: expected 'is' at the end of the line"},
        {"0 focus away", "s.txt:1: expected 'lost' or 'gained', got 'away'"},
    };
    for (const auto& c : cases) {
        try {
            InputScript::Parse(c.text, "s.txt");
            // ADD_FAILURE records the failure and goes on, where FAIL would leave the remaining
            // cases untried.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.text;
        }
    }
}

TEST(InputScriptParse, AMissingFileIsNamed) {
    try {
        InputScript::Load("/nonexistent/walk.txt");
        FAIL() << "expected an error";
    } catch (const InputScriptError& e) {
        // Nothing was read, so the message has the path but no line number.
        EXPECT_STREQ(e.what(), "/nonexistent/walk.txt: cannot open the input script");
    }
}

}  // namespace
}  // namespace engine
