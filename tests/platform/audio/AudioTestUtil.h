#pragma once
// Small helpers for audio tests: synthetic clips and mix measurements.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace audiotest {

// A mono sine clip of `seconds` at `hz`, amplitude `amp` (0..1).
inline std::shared_ptr<engine::AudioClip> Tone(const std::string& name, double seconds, double hz = 440,
                                               double amp = 0.5, int rate = 22050) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(amp * 32767 * std::sin(2 * 3.14159265358979 * hz * i / rate));
    return std::make_shared<engine::AudioClip>(name, std::move(s), 1, rate);
}

struct StereoLevel {
    double left = 0, right = 0;
};
// RMS of each channel of an interleaved stereo block.
inline StereoLevel Rms(const std::vector<float>& lr, size_t firstFrame = 0) {
    StereoLevel l;
    size_t frames = lr.size() / 2;
    if (frames <= firstFrame) return l;
    for (size_t i = firstFrame; i < frames; ++i) {
        l.left += lr[2 * i] * lr[2 * i];
        l.right += lr[2 * i + 1] * lr[2 * i + 1];
    }
    l.left = std::sqrt(l.left / (frames - firstFrame));
    l.right = std::sqrt(l.right / (frames - firstFrame));
    return l;
}

}  // namespace audiotest
