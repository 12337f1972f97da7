#pragma once
// The fill-rate floor every frame is measured against: one full-screen textured
// blit, waited for on the GPU.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Renderer.h"

namespace bench {

// An opaque texture with a gradient (no constant colour a driver could shortcut).
inline std::shared_ptr<engine::Texture> MakeOpaque(engine::Renderer& r, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 90, p[3] = 255;
        }
    return r.CreateTexture(w, h, px.data());
}

// Seconds of one full-screen blit of `full` onto `r` (w x h), median of `repeats`.
inline double MeasureBlit(engine::Renderer& r, const engine::Texture& full, int w, int h, int repeats) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        r.DrawTexture(full, {}, {0, 0, static_cast<float>(w), static_cast<float>(h)}, engine::Color::white());
        r.Finish();
        t.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace bench
