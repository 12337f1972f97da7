// When label images reach their textures in a drawn interface. A texture changed
// between draws that read it makes a GL driver finish those draws first, once per
// label, so every upload of a pass must come before its first draw.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestWorld.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// Writes down uploads ('U') and draws ('D') in the order they arrive.
class RecordingRenderer final : public Renderer {
public:
    struct Tex final : Texture {
        Tex(int w, int h) : w_(w), h_(h) {}
        int width() const override { return w_; }
        int height() const override { return h_; }
        bool isTarget() const override { return false; }
        void SetScaleLinear(bool) override {}
        int w_, h_;
    };
    std::string log;

    int width() const override { return 320; }
    int height() const override { return 180; }
    std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) override {
        if (rgba) log += 'U';
        return std::make_shared<Tex>(w, h);
    }
    bool UpdateTexture(Texture&, RectI, const uint8_t*) override {
        log += 'U';
        return true;
    }
    std::shared_ptr<Texture> CreateTarget(int w, int h) override { return std::make_shared<Tex>(w, h); }
    void SetTarget(Texture*) override {}
    void Clear(Color) override {}
    void DrawTexture(const Texture&, RectI, RectF, Color, BlendMode, float, bool, bool) override {
        log += 'D';
    }
    void FillRect(RectF, Color, BlendMode) override { log += 'D'; }
    void DrawGeometry(const Texture*, const Vertex*, int, const int*, int, BlendMode) override { log += 'D'; }
    void DrawLine(Vector2, Vector2, Color) override { log += 'D'; }
    void SetClip(const RectI*) override {}
    bool ReadPixels(std::vector<uint8_t>&) override { return false; }
    std::string backendName() const override { return "recording"; }
};

class UiUpload : public ::testing::Test {
protected:
    UiUpload() : ui(false, 320, 180) {}
    void SetUp() override { canvas = ui.MakeCanvas(); }
    Text* Label(const std::string& text, float y) {
        auto* t = ui.MakeRect(canvas, "Label", 10, y, 300, 30)->AddComponent<Text>();
        t->text = text;
        t->font = Asset<Font>(FindFont("DejaVuSans"), "DejaVuSans");
        t->fontSize = 18;
        return t;
    }
    // The log of one drawn pass.
    std::string Pass() {
        renderer.log.clear();
        ui.ui->UpdateLayout();
        ui.ui->Draw(renderer);
        return renderer.log;
    }
    RecordingRenderer renderer;  // outlives the labels' atlas slots
    UiWorld ui;
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(UiUpload, EveryLabelOfAPassIsUploadedBeforeAnythingIsDrawn) {
    Text* a = Label("Settings", 10);
    ui.MakeImage(canvas, "Panel", 0, 45, 320, 40, Color{0.2f, 0.2f, 0.2f, 1});
    Text* b = Label("Language", 50);
    Text* c = Label("Two lines\nof text", 90);
    ui.world.Frame();

    std::string pass = Pass();
    ASSERT_NE(pass.find('U'), std::string::npos) << "nothing uploaded";
    EXPECT_EQ(pass.find('U', pass.find('D')), std::string::npos) << pass;

    // A relabel of several labels at once (a language switch) uploads them all first too.
    a->text = "Einstellungen";
    c->text = "Zwei Zeilen\nText";
    pass = Pass();
    ASSERT_NE(pass.find('U'), std::string::npos);
    EXPECT_EQ(pass.find('U', pass.find('D')), std::string::npos) << pass;
    EXPECT_EQ(b->rasterCount(), 1u) << "an unchanged label was rasterised again";

    // Nothing changed: nothing uploaded, the labels still drawn.
    pass = Pass();
    EXPECT_EQ(pass.find('U'), std::string::npos) << pass;
    EXPECT_NE(pass.find('D'), std::string::npos);
}

TEST_F(UiUpload, AnInvisibleLabelIsRasterisedOnlyWhenItShows) {
    Text* t = Label("Hidden", 10);
    t->color.a = 0;
    ui.world.Frame();
    EXPECT_EQ(Pass().find('U'), std::string::npos);
    EXPECT_EQ(t->rasterCount(), 0u);
    EXPECT_GT(t->lineCount(), 0) << "laid out all the same, so its size is known";

    t->color.a = 1;
    const std::string pass = Pass();
    EXPECT_NE(pass.find('U'), std::string::npos);
    EXPECT_EQ(t->rasterCount(), 1u);
}
