/*
 * Packs solid-colour images into a texture atlas on a small offscreen renderer and checks where
 * they land. A slot is held through a shared pointer, and dropping the last one gives its space
 * back, so the tests control reuse by how long they keep the pointers. Placement is checked
 * through slot rectangles, textures and the page count, and one test draws a slot and reads the
 * pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/TextureAtlas.h"

using namespace engine;

namespace {

std::vector<uint8_t> Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    return px;
}

// Strict comparisons let neighbours touch: x 0..10 and x 10..20 do not overlap, because 10 < 10 is
// false.
bool Overlap(const RectI& a, const RectI& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(TextureAtlas, ImagesShareAPageWithoutOverlapAndFreedSpaceIsReused) {
    auto r = CreateOffscreenRenderer(16, 16);
    ASSERT_NE(r, nullptr);
    TextureAtlas atlas(*r, 256, 2);
    // Labels that stay, and one that changes every frame beside them.
    std::vector<std::shared_ptr<TextureAtlas::Slot>> kept;
    for (int i = 0; i < 12; ++i) {
        auto px = Filled(40 + i, 14, 200, 200, 200);
        kept.push_back(atlas.Add(40 + i, 14, px.data()));
        ASSERT_NE(kept.back(), nullptr);
    }
    // A fixed seed gives the same sizes on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::shared_ptr<TextureAtlas::Slot> changing;
    for (int frame = 0; frame < 2000; ++frame) {
        const int w = 20 + static_cast<int>(rng() % 60), h = 10 + static_cast<int>(rng() % 8);
        auto px = Filled(w, h, 255, 0, 0);
        // The new image is added before the assignment drops the old slot, so both need room for a
        // moment.
        changing = atlas.Add(w, h, px.data());  // the old one goes back as the new one arrives
        ASSERT_NE(changing, nullptr);
    }
    // The 2000 images cover at least 200 pixels each, 400000 together, against 65536 on a 256 x
    // 256 page. One page can be enough only if freed space is used again.
    EXPECT_EQ(atlas.pageCount(), 1) << "freed space was not reused";
    kept.push_back(changing);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(&kept[i]->texture(), &kept[0]->texture());
        const RectI a = kept[i]->rect();
        EXPECT_GE(a.x, 0);
        EXPECT_LE(a.x + a.w, 256);
        for (size_t j = i + 1; j < kept.size(); ++j)
            EXPECT_FALSE(Overlap(a, kept[j]->rect())) << i << " " << j;
    }
}

TEST(TextureAtlas, TooLargeOrFullGoesToATextureOfItsOwn) {
    auto r = CreateOffscreenRenderer(16, 16);
    ASSERT_NE(r, nullptr);
    TextureAtlas atlas(*r, 64, 1);
    // At 100 pixels the image is wider than the 64 pixel page, so it gets a texture of exactly its
    // own width and starts at x 0.
    auto big = Filled(100, 10, 1, 2, 3);
    auto wide = atlas.Add(100, 10, big.data());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->texture().width(), 100);
    EXPECT_EQ(wide->rect().x, 0);
    std::vector<std::shared_ptr<TextureAtlas::Slot>> many;
    auto px = Filled(30, 30, 9, 9, 9);
    // A 64 pixel page holds two 30 pixel images a side, so four in all. The slots are kept alive,
    // which forces the later ones elsewhere.
    for (int i = 0; i < 6; ++i) many.push_back(atlas.Add(30, 30, px.data()));
    EXPECT_EQ(atlas.pageCount(), 1);
    EXPECT_NE(&many.back()->texture(), &many.front()->texture()) << "a full page took one more";
}

// What a freed slot showed must not bleed into the edge of the next image there.
TEST(TextureAtlas, AnImageDrawsItsOwnPixelsEvenWhereAnotherWasBefore) {
    constexpr int kW = 64, kH = 32;
    auto r = CreateOffscreenRenderer(kW, kH);
    ASSERT_NE(r, nullptr);
    TextureAtlas atlas(*r, 128, 1);
    auto red = Filled(40, 20, 255, 0, 0);
    { auto gone = atlas.Add(40, 20, red.data()); }
    // The red slot was released at the closing brace above, so its space is free for this smaller
    // image and the old red may lie around it.
    auto green = Filled(20, 10, 0, 255, 0);
    auto slot = atlas.Add(20, 10, green.data());
    ASSERT_NE(slot, nullptr);
    r->Clear(Color::black());
    // Twice the size with smooth filtering: edge pixels sample across the border.
    r->DrawTexture(slot->texture(), slot->rect(), {0, 0, 40, 20}, Color::white());
    std::vector<uint8_t> px;
    ASSERT_TRUE(r->ReadPixels(px));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_LT(px[(y * kW + x) * 4], 40) << "red at " << x << "," << y;
    // The red check alone would also pass on the black clear, so this makes sure that the green
    // image was drawn.
    EXPECT_GT(px[(10 * kW + 20) * 4 + 1], 200);
}

}  // namespace
