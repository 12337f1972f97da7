// The joystick panel, the arrow keys and the gamepad stick, as the bus hears them.

#include <gtest/gtest.h>

#include "PlayerTestWorld.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "player/TouchPanel.h"

using namespace duskhouse;

using namespace playertest;

namespace {

// A panel on a 1920x1080 screen with its base and knob objects.
struct PanelWorld : PlayerWorld {
    // The screen size is set before the panel exists, and the base and knob are assigned before
    // the first frame, so the panel starts with all three in place.
    PanelWorld() {
        SetScreenSize(1920, 1080);
        auto* o = world.CreateObject("Panel");
        back = world.CreateObject("Back", o);
        front = world.CreateObject("Front", o);
        panel = o->AddComponent<TouchPanel>();
        panel->joyStickBack = back;
        panel->joyStickFront = front;
        world.Frame();
    }
    // Screen size and scripted input are global and outlive the world, so they are put back here.
    // Otherwise a key left down or a 1080 pixel height would leak into the next test.
    ~PanelWorld() {
        SetScreenSize(1280, 720);
        Input::ScriptStick({0, 0});
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) Input::ScriptKey(k, false);
    }
    // Fills in the position only. Each event keeps the default pointer id, so all of them look
    // like the same finger.
    static PointerEvent At(float x, float y) {
        PointerEvent e;
        e.position = {x, y};
        return e;
    }
    // Searches from the newest post back and returns null when there was no drag. The pointer
    // leads into the recorder's list, so it must not be kept across another post or a clear.
    const Post* LastDrag() const {
        for (auto it = recorder->posts.rbegin(); it != recorder->posts.rend(); ++it)
            if (it->type == EVENT_TYPE::MOVE_DRAG) return &*it;
        return nullptr;
    }
    TouchPanel* panel = nullptr;
    GameObject* back = nullptr;
    GameObject* front = nullptr;
};

struct DragCase {
    float distance;  // pixels to the right of the press
    bool posts;
    // Expected gap between knob and base afterwards, in the same pixels as the drag.
    float knobDistance;
};

// The dead zone ends between 1 and 2 pixels: at 1 the knob already moves but nothing is posted.
// The knob stops at 75.6, which is 1080 * 0.07, so a 300 pixel drag leaves it there. The posted
// direction is (1, 0, 0) at 2 pixels as at 300, so distance does not change it.
TEST(TouchPanel, TheDeadZoneAndKnobRadiusAreFractionsOfA1080PixelScreen) {
    for (const DragCase& c :
         {DragCase{1, false, 1}, DragCase{2, true, 2}, DragCase{75, true, 75}, DragCase{300, true, 75.6f}}) {
        SCOPED_TRACE(c.distance);
        PanelWorld w;
        ASSERT_EQ(w.panel->screenHeight, 1080);
        w.panel->OnPointerDown(PanelWorld::At(500, 400));
        EXPECT_TRUE(w.back->activeSelf() && w.front->activeSelf());
        w.panel->OnDrag(PanelWorld::At(500 + c.distance, 400));
        // Checked without running a frame: OnDrag posts from inside the call.
        EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), c.posts ? 1 : 0);
        if (c.posts) {
            EXPECT_EQ(w.LastDrag()->param.AsVector(), Vector3(1, 0, 0));
        }
        EXPECT_NEAR(Vector3::Distance(w.front->transform().position(), w.back->transform().position()),
                    c.knobDistance, 1e-3);
    }
}

// Screen y grows downwards and world y upwards, so moving from 400 to 500 must post (0, -1, 0).
TEST(TouchPanel, ScreenDownIsWorldDownAndReleaseEndsTheDrag) {
    PanelWorld w;
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    w.panel->OnDrag(PanelWorld::At(500, 500));  // lower on screen
    EXPECT_EQ(w.LastDrag()->param.AsVector(), Vector3(0, -1, 0));
    w.panel->OnPointerUp(PanelWorld::At(500, 500));
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG_END), 1);
    EXPECT_FALSE(w.panel->isClick);
    EXPECT_FALSE(w.back->activeSelf());
}

// The child walks on under a finger held still; Dad, the Baby and the bed hear that
// walking only through the drags, so a still finger repeats its direction as a held
// key does.
TEST(TouchPanel, AFingerHeldStillKeepsPostingItsDirectionUntilLifted) {
    PanelWorld w;
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    w.world.RunFrames(3);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 0) << "a press alone is not a walk";
    w.panel->OnDrag(PanelWorld::At(500, 500));
    w.world.Frame();
    // OnDrag has already posted once, so the frame after it must not repeat the direction;
    // otherwise this would be 2. The next four frames add one each, which makes 5.
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 1) << "the drag's own frame posts once";
    w.world.RunFrames(4);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 5);
    EXPECT_EQ(w.LastDrag()->param.AsVector(), Vector3(0, -1, 0));
    w.panel->OnPointerUp(PanelWorld::At(500, 500));
    w.world.RunFrames(3);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 5);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG_END), 1);
    // A new press starts without the old direction.
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    w.world.RunFrames(2);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 5);
}

// Both presses carry the same default id, so the second is refused because a press is already
// held, not because of whose finger it is. The base staying at (500, 400) shows that the first
// press still counts.
TEST(TouchPanel, ASecondFingersPressIsIgnored) {
    PanelWorld w;
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    w.panel->OnPointerDown(PanelWorld::At(900, 700));
    EXPECT_EQ(w.back->transform().position(), Vector3(500, 400, 0));
    EXPECT_TRUE(w.recorder->posts.empty());
}

TEST(TouchPanel, IgnoringInputHidesTheJoystickAndBlocksTouchesKeysAndTheStick) {
    PanelWorld w;
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    // Arrives while a finger is down, so the panel has to let go of the press as well as refuse
    // new ones.
    EventLibrary::Instance()->PostNotification(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT, nullptr, true);
    EXPECT_FALSE(w.panel->isClick);
    EXPECT_FALSE(w.front->activeSelf());
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    w.panel->OnDrag(PanelWorld::At(600, 400));
    Input::ScriptKey(Key::Left, true);
    Input::ScriptStick({0, 1});
    w.world.RunFrames(2);
    // One count covers all three sources: the drag to the right, the Left key and the stick.
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 0);
    // A key still held when the scripted scene ends steers again.
    Input::ScriptStick({0, 0});
    // The stick is centred before input returns, so the drags counted next can come only from the
    // Left key, which was never released.
    EventLibrary::Instance()->PostNotification(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT, nullptr, false);
    w.world.RunFrames(2);
    EXPECT_GT(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 0);
}

TEST(TouchPanel, ReleasingTheArrowKeysWhileATouchIsHeldPostsNoDragEnd) {
    PanelWorld w;
    w.panel->OnPointerDown(PanelWorld::At(500, 400));
    Input::ScriptKey(Key::Up, true);
    w.world.RunFrames(5);
    Input::ScriptKey(Key::Up, false);
    w.world.RunFrames(3);
    // The touch still owns the drag, so letting go of the key must not end it.
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG_END), 0);
    EXPECT_FALSE(w.panel->pressingKeyboard);
    EXPECT_NE(w.panel->keyArrowTargetDir, Vector3::zero()) << "left as it was";
    // Without a touch the release ends the drag.
    w.panel->OnPointerUp(PanelWorld::At(500, 400));
    // Forgets the posts made so far, so the single end counted below belongs to the second key
    // release.
    w.recorder->posts.clear();
    Input::ScriptKey(Key::Up, true);
    w.world.RunFrames(2);
    Input::ScriptKey(Key::Up, false);
    w.world.Frame();
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG_END), 1);
    EXPECT_EQ(w.panel->keyArrowTargetDir, Vector3::zero());
}

// Each component settles at 1 / sqrt(2), about 0.7071, so walking diagonally is no faster than
// walking straight.
TEST(TouchPanel, UpAndRightTogetherGiveTheDiagonal) {
    PanelWorld w;
    Input::ScriptKey(Key::Up, true);
    Input::ScriptKey(Key::Right, true);
    w.world.RunFrames(10);
    const Vector3 d = w.LastDrag()->param.AsVector();
    EXPECT_NEAR(d.x, 0.7071f, 0.01f);
    EXPECT_NEAR(d.y, 0.7071f, 0.01f);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG), 10) << "a drag every frame a key is held";
}

TEST(TouchPanel, TurningFromUpToDownPassesSidewaysNeverThroughZero) {
    PanelWorld w;
    Input::ScriptKey(Key::Up, true);
    w.world.RunFrames(10);
    Input::ScriptKey(Key::Up, false);
    // Up is released and Down pressed with no frame in between, so the panel sees one held
    // direction replace another. A frame without keys would post a drag end and fail the type
    // check in the loop.
    Input::ScriptKey(Key::Down, true);
    w.world.RunFrames(20);
    bool sideways = false;
    for (const Post& p : w.recorder->posts) {
        ASSERT_EQ(p.type, EVENT_TYPE::MOVE_DRAG);
        const Vector3 d = p.param.AsVector();
        // Unit length on each post rules out a zero vector halfway through the turn; a plain blend
        // from up to down would shrink towards it.
        EXPECT_NEAR(d.Magnitude(), 1.0f, 1e-4);
        sideways = sideways || std::fabs(d.x) > 0.5f;
    }
    EXPECT_TRUE(sideways);
    EXPECT_NEAR(w.LastDrag()->param.AsVector().y, -1.0f, 1e-3);
}

// The stick's (0.5, 0.5) is posted at full length, 0.7071 on each axis. Its y already points up
// and is not flipped as a touch position is. Two frames after centring give one end, not one per
// frame.
TEST(TouchPanel, TheGamepadStickDragsLikeAFingerAndEndsOnRelease) {
    PanelWorld w;
    Input::ScriptStick({0.5f, 0.5f});
    w.world.RunFrames(2);
    ASSERT_NE(w.LastDrag(), nullptr);
    EXPECT_NEAR(w.LastDrag()->param.AsVector().x, 0.7071f, 1e-3);
    EXPECT_NEAR(w.LastDrag()->param.AsVector().y, 0.7071f, 1e-3);
    Input::ScriptStick({0, 0});
    w.world.RunFrames(2);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::MOVE_DRAG_END), 1);
}

}  // namespace
