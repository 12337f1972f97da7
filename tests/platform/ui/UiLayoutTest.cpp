/*
 * Checks how canvas scale, anchors, pivots and offsets become rectangles in screen pixels. Tests
 * set fields on Canvas and RectTransform, run UpdateLayout or whole frames, and then read
 * ScreenRect or the transform's position. Element fields are in canvas units with y growing
 * downwards, and the canvas scale converts them to pixels. The layout has to run after a change
 * before a rectangle is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestWorld.h"

using namespace engine;
using uitest::UiWorld;

TEST(UiLayout, TheCanvasScaleFollowsTheReferenceResolution) {
    struct Case {
        int w, h;
        float match;
        float expected;
    };
    // A match of 0 uses the width ratio and 1 the height ratio. For 2560x1080 these are 4/3 and 1,
    // and a match of 0.5 gives their geometric mean, sqrt(4/3 x 1), about 1.155, not the average
    // 1.167.
    const Case cases[] = {
        {1920, 1080, 0, 1.0f},
        {1280, 720, 0, 2.0f / 3.0f},
        {1280, 720, 1, 2.0f / 3.0f},
        {2560, 1080, 0, 4.0f / 3.0f},
        {2560, 1080, 1, 1.0f},
        {2560, 1080, 0.5f, std::sqrt(4.0f / 3.0f)},
        {720, 1280, 1, 1280.0f / 1080.0f},
    };
    // ScaleFor needs no world or screen: it works from the canvas fields and the size passed in.
    Canvas canvas;
    canvas.referenceResolution = {1920, 1080};
    for (const auto& c : cases) {
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFor(c.w, c.h), c.expected, 1e-5f)
            << c.w << "x" << c.h << " match " << c.match;
    }
    canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 2;
    EXPECT_FLOAT_EQ(canvas.ScaleFor(100, 100), 2.0f);
}

TEST(UiLayout, AnchorsPivotAndOffsetsPlaceTheElementOnScreen) {
    UiWorld ui(false, 1280, 720);
    GameObject* canvas = ui.MakeCanvas();
    canvas->GetComponent<Canvas>()->referenceResolution = {1920, 1080};  // scale 2/3

    GameObject* o = ui.world.CreateObject("Bar", canvas);
    auto* bar = o->AddComponent<RectTransform>();
    // Stretched along the bottom edge, 150 units high, 30 units in from each side.
    bar->anchorMin = {0, 1};
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    // On a stretched axis the size is added to the anchor span: 1920 - 60 = 1860 units, or 1240 px
    // at scale 2/3. The height has no span, so it is simply 150 units, 100 px.
    bar->sizeDelta = {-60, 150};
    bar->anchoredPosition = {0, 0};

    GameObject* c = ui.world.CreateObject("Corner", o);
    auto* corner = c->AddComponent<RectTransform>();
    corner->anchorMin = corner->anchorMax = {1, 0};  // the bar's top-right corner
    corner->pivot = {1, 0};
    corner->sizeDelta = {90, 60};
    corner->anchoredPosition = {-15, 15};
    ui.ui->UpdateLayout();

    RectF b = bar->ScreenRect();
    EXPECT_NEAR(b.x, 20, 1e-3f);
    EXPECT_NEAR(b.w, 1240, 1e-3f);
    // The pivot and anchors sit on the bottom edge, so the top is 720 - 100 = 620.
    EXPECT_NEAR(b.y, 620, 1e-3f);
    EXPECT_NEAR(b.h, 100, 1e-3f);
    RectF r = corner->ScreenRect();
    // The inset of 15 units is 10 px, measured from the bar's right edge at 20 + 1240 = 1260.
    EXPECT_NEAR(r.x + r.w, 1260 - 10, 1e-3f);
    EXPECT_NEAR(r.y, 620 + 10, 1e-3f);
    EXPECT_NEAR(r.w, 60, 1e-3f);
    EXPECT_NEAR(r.h, 40, 1e-3f);

    // Offsets move single edges: the bar's top edge 30 units lower.
    bar->SetOffsetMin({bar->offsetMin().x, bar->offsetMin().y + 30});
    // 30 units are 20 px: the top goes from 620 to 640 and the height from 100 to 80, while the
    // bottom stays at 720.
    ui.ui->UpdateLayout();
    b = bar->ScreenRect();
    EXPECT_NEAR(b.y, 640, 1e-3f);
    EXPECT_NEAR(b.h, 80, 1e-3f);
}

TEST(UiLayout, MovingAnElementThroughItsTransformUsesScreenPixelsAndSticks) {
    UiWorld ui(false, 1280, 720);
    GameObject* canvas = ui.MakeCanvas();
    canvas->GetComponent<Canvas>()->referenceResolution = {1920, 1080};
    GameObject* knob = ui.MakeRect(canvas, "Knob", 0, 0, 50, 50);
    auto* rt = knob->GetComponent<RectTransform>();
    // With a central pivot the transform's position is the middle of the rectangle.
    rt->pivot = {0.5f, 0.5f};
    ui.ui->UpdateLayout();

    knob->transform().SetPosition({640, 360, 0});  // where a finger touched
    // Further frames run the layout again, which must keep the new position and not restore the
    // one from the old anchored offset.
    ui.world.RunFrames(2);
    EXPECT_NEAR(knob->transform().position().x, 640, 1e-3f);
    EXPECT_NEAR(knob->transform().position().y, 360, 1e-3f);
    // 640 px / (2/3) = 960 units, and 360 px gives 540.
    EXPECT_NEAR(rt->anchoredPosition.x, 960, 1e-2f);  // canvas units from the top-left anchor
    EXPECT_NEAR(rt->anchoredPosition.y, 540, 1e-2f);
    RectF r = rt->ScreenRect();
    EXPECT_NEAR(r.x + r.w * 0.5f, 640, 1e-3f);

    rt->anchoredPosition = {0, 0};  // and back through the rectangle
    ui.ui->UpdateLayout();
    EXPECT_NEAR(knob->transform().position().x, 0, 1e-3f);
}

TEST(UiLayout, TheLayoutFollowsAScreenResize) {
    UiWorld ui(false, 1280, 720);
    GameObject* canvas = ui.MakeCanvas();
    canvas->GetComponent<Canvas>()->referenceResolution = {1280, 720};
    GameObject* full = ui.MakeRect(canvas, "Full", 0, 0, 0, 0);
    UiWorld::Stretch(full);
    ui.ui->UpdateLayout();
    EXPECT_NEAR(full->GetComponent<RectTransform>()->ScreenRect().w, 1280, 1e-3f);
    // The new screen has another aspect ratio, 1.6 instead of about 1.78, so one scale cannot fit
    // both axes; the stretched element must still fill both.
    SetScreenSize(1920, 1200);
    ui.ui->UpdateLayout();
    RectF r = full->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.w, 1920, 1e-3f);
    EXPECT_NEAR(r.h, 1200, 1e-3f);
}
