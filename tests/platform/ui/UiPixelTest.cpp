/*
 * Draws small canvases into a hidden 320 by 180 output and reads the pixels back, so text, images,
 * masks, alpha and draw order are judged by what lands on the screen. The tests build elements
 * through the fixture's UiWorld, then call Render, which runs one world frame and copies the
 * output into a buffer that Pixel and Ink read. That buffer keeps its old picture until the next
 * Render, so a changed element shows in no reading before one. Coordinates are pixels from the
 * top-left corner, because each canvas takes the screen size as its reference resolution.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "UiTestWorld.h"
#include "platform/render/Sprite.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/RectMask2D.h"

using namespace engine;
using uitest::UiWorld;

namespace {

constexpr int kW = 320, kH = 180;

class UiPixels : public ::testing::Test {
protected:
    // The `true` asks for offscreen output; without it UiWorld adds no render system and
    // `ui.render` stays null.
    UiPixels() : ui(true, kW, kH) {}
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // `ui.render->renderer()` without checking it again.
        ASSERT_NE(ui.render, nullptr);
        ASSERT_NE(ui.render->renderer(), nullptr) << "no offscreen output";
        canvas = ui.MakeCanvas();
    }
    Text* Label(const std::string& text, const char* font, int size, float x, float y, float w, float h) {
        auto* t = ui.MakeRect(canvas, "Label", x, y, w, h)->AddComponent<Text>();
        t->text = text;
        if (font) t->font = Asset<Font>(FindFont(font), font);
        t->fontSize = size;
        return t;
    }
    UiWorld ui;
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(UiPixels, ALabelInEachOfTheFiveLanguagesPutsRealGlyphsOnTheScreen) {
    struct Case {
        const char* language;
        const char* font;
        const char* text;
    };
    const Case cases[] = {
        {"Korean", "NotoSansKR", "어두운 집에서 살아남기"},
        {"English", "DejaVuSans", "Survive the dark house"},
        {"Japanese", "NotoSansJP", "暗い家から逃げよう"},
        {"traditional Chinese", "NotoSansTC", "在黑暗的房子裡生存"},
        {"simplified Chinese", "NotoSansSC", "在黑暗的房子里生存"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The same number of characters that no font has: what missing glyphs would look like.
        const size_t count = DecodeUtf8(c.text).size();
        // The count is in characters, not bytes: the Korean text has 12 characters but 32 bytes,
        // and a row of 32 boxes would be no fair comparison.
        std::u32string missing(count, U'\U000F0001');
        Text* label = Label(c.text, c.font, 20, 10, 10, 300, 40);
        Text* boxes = Label(EncodeUtf8(missing), c.font, 20, 10, 100, 300, 40);
        ui.Render();
        const int ink = ui.Ink(10, 10, 310, 50);
        EXPECT_GT(ink, 150) << "the label left no ink";
        // Row by row the label must differ from the row of missing-glyph boxes.
        int differing = 0;
        // Both labels have the same font, size and box, 90 rows apart, so equal offsets compare
        // equal places. A difference of 60 or less is ignored, which keeps faint edge differences
        // out of the count.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 300; ++x)
                if (std::abs(ui.Pixel(10 + x, 10 + y)[0] - ui.Pixel(10 + x, 100 + y)[0]) > 60) ++differing;
        EXPECT_GT(differing, 100) << "the label looks like missing-glyph boxes";
        // The next language uses the same two rectangles, so labels left active would add their
        // ink to its readings.
        label->gameObject().SetActive(false);
        boxes->gameObject().SetActive(false);
    }
}

TEST_F(UiPixels, BoldTextPutsMoreInkOnTheScreen) {
    Label("Revive 부활 (3/3)", "NotoSansKR", 22, 10, 10, 300, 40);
    Label("Revive 부활 <b>(3/3)</b>", "NotoSansKR", 22, 10, 60, 300, 40);
    Label("<b>Revive 부활 (3/3)</b>", "NotoSansKR", 22, 10, 110, 300, 40);
    ui.Render();
    // Summed brightness is compared rather than the pixel count: the sum also takes in pixels at
    // or below the threshold of 40, so the soft edges of the strokes weigh in.
    long regular = 0, partly = 0, bold = 0;
    ui.Ink(0, 10, kW, 50, 40, &regular);
    ui.Ink(0, 60, kW, 100, 40, &partly);
    ui.Ink(0, 110, kW, 150, 40, &bold);
    // Multiplying before dividing matters in whole numbers, since 105 / 100 alone would be 1. With
    // a regular sum of 2000, the partly bold row must exceed 2100.
    EXPECT_GT(partly, regular * 105 / 100);
    EXPECT_GT(bold, partly * 110 / 100);
}

TEST_F(UiPixels, TextInkLandsWhereItsLineSaysItDoes) {
    // Lines are stored cut down to their ink; the cut must not move the glyphs.
    Label("Ag", "DejaVuSans", 20, 10, 10, 300, 40);
    Label("      Ag", "DejaVuSans", 20, 10, 60, 300, 40);
    Label(".", "DejaVuSans", 20, 10, 110, 300, 40);
    ui.Render();
    struct Box {
        // Starts past the right and bottom edges so that the first inked pixel always lowers both
        // values. A strip without ink keeps left at kW, which the assertion on `plain` looks for.
        int left = kW, top = kH;
    };
    // Scans a strip of 40 rows one pixel at a time. `top` is counted from the strip's own start,
    // so labels at different heights compare directly; `left` stays a screen column, since all
    // three labels begin at x = 10.
    auto inkBox = [&](int y0) {
        Box b;
        for (int y = y0; y < y0 + 40; ++y)
            for (int x = 0; x < kW; ++x)
                if (ui.Ink(x, y, x + 1, y + 1) > 0)
                    b.left = std::min(b.left, x), b.top = std::min(b.top, y - y0);
        return b;
    };
    const Box plain = inkBox(10), spaced = inkBox(60), dot = inkBox(110);
    ASSERT_LT(plain.left, kW) << "no ink";
    EXPECT_GT(spaced.left - plain.left, 20) << "leading spaces lost their room";
    EXPECT_EQ(spaced.top, plain.top);
    EXPECT_GT(dot.top, plain.top + 8) << "a full stop should sit on the baseline, below a capital's top";
}

TEST_F(UiPixels, ABlankLineBetweenTwoLinesDrawsBothAndNothingBetween) {
    Text* t = Label("Ag\n\nAg", "DejaVuSans", 20, 10, 10, 300, 160);
    ui.Render();
    ASSERT_EQ(t->lineCount(), 3);
    const float lh = t->layout().lineHeight;
    EXPECT_GT(ui.Ink(0, 10, kW, 10 + static_cast<int>(lh)), 0);
    // The blank line's band is narrowed by two pixels at each end to keep out ink from its
    // neighbours. With a line height of 23 it would cover rows 33 to 55, and rows 35 to 53 are
    // checked.
    EXPECT_EQ(ui.Ink(0, 12 + static_cast<int>(lh), kW, 8 + static_cast<int>(2 * lh)), 0);
}

TEST_F(UiPixels, LabelColourAlignmentAndStaticTextCostNothingPerFrame) {
    Text* t = Label("Title", "DejaVuSans", 24, 0, 0, kW, 60);
    t->alignment = TextAnchor::MiddleRight;
    t->color = Color{1, 0, 0, 1};
    ui.Render();
    EXPECT_EQ(ui.Ink(0, 0, kW / 2, 60), 0) << "right-aligned text drawn on the left";
    EXPECT_GT(ui.Ink(kW / 2, 0, kW, 60), 50);
    int red = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = kW / 2; x < kW; ++x) {
            auto p = ui.Pixel(x, y);
            // Counts only nearly pure red, so the dimmer pixels at glyph edges are left out and
            // white text would score nothing.
            if (p[0] > 200 && p[1] < 30 && p[2] < 30) ++red;
        }
    EXPECT_GT(red, 20);

    // Frames with nothing changed, or only the colour, neither lay out nor rasterise again.
    const auto layouts = t->layoutCount(), rasters = t->rasterCount();
    for (int i = 0; i < 5; ++i) ui.world.Frame();
    // Changes alpha as well as hue. The unchanged raster count below means both are applied when
    // the label is drawn, not baked into its image.
    t->color = Color{0, 1, 0, 0.5f};
    ui.Render();
    EXPECT_EQ(t->layoutCount(), layouts);
    EXPECT_EQ(t->rasterCount(), rasters);
    // The counterpart to the checks above: a real text change must raise each counter by exactly
    // one, so the counters are shown to move and one edit causes no repeated work.
    t->text = "Title!";
    ui.Render();
    EXPECT_EQ(t->layoutCount(), layouts + 1);
    EXPECT_EQ(t->rasterCount(), rasters + 1);
}

TEST_F(UiPixels, CanvasGroupAlphaMultipliesEverythingBelowIt) {
    struct Case {
        float outer, inner;
        float imageAlpha;
        int expected;
    };
    // White over black gives 255 times the product of the three alphas: 0.5 gives 127.5, so about
    // 128, and 0.5 x 0.5 gives 63.75, so about 64. The tolerance of 3 leaves room for rounding.
    const Case cases[] = {{0.5f, 1, 1, 128}, {0.5f, 0.5f, 1, 64}, {1, 0.5f, 0.5f, 64}, {0, 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner << " x " << c.imageAlpha);
        GameObject* outer = ui.MakeRect(canvas, "Outer", 0, 0, kW, kH);
        outer->AddComponent<CanvasGroup>()->alpha = c.outer;
        GameObject* inner = ui.MakeRect(outer, "Inner", 0, 0, kW, kH);
        inner->AddComponent<CanvasGroup>()->alpha = c.inner;
        ui.MakeImage(inner, "White", 0, 0, kW, kH, Color{1, 1, 1, c.imageAlpha});
        ui.Render();
        EXPECT_NEAR(ui.Pixel(kW / 2, kH / 2)[0], c.expected, 3);
        // Each case covers the whole screen, so a group left from the last one would mix its white
        // into the next reading.
        Destroy(outer);
        ui.world.Frame();
    }
}

TEST_F(UiPixels, ChildrenDrawOverParentsAndHigherCanvasesOverLowerOnes) {
    GameObject* low = ui.MakeCanvas(-1, "Low");  // made later, sorted lower
    ui.MakeImage(low, "Blue", 0, 0, kW, kH, Color{0, 0, 1, 1});
    Image* red = ui.MakeImage(canvas, "Red", 0, 0, 200, 100, Color{1, 0, 0, 1});
    ui.MakeImage(&red->gameObject(), "Green", 50, 50, 50, 20, Color{0, 1, 0, 1});
    ui.Render();
    // Blue fills the screen but its canvas sorts at -1, so red covers it at (10, 10). The green
    // child starts at (50, 50) inside red and wins at (60, 55); (300, 170) lies outside red's 200
    // by 100, leaving blue.
    EXPECT_EQ(ui.Pixel(10, 10), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(ui.Pixel(60, 55), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(ui.Pixel(300, 170), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(UiPixels, AnImageShowsItsSpriteTintedAndAMaskClipsItsChildren) {
    // A 2x1 sprite: red on the left, white on the right, tinted green-blue.
    const uint8_t px[8] = {255, 0, 0, 255, 255, 255, 255, 255};
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "two";
    sprite->texture = ui.render->renderer()->CreateTexture(2, 1, px);
    // Without smoothing, each of the two texels fills 50 solid columns of the 100; with it, red
    // and white would blend between them.
    sprite->texture->SetScaleLinear(false);
    sprite->rect = {0, 0, 2, 1};
    Image* img = ui.MakeImage(canvas, "Sprite", 0, 0, 100, 50, Color{0, 1, 1, 1});
    img->sprite = Asset<Sprite>(sprite, "two");

    GameObject* view = ui.MakeRect(canvas, "View", 200, 0, 50, 50);
    view->AddComponent<RectMask2D>();
    // At x = -100 inside a view that starts at 200, the image spans columns 100 to 399. The pixels
    // at 190 and 260 are therefore inside the image but outside the view's 200 to 249, and only
    // the mask can keep them black.
    ui.MakeImage(view, "Wide", -100, 0, 300, 50, Color{1, 1, 0, 1});
    ui.Render();
    EXPECT_EQ(ui.Pixel(20, 25), (std::array<int, 3>{0, 0, 0}));      // red x (0, 1, 1)
    EXPECT_EQ(ui.Pixel(80, 25), (std::array<int, 3>{0, 255, 255}));  // white x (0, 1, 1)
    EXPECT_EQ(ui.Pixel(225, 25), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(ui.Pixel(190, 25), (std::array<int, 3>{0, 0, 0}));  // clipped
    EXPECT_EQ(ui.Pixel(260, 25), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(UiPixels, AnOpaquePageOverTheWholeScreenHidesWhatIsBelowUntilItGoes) {
    // What the world draws: a pass under the interface filling the screen red.
    int worldDraws = 0;
    // Counting the runs is needed because an opaque page gives the same picture whether or not the
    // world was drawn beneath it.
    ui.render->AddPass(RenderStage::Lighting, 0, [&](Renderer& r) {
        ++worldDraws;
        r.FillRect({0, 0, kW, kH}, Color{1, 0, 0, 1});
    });
    Text* label = Label("", "DejaVuSans", 24, 10, 10, 200, 40);
    GameObject* top = ui.MakeCanvas(5, "Top");
    // Sets the `opaque` flag and the right texel's alpha together so that they agree. With false,
    // the right half of the page is transparent and the world shows there.
    auto sprite = [&](bool opaque) {
        const uint8_t px[8] = {255, 255, 255, 255, 255, 255, 255, static_cast<uint8_t>(opaque ? 255 : 0)};
        auto s = std::make_shared<Sprite>();
        s->name = "page";
        s->texture = ui.render->renderer()->CreateTexture(2, 1, px);
        s->rect = {0, 0, 2, 1};
        s->opaque = opaque;
        return Asset<Sprite>(s, "page");
    };
    Image* page = ui.MakeImage(top, "Page", 0, 0, kW, kH, Color{0, 0, 1, 1});
    page->sprite = sprite(true);

    ui.Render();
    EXPECT_EQ(ui.Pixel(kW / 2, kH / 2), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(worldDraws, 0) << "the world was drawn under an opaque page";
    // A label changed while hidden shows its new text once the page goes.
    label->text = "Hidden";
    ui.Render();
    page->gameObject().SetActive(false);
    ui.Render();
    // One run in total: neither of the two renders under the page drew the world, and the one
    // after it went did.
    EXPECT_EQ(worldDraws, 1);
    EXPECT_EQ(ui.Pixel(kW - 5, kH - 5), (std::array<int, 3>{255, 0, 0}));
    EXPECT_GT(ui.Ink(10, 10, 210, 50, 200), 50) << "the label left no ink after the page went";
    page->gameObject().SetActive(true);

    // Pages that let something below show: all of it is still drawn.
    struct Case {
        const char* what;
        std::function<void()> make;
        int x, y;                 // a pixel where the world shows through (-1: some corner)
        std::array<int, 3> seen;  // what it looks like there
    };
    auto* rt = page->GetComponent<RectTransform>();
    // At alpha 0.99 blue keeps 255 x 0.99, about 252, and the red beneath adds 255 x 0.01, about
    // 3. A page one unit narrower leaves just column 319 bare, which is why that case looks at kW
    // - 1.
    const Case cases[] = {
        {"almost opaque", [&] { page->color.a = 0.99f; }, kW / 2, kH / 2, {3, 0, 252}},
        {"a pixel short",
         [&] {
             rt->sizeDelta = {kW - 1, kH};
         },
         kW - 1,
         kH / 2,
         {255, 0, 0}},
        {"a transparent pixel in its sprite",
         [&] { page->sprite = sprite(false); },
         kW - 1,
         kH / 2,
         {255, 0, 0}},
        {"turned", [&] { page->transform().SetRotation(1); }, -1, -1, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the full, unturned, opaque page before each case. A gap left by an earlier
        // case would make the world draw and hide a wrong answer in the current one.
        page->color.a = 1;
        rt->sizeDelta = {kW, kH};
        page->transform().SetRotation(0);
        page->sprite = sprite(true);
        c.make();
        const int before = worldDraws;
        ui.Render();
        EXPECT_EQ(worldDraws, before + 1);
        // Which corner a turned page uncovers depends on the direction of the turn, so one corner
        // in the exact world colour is enough.
        if (c.x < 0) {
            const std::array<int, 3> corners[] = {ui.Pixel(0, 0), ui.Pixel(kW - 1, 0), ui.Pixel(0, kH - 1),
                                                  ui.Pixel(kW - 1, kH - 1)};
            EXPECT_TRUE(std::find(std::begin(corners), std::end(corners), c.seen) != std::end(corners));
            continue;
        }
        const auto p = ui.Pixel(c.x, c.y);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.seen[k], 2) << "channel " << k;
    }
}

// An image whose art is still read in the background (a window): the screen is the
// loading cover, not a screen with a hole in it, until the art is up.
TEST_F(UiPixels, AnImageWaitingForItsArtShowsTheLoadingCoverUntilItArrives) {
    // The test keeps this pointer and later fills in the same object, so the image must notice the
    // arrival without being given a new sprite.
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "later";
    sprite->rect = {0, 0, 2, 1};
    sprite->loading = true;
    ui.MakeImage(canvas, "Art", 0, 0, 100, 50)->sprite = Asset<Sprite>(sprite, "later");
    ui.MakeImage(canvas, "Panel", 150, 0, 50, 50, Color{1, 0, 0, 1});
    ui.Render();
    const std::array<int, 3> dark{5, 6, 13};
    EXPECT_EQ(ui.Pixel(20, 25), dark);
    EXPECT_EQ(ui.Pixel(170, 25), dark) << "the panel waits with the art";

    const uint8_t white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    // The texture goes in before `loading` is cleared, and both before the next Render, so no
    // frame finds the sprite marked ready without art.
    sprite->texture = ui.render->renderer()->CreateTexture(2, 1, white);
    sprite->loading = false;
    ui.Render();
    EXPECT_EQ(ui.Pixel(20, 25), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(ui.Pixel(170, 25), (std::array<int, 3>{255, 0, 0}));
}
