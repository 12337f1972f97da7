#pragma once
// Reports every frame how much of its object's collider is lit, from 0 (dark) to
// 1 (fully lit), from the same lights, strengths and casters as the picture (on
// the CPU, so it works headless). How "lit" is decided: docs/lighting.md.

#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class Collider2D;

class LightEventReceiver2D : public Component {
public:
    // A sample point counts as lit when the light reaching it is above this
    // (1 = a full-strength white light at full brightness).
    float threshold = 0.1f;
    // Samples per side of the grid laid over the collider's bounds (1..8).
    int sampleGrid = 4;
    // Whether the ambient (global) light counts towards a sample's light.
    bool includeAmbient = false;
    // Shape used when the object has no collider: a box of `size` at `offset`
    // (a zero size measures the single point at the object's position).
    Vector2 size{0, 0};
    Vector2 offset{0, 0};
    // Called every frame with the new amount.
    CallbackList<float> onLightAmount;

    // The amount measured this frame (after late updates); measured on the spot
    // if the receiver has never been measured yet.
    float lightAmount() const;
    bool hasMeasurement() const { return measured_; }

    // World-space sample points for the current shape.
    void SamplePoints(std::vector<Vector2>& out) const;
    // Stores a new measurement and calls the listeners (used by the lighting system).
    void Report(float amount);

    void OnEnable() override;
    void OnDisable() override;

private:
    float amount_ = 0;
    bool measured_ = false;
};

}  // namespace engine
