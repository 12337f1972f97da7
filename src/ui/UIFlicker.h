#pragma once
// A candle-like flicker of the graphic on its object: the alpha wanders between two
// values at random, on unscaled time (it keeps burning while the game is paused).

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace duskhouse {

class UIFlicker : public engine::Component {
public:
    float minAlpha = 0.55f;
    float maxAlpha = 1.0f;
    // Seconds between new targets, at most.
    float interval = 0.12f;

    void Update() override;

private:
    // Its own small generator: decoration must not move the game's seeded draws.
    float Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / 16777216.0f;
    }
    uint32_t seed_ = 12345u;
    float target_ = 1, current_ = 1, wait_ = 0;
};

}  // namespace duskhouse
