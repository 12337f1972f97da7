/*
 * Drives toggles, sliders, buttons and tweens through a UiWorld and checks what they report and
 * show. Pointer and key events go in through Press, DragTo, Release and Key; listeners append to
 * local vectors, so a test can compare both the number and the order of reports. Values worked out
 * during a frame, such as tints and fill rectangles, are read after the world has run one. The
 * last test builds its controls from JSON scene data instead of code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonFocus.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UITweens.h"

using namespace engine;
using uitest::UiWorld;

TEST(UiControls, AToggleFlipsOnClickReportsTheNewStateAndShowsItsCheckMark) {
    UiWorld ui;
    GameObject* canvas = ui.MakeCanvas();
    Image* box = ui.MakeImage(canvas, "Toggle", 0, 0, 50, 50);
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    Image* check = ui.MakeImage(&box->gameObject(), "Check", 10, 10, 30, 30);
    // The mark covers 10 to 40 on both axes and so lies under the pointer at (25, 25); this keeps
    // it out of the hit test and leaves the click to the box.
    check->raycastTarget = false;
    toggle->graphic = check;
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

    // One frame lets the toggle hide its mark to match the off state.
    ui.world.Frame();
    EXPECT_EQ(check->crossFadeAlpha(), 0.0f);
    ui.Press({25, 25});
    ui.Release({25, 25});
    EXPECT_TRUE(toggle->isOn);
    // The mark appears with the click itself, with no further frame.
    EXPECT_EQ(check->crossFadeAlpha(), 1.0f);
    toggle->SetIsOn(true);  // no change, no report
    toggle->SetIsOnWithoutNotify(false);
    // Only the click is recorded: setting the same value is no change, and the WithoutNotify call
    // turns the toggle off silently.
    EXPECT_EQ(changes, (std::vector<bool>{true}));

    // The toggle is off at this point, so a click that got through would show as on.
    toggle->interactable = false;
    ui.Press({25, 25});
    ui.Release({25, 25});
    EXPECT_FALSE(toggle->isOn);
    ui.world.Frame();
    EXPECT_EQ(box->transitionTint(), toggle->disabledColor);
}

TEST(UiControls, ASliderFollowsThePointerAcrossItsFillAreaAndMovesItsFill) {
    UiWorld ui;
    GameObject* canvas = ui.MakeCanvas();
    GameObject* s = ui.MakeRect(canvas, "Volume", 100, 100, 220, 40);
    s->AddComponent<Image>();
    auto* slider = s->AddComponent<Slider>();
    GameObject* area = ui.MakeRect(s, "FillArea", 10, 0, 200, 40);  // 10-unit margins at both ends
    GameObject* fill = ui.MakeRect(area, "Fill", 0, 0, 0, 0);
    UiWorld::Stretch(fill);
    // Keeps the fill out of the hit test, so that pointer events go to the slider's own image.
    fill->AddComponent<Image>()->raycastTarget = false;
    slider->fillRect = fill->GetComponent<RectTransform>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

    // The fill area starts at 100 + 10 = 110 and is 200 wide, so 160 gives (160 - 110) / 200 =
    // 0.25. The same sum for 400 gives 1.45, which is limited to 1.
    ui.Press({160, 120});   // a quarter of the way along the fill area
    ui.DragTo({400, 120});  // past the end
    ui.Release({400, 120});
    // The press and the drag report one value each; the release at the same point reports nothing.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 0.25f, 1e-5f);
    EXPECT_EQ(values[1], 1.0f);
    slider->SetValue(0.5f);
    // The fill is resized during the frame: half of the 200-unit area is 100.
    ui.world.Frame();
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->ScreenRect().w, 100, 1e-3f);
    slider->SetValue(7.0f);  // clamped
    EXPECT_EQ(slider->value, 1.0f);
}

TEST(UiControls, EnterPressesTheDefaultButtonOfTheTopmostPopupAndTabMovesTheFocus) {
    UiWorld ui;
    GameObject* canvas = ui.MakeCanvas();
    std::vector<std::string> clicks;
    auto makeButton = [&](GameObject* parent, const std::string& name, float x, bool isDefault,
                          bool isCancel) {
        auto* b = ui.MakeImage(parent, name, x, 0, 100, 50)->gameObject().AddComponent<Button>();
        auto* f = b->gameObject().AddComponent<ButtonFocus>();
        f->isDefault = isDefault;
        f->isCancel = isCancel;
        // The name is copied because the listener outlives this call; the vector lives as long as
        // the test and is taken by reference.
        b->onClick.AddListener([&clicks, name] { clicks.push_back(name); });
        return b;
    };
    makeButton(canvas, "Start", 0, true, false);
    GameObject* popup = ui.MakeRect(canvas, "Popup", 0, 200, 600, 300);
    auto* group = popup->AddComponent<CanvasGroup>();
    makeButton(popup, "Yes", 0, false, false);
    makeButton(popup, "No", 200, true, true);
    // While inactive, the popup must not take keys, although it has a default button of its own.
    popup->SetActive(false);

    ui.Key(Key::Enter);  // only the screen is up
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start"}));

    popup->SetActive(true);  // the popup lies above: it takes the focus
    ui.Key(Key::Enter);
    ui.Key(Key::Tab);  // shows the focus on "No"
    ui.Key(Key::Tab);  // moves to "Yes"
    ui.Key(Key::Enter);
    ui.Key(Key::Escape);  // the popup's cancel button
    // Enter first presses the default "No", and after two Tabs it presses the focused "Yes".
    // Escape then goes to the cancel button "No", wherever the focus is.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start", "No", "Yes", "No"}));
    ASSERT_NE(ui.ui->focused(), nullptr);
    // Pressing the cancel button by key leaves the focus where Tab put it.
    EXPECT_EQ(ui.ui->focused()->name(), "Yes");

    // The popup is still active here; an alpha of 0 is enough to take it out of the choice of
    // topmost group.
    group->alpha = 0;  // faded out: the screen has the focus again
    ui.Key(Key::Enter);
    EXPECT_EQ(clicks.back(), "Start");
}

TEST(UiControls, FadeTweensDriveGraphicsAndGroupsAndStopWithTheirTarget) {
    UiWorld ui;
    GameObject* canvas = ui.MakeCanvas();
    Image* img = ui.MakeImage(canvas, "Fade", 0, 0, 10, 10, Color{1, 0, 0, 1});
    auto* label = ui.MakeRect(canvas, "Label", 0, 0, 10, 10)->AddComponent<Text>();
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->alpha = 0;
    bool done = false;
    DOFade(img, 0.0f, 0.5f)->SetEase(Ease::Linear).OnComplete([&] { done = true; });
    DOFade(group, 1.0f, 0.5f);
    DOColor(label, Color{0, 0, 1, 0.5f}, 0.5f)->SetEase(Ease::Linear);
    // At 60 frames a second one frame is 1/30 of the half-second fade, about 0.033, so the 0.04
    // tolerance below allows for one frame either way.
    ui.world.RunFrames(15);  // a quarter second
    EXPECT_NEAR(img->color.a, 0.5f, 0.04f);
    EXPECT_EQ(img->color.r, 1.0f);  // only the alpha fades
    // 15 + 20 = 35 frames, past the 30 that the fades need; the end values must then be exact.
    ui.world.RunFrames(20);
    EXPECT_TRUE(done);
    EXPECT_EQ(img->color.a, 0.0f);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(label->color, (Color{0, 0, 1, 0.5f}));

    DOFade(img, 1.0f, 1.0f);
    // Kill returns the number of tweens it stopped.
    EXPECT_EQ(Tweens().Kill(img), 1);
    DOFade(label, 0.0f, 1.0f);
    // The tween still holds this target when it goes. The label pointer must not be used after
    // this line.
    Destroy(&label->gameObject());
    // 70 frames outlast a one-second tween, so a killed fade that still ran would have reached 1
    // by now.
    ui.world.RunFrames(70);
    EXPECT_EQ(img->color.a, 0.0f);

    LogCapture log;
    // The cast selects the Image overload. A null target still yields a tween object, so chained
    // calls need no null check, but it is inactive and the problem is logged.
    auto none = DOFade(static_cast<Image*>(nullptr), 1.0f, 1.0f);
    ASSERT_NE(none, nullptr);
    none->SetUpdate(true).OnComplete([] {});
    EXPECT_FALSE(none->IsActive());
    EXPECT_TRUE(log.Contains("DOFade: no target"));
}

TEST(UiControls, SceneDataBuildsACanvasWithAButtonWiredToAnOperation) {
    UiWorld ui;
    auto data = SceneData::FromText(R"({"objects": [
      {"name": "Canvas", "components": [
         {"type": "RectTransform"},
         {"type": "Canvas", "sortingOrder": 2, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}],
       "children": [
         {"name": "Panel", "active": false},
         {"name": "Open", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [10, 20], "sizeDelta": [200, 60]},
            {"type": "Image", "color": "#336699CC"},
            {"type": "Button", "interactable": true,
             "onClick": [{"target": "Canvas/Panel", "op": "SetActive", "arg": true}]},
            {"type": "ButtonFocus", "isDefault": true}],
          "children": [
            {"name": "Label", "components": [
               {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               {"type": "Text", "text": "<b>열기</b>", "font": "NotoSansKR", "fontSize": 28, "alignment": 4,
                "color": [1, 1, 1, 1]}]}]}]}]})",
                                    "ui-test-scene");
    BuildScene(ui.world, *data);
    // The lookup by path finds the panel even while it is inactive.
    GameObject* panel = ui.world.FindObject("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    // In canvas units the button spans 10 to 210 across and 20 to 80 down. The press there runs
    // the SetActive operation from the scene data, with true as its argument.
    ui.Press({50, 40});
    ui.Release({50, 40});
    EXPECT_TRUE(panel->activeSelf());
    auto* label = ui.world.FindObject("Canvas/Open/Label")->GetComponent<Text>();
    EXPECT_EQ(label->lineCount(), 1);
    EXPECT_GT(label->preferredWidth(), 40);
    // The label's data never mentions rich text, so its tags are read by default.
    EXPECT_TRUE(label->layout().lines[0].runs[0].bold);
}
