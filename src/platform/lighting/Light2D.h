#pragma once
// A 2D light. Point lights shine all round, cone lights (the flashlight) along the
// object's up axis, global lights set the ambient level everywhere. The colour's
// alpha is the light's strength (0 gives nothing); the component's enabled flag
// switches it. Fields are read every frame, so animators and tweens can drive them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class LightType2D : uint32_t {
    Point = 0,
    Cone = 1,    // a spot light
    Global = 2,  // ambient: lights everything evenly, casts no shadows
};

class Light2D : public Component {
public:
    // In scene data "lightType" ("type" names the component there).
    LightType2D type = LightType2D::Point;
    Color color{1, 1, 1, 1};   // alpha: strength, 0..1
    float intensity = 1.0f;    // multiplies the strength
    float innerRadius = 0.0f;  // world units at full brightness
    float outerRadius = 5.0f;  // world units where the light ends
    float falloff = 1.0f;      // exponent of the fade between the radii (1: linear)
    float innerAngle = 40.0f;  // cone: full width in degrees at full brightness
    float outerAngle = 60.0f;  // cone: full width in degrees where it reaches zero
    bool shadowsEnabled = true;
    // Sorting layers this light lights; empty: every layer under the lighting.
    std::vector<std::string> targetSortingLayers;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Strength before falloff: alpha x intensity (never negative).
    float strength() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
