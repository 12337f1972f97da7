#pragma once
// The fill-rate floor every frame is measured against: one full-screen textured
// blit, waited for on the GPU.

#include <benchmark/benchmark.h>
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

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A frame measured in full-screen blits. Blits are timed between the frames all through
// the run, so a machine that speeds up or slows down moves both; the ratio is of the
// medians, which a stray slow frame or blit does not sway. Each time three blits go back
// to back and their median counts, as BM_FullScreenBlit times them: the first after a
// frame runs a few percent slower.
class FrameInBlits {
public:
    FrameInBlits(engine::Renderer& r, int w, int h) : r_(r), w_(w), h_(h), full_(MakeOpaque(r, w, h)) {}
    // Records one frame (seconds) and, every fourth, times the blit.
    void Add(double frameSeconds) {
        frames_.push_back(frameSeconds);
        if (frames_.size() % 4 == 1) blits_.push_back(MeasureBlit(r_, *full_, w_, h_, 3));
    }
    // frame_ms, blit_ms and frame_in_blits.
    void Report(benchmark::State& state) const {
        if (frames_.empty()) return;
        const double frame = Median(frames_), blit = Median(blits_);
        state.counters["frame_ms"] = frame * 1e3;
        state.counters["blit_ms"] = blit * 1e3;
        state.counters["frame_in_blits"] = frame / blit;
    }

private:
    engine::Renderer& r_;
    int w_, h_;
    std::shared_ptr<engine::Texture> full_;
    std::vector<double> frames_, blits_;
};

}  // namespace bench
