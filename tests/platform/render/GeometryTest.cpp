#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/Renderer.h"

using namespace engine;

// Texture coordinates a hair outside [0, 1] (float rounding in the light fans) once made
// SDL drop the whole batch, so every light sharing it vanished.
TEST(RendererGeometry, ABatchWithCoordinatesRoundedJustOutsideTheTextureStillDraws) {
    auto r = CreateOffscreenRenderer(16, 16);
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    auto tex = r->CreateTexture(4, 4, white.data());
    r->Clear(Color::black());
    const Color c = Color::white();
    const Vertex v[4] = {{{0, 0}, c, {-1e-7f, -1e-7f}},
                         {{16, 0}, c, {1.0000001f, 0}},
                         {{16, 16}, c, {1, 1}},
                         {{0, 16}, c, {0, 1.0000001f}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    r->DrawGeometry(tex.get(), v, 4, idx, 6, BlendMode::Add);
    std::vector<uint8_t> px;
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_GT(px[(8 * 16 + 8) * 4], 200);  // the middle is lit
}
