/*
 * Scripts presses, drags and releases at screen positions and checks which UI element receives
 * which hook, and in what order. Recorder components append a line of text to a shared list that
 * belongs to the running fixture, and most tests compare it with the expected sequence. The others
 * watch button clicks, pressed states or a scroll position. An element that takes a press keeps
 * receiving that pointer's drags and its release, so the tests press first and then vary where the
 * pointer goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// Records every pointer hook it receives as "<object>:<hook>@x,y".
std::vector<std::string>* gEvents = nullptr;

class PointerRecorder : public Component {
public:
    void OnPointerDown(const PointerEvent& e) override { Log("down", e); }
    void OnPointerUp(const PointerEvent& e) override { Log("up", e); }
    void OnPointerClick(const PointerEvent& e) override { Log("click", e); }
    void OnDrag(const PointerEvent& e) override { Log("drag", e); }
    void OnPointerEnter(const PointerEvent& e) override { Log("enter", e); }
    void OnPointerExit(const PointerEvent& e) override { Log("exit", e); }

private:
    // Coordinates are cut to whole numbers, and the pointer id is added when it is not 0: a press
    // by pointer 1 on Right gives "Right:down@550,50#1".
    void Log(const char* what, const PointerEvent& e) {
        gEvents->push_back(name() + ":" + what + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                           std::to_string(static_cast<int>(e.position.y)) +
                           (e.pointerId ? "#" + std::to_string(e.pointerId) : ""));
    }
};

// Takes only presses (a joystick-like panel takes down, drag and up).
class PressOnly : public Component {
public:
    void OnPointerDown(const PointerEvent&) override { gEvents->push_back(name() + ":down"); }
};

class PointerRouting : public ::testing::Test {
protected:
    PointerRouting() { gEvents = &events; }
    // Cleared so that the global does not point at a vector that dies with the fixture.
    ~PointerRouting() override { gEvents = nullptr; }

    // An element at (x, y, w, h) that records its hooks.
    GameObject* Element(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
        // The image makes the element something the pointer can hit; the recorder on the same
        // object then receives the hooks.
        Image* img = ui.MakeImage(parent, name, x, y, w, h);
        img->gameObject().AddComponent<PointerRecorder>();
        return &img->gameObject();
    }

    // Declared before the UI world, so it is destroyed after it.
    std::vector<std::string> events;
    UiWorld ui;
};

}  // namespace

TEST_F(PointerRouting, TheTopmostElementUnderThePointerTakesThePress) {
    GameObject* canvas = ui.MakeCanvas();
    Element(canvas, "Back", 0, 0, 400, 400);
    Element(canvas, "Front", 100, 100, 100, 100);  // drawn later: on top
    ui.Press({150, 150});
    ui.Release({150, 150});
    // This point is inside Back but outside Front, which starts at (100, 100). It shows that Back
    // does take presses and was merely covered the first time.
    ui.Press({50, 50});
    ui.Release({50, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"Front:enter@150,150", "Front:down@150,150",
                                                "Front:up@150,150", "Front:click@150,150", "Back:enter@50,50",
                                                "Back:down@50,50", "Back:up@50,50", "Back:click@50,50"}));
}

TEST_F(PointerRouting, AHigherSortingOrderCanvasIsAboveWhateverTheCreationOrder) {
    // The canvas with the higher order is created first, so deciding by creation order would pick
    // Below.
    GameObject* top = ui.MakeCanvas(5, "Top");
    GameObject* bottom = ui.MakeCanvas(0, "Bottom");
    Element(top, "OnTop", 0, 0, 200, 200);
    Element(bottom, "Below", 0, 0, 200, 200);
    ui.Press({10, 10});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "OnTop:enter@10,10");
}

TEST_F(PointerRouting, ADragThatLeavesTheElementStillGoesToItAndReleaseOutsideSendsExitThenUp) {
    GameObject* canvas = ui.MakeCanvas();
    Element(canvas, "Other", 500, 0, 300, 300);
    Element(canvas, "Pad", 0, 0, 100, 100);
    ui.Press({50, 50});
    ui.DragTo({90, 60});
    // Other covers this point and the release point, yet it gets no hooks, because the press
    // belongs to Pad. Pad hears of the exit at the release, not when the pointer leaves, and gets
    // no click.
    ui.DragTo({600, 70});  // far outside, over another element
    ui.Release({610, 80});
    EXPECT_EQ(events, (std::vector<std::string>{"Pad:enter@50,50", "Pad:down@50,50", "Pad:drag@90,60",
                                                "Pad:drag@600,70", "Pad:exit@610,80", "Pad:up@610,80"}));
}

TEST_F(PointerRouting, ThePointerEventCarriesScreenPixelsWithPressPositionAndDelta) {
    GameObject* canvas = ui.MakeCanvas();
    struct Probe : Component {
        std::vector<PointerEvent> drags;
        // Empty but needed: it makes the probe a component that takes presses, and the drags then
        // go to the pressed element.
        void OnPointerDown(const PointerEvent&) override {}
        void OnDrag(const PointerEvent& e) override { drags.push_back(e); }
    };
    Image* img = ui.MakeImage(canvas, "Pad", 0, 0, 1280, 720);
    auto* probe = img->gameObject().AddComponent<Probe>();
    ui.Press({100, 200});
    ui.DragTo({103, 196});
    ui.DragTo({110, 190});
    ASSERT_EQ(probe->drags.size(), 2u);
    EXPECT_EQ(probe->drags[1].position, (Vector2{110, 190}));
    EXPECT_EQ(probe->drags[1].pressPosition, (Vector2{100, 200}));
    // The delta counts from the previous event: (110 - 103, 190 - 196) is (7, -6). Measured from
    // the press it would be (10, -10).
    EXPECT_EQ(probe->drags[1].delta, (Vector2{7, -6}));
}

TEST_F(PointerRouting, ALabelInsideAButtonPassesThePressToTheButton) {
    GameObject* canvas = ui.MakeCanvas();
    Image* body = ui.MakeImage(canvas, "Button", 100, 100, 200, 80);
    auto* button = body->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The label covers the whole button, so it is the topmost element at the press point, and the
    // press has to move up to its parent.
    GameObject* label = ui.MakeRect(&body->gameObject(), "Label", 0, 0, 200, 80);
    label->AddComponent<Text>()->text = "Start";  // a raycast target, but takes no hooks
    ui.Press({150, 140});
    EXPECT_TRUE(button->isPressed());
    // The release is 2 pixels right and 1 down from the press; a small move over the same button
    // still counts as a click.
    ui.Release({152, 141});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
}

// The click count is not reset between the steps, so each expected value includes the earlier
// click.
TEST_F(PointerRouting, ButtonClicksOnlyWhenReleasedOverItAndInteractable) {
    GameObject* canvas = ui.MakeCanvas();
    auto* button = ui.MakeImage(canvas, "Button", 0, 0, 100, 100)->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    ui.Press({50, 50});
    ui.Release({300, 300});  // dragged off before letting go
    EXPECT_EQ(clicks, 0);

    ui.Press({50, 50});
    ui.Release({60, 60});
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    ui.Press({50, 50});
    ui.Release({50, 50});
    EXPECT_EQ(clicks, 1);

    // Hidden while held: no click, and it does not come back looking pressed.
    button->interactable = true;
    ui.Press({50, 50});
    // Hiding the button in mid-press must drop its pressed state, since the release that follows
    // no longer finds it.
    button->gameObject().SetActive(false);
    ui.Release({50, 50});
    button->gameObject().SetActive(true);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouting, CanvasGroupsBlockOrPassPointers) {
    struct Case {
        const char* what;
        bool blocksRaycasts;
        bool interactable;
        int expectedBelowClicks;  // the button under the cover
        int expectedCoverClicks;  // a button inside the cover
    };
    // In the second row the pointer passes the cover's own button too, though it lies on top at
    // that point. In the third the press is still swallowed, so neither button counts a click.
    const Case cases[] = {
        {"a blocking cover stops pointers reaching what is below", true, true, 0, 1},
        {"a cover that does not block lets them through", false, true, 1, 0},
        {"a non-interactable cover still blocks, and its buttons do not react", true, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps covers and buttons of the earlier cases out of the way.
        UiWorld w;
        GameObject* canvas = w.MakeCanvas();
        auto* below = w.MakeImage(canvas, "Below", 0, 0, 400, 400)->gameObject().AddComponent<Button>();
        GameObject* cover = w.MakeRect(canvas, "Cover", 0, 0, 400, 400);
        auto* group = cover->AddComponent<CanvasGroup>();
        group->blocksRaycasts = c.blocksRaycasts;
        group->interactable = c.interactable;
        // The button's image is half transparent, which does not stop it from being hit, as the
        // first case shows.
        auto* inCover = w.MakeImage(cover, "CoverButton", 0, 0, 400, 400, Color{0, 0, 0, 0.5f})
                            ->gameObject()
                            .AddComponent<Button>();
        int belowClicks = 0, coverClicks = 0;
        below->onClick.AddListener([&] { ++belowClicks; });
        inCover->onClick.AddListener([&] { ++coverClicks; });
        w.Press({200, 200});
        w.Release({200, 200});
        EXPECT_EQ(belowClicks, c.expectedBelowClicks);
        EXPECT_EQ(coverClicks, c.expectedCoverClicks);
    }
}

TEST_F(PointerRouting, ElementsThatAreNotRaycastTargetsOrInactiveAreSkipped) {
    GameObject* canvas = ui.MakeCanvas();
    Element(canvas, "Back", 0, 0, 400, 400);
    // Hidden and Glass are both created after Back over the same area, so either would take the
    // press if it were not skipped.
    Element(canvas, "Hidden", 0, 0, 400, 400)->SetActive(false);
    GameObject* glass = Element(canvas, "Glass", 0, 0, 400, 400);
    glass->GetComponent<Image>()->raycastTarget = false;
    ui.Press({10, 10});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "Back:enter@10,10");
}

TEST_F(PointerRouting, PointersAreRoutedSeparatelyById) {
    GameObject* canvas = ui.MakeCanvas();
    Element(canvas, "Left", 0, 0, 100, 100);
    Element(canvas, "Right", 500, 0, 100, 100);
    // Scripted by hand to give each event its own pointer id. Both presses are handled within one
    // frame, in the order they were scripted.
    Input::ScriptPointer({0, PointerPhase::Press, {50, 50}});
    Input::ScriptPointer({1, PointerPhase::Press, {550, 50}});
    ui.world.Frame();
    // Below Right's area, which ends at y 100, but pointer 1 pressed there and so its drag still
    // goes to Right. Pointer 0's release must not end that press.
    Input::ScriptPointer({1, PointerPhase::Drag, {560, 300}});
    Input::ScriptPointer({0, PointerPhase::Release, {55, 55}});
    ui.world.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"Left:enter@50,50", "Left:down@50,50", "Right:enter@550,50#1",
                                                "Right:down@550,50#1", "Right:drag@560,300#1",
                                                "Left:up@55,55", "Left:click@55,55"}));
    // Pointer 1 was never released, so one press is left.
    EXPECT_EQ(ui.ui->pressedPointerCount(), 1);
}

TEST_F(PointerRouting, ADragOnAButtonInsideAScrollViewScrollsAndCancelsTheClick) {
    GameObject* canvas = ui.MakeCanvas();
    GameObject* view = ui.MakeRect(canvas, "View", 0, 0, 300, 200);
    // Gives the view a surface that can be hit where no item lies.
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = ui.MakeRect(view, "Content", 0, 0, 300, 600);
    scroll->content = content->GetComponent<RectTransform>();
    auto* button = ui.MakeImage(content, "Item", 0, 0, 300, 100)->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    ui.Press({100, 50});
    EXPECT_TRUE(button->isPressed());
    ui.DragTo({100, 45});  // under the drag threshold: still a press
    EXPECT_TRUE(button->isPressed());
    ui.DragTo({100, -50});  // 100 pixels up
    EXPECT_FALSE(button->isPressed());
    ui.Release({100, -50});
    EXPECT_EQ(clicks, 0);
    ui.world.Frame();
    // The first 5 pixels stayed under the threshold and are not made up for: from 45 to -50 is 95.
    // Content of 600 in a view of 200 can scroll 400, so the normalized position is 1 - 95 / 400,
    // or 0.7625.
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.y, -95);  // moved by the drag
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 95.0f / 400.0f, 1e-4f);

    // Clamped: dragging far down puts the content back at the top, not past it.
    ui.Press({100, 50});
    // With the content at -95 the button ends at y 5, so this press falls on the view's own image
    // and scrolls just the same. The 850 pixel drag is far more than the 95 needed to reach the
    // top.
    ui.DragTo({100, 900});
    ui.Release({100, 900});
    ui.world.Frame();
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(PointerRouting, AnElementDestroyedDuringAPressGetsNothingMoreAndNothingCrashes) {
    GameObject* canvas = ui.MakeCanvas();
    GameObject* pad = Element(canvas, "Pad", 0, 0, 100, 100);
    ui.Press({50, 50});
    // The pointer is still down and has this object as its target. After this the drag and release
    // must reach nobody, and no exit or up is recorded.
    Destroy(pad);
    ui.DragTo({60, 60});
    ui.Release({60, 60});
    EXPECT_EQ(events, (std::vector<std::string>{"Pad:enter@50,50", "Pad:down@50,50"}));
}

TEST_F(PointerRouting, AnElementThatTakesOnlyPressesGetsThemFromAChildImage) {
    GameObject* canvas = ui.MakeCanvas();
    GameObject* panel = ui.MakeRect(canvas, "Panel", 0, 0, 400, 400);
    panel->AddComponent<PressOnly>();
    // The image is what the pointer hits, but it takes no hooks, so the press goes up to the
    // panel, which has no image of its own. The release adds nothing, as the panel does not take
    // it.
    ui.MakeImage(panel, "Art", 0, 0, 400, 400);
    ui.Press({100, 100});
    ui.Release({100, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"Panel:down"}));
}
