#pragma once
// The CPU model of the lighting: one frame's point and cone lights, light sprites
// and shadow-casting edges in world space. The light map is drawn from it and the
// light-event receivers are measured against it, so what a test reads is what the
// player sees. No library types; main thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"

namespace engine::lighting {

// A point or cone light, flattened for one frame.
struct LightInfo {
    Vector2 position;
    Vector2 direction{0, 1};  // cone axis, unit length
    Color color;              // rgb is used; alpha is already folded into strength
    float strength = 1;       // colour alpha x intensity
    float innerRadius = 0;    // full brightness up to here
    float outerRadius = 1;    // nothing from here on
    float falloff = 1;        // exponent of the fade between the radii (1: linear)
    bool cone = false;
    float innerHalfAngle = 180;  // degrees from the axis at full brightness
    float outerHalfAngle = 180;  // degrees from the axis where it reaches zero
    bool shadows = true;
};

// A light sprite as the receivers see it: an ellipse filling the sprite's quad,
// brightest at the centre and fading linearly to nothing at its rim.
struct SpriteLightInfo {
    Vector2 center;
    Vector2 axisX{1, 0};  // unit, the sprite's rotated x axis
    Vector2 halfSize{0.5f, 0.5f};
    float brightness = 1;  // colour alpha x the brightest colour channel
};

// Distance from each end by which shadow edges are lengthened, in world units, so
// that the shadows of pieces that meet overlap instead of leaving a hairline of light.
constexpr float kEdgeExtension = 0.005f;

// Brightness factor (0..1) of a light at p from distance and angle alone.
float Attenuation(const LightInfo& light, Vector2 p);

class LightingScene {
public:
    struct Edge {
        Vector2 a, b;    // lengthened by kEdgeExtension at both ends
        Vector2 normal;  // outward, unit (zero for two-sided segments)
        int caster;      // index of the caster it came from
        bool internal;   // lies inside or on another caster: the pieces' union hides it
    };

    void Clear();
    // Sum of the ambient (global) lights, rgb.
    void SetAmbient(Color rgb) { ambient_ = rgb; }
    Color ambient() const { return ambient_; }
    float ambientBrightness() const { return std::max(ambient_.r, std::max(ambient_.g, ambient_.b)); }

    // A closed polygon in world space, any winding (3 or more points), or a
    // two-sided segment (2 points). Fewer points are ignored.
    void AddCaster(std::span<const Vector2> worldPoints);
    int AddLight(const LightInfo& light);
    void AddSprite(const SpriteLightInfo& sprite) { sprites_.push_back(sprite); }

    // Works out internal edges and, per light, the edges that cast its shadows.
    void Build();

    // Brightness reaching p from the point and cone lights (shadows applied) and
    // light sprites, summed, before any clamping. Ambient is not included.
    float BrightnessAt(Vector2 p) const;
    // Whether p gets more than `threshold` (stops summing once it does).
    bool IsLit(Vector2 p, float threshold) const;
    // Fraction of `samples` that are lit; the bounding box culls lights. With
    // includeAmbient the ambient brightness counts towards every sample.
    float LitFraction(std::span<const Vector2> samples, float threshold, bool includeAmbient = false) const;
    // True if a caster edge of light i's shadows lies between the light and p.
    bool Blocked(int light, Vector2 p) const;

    // Light i's lit area, shadows cut out: points (world space) in angular order
    // round the light where each ray from it meets the nearest casting edge or the
    // range. The area is the fan from the light's position through the points;
    // `closed` says whether it wraps round (point lights) or not (cones).
    void AppendLitOutline(int light, std::vector<Vector2>& out, bool* closed = nullptr) const;

    const std::vector<LightInfo>& lights() const { return lights_; }
    const std::vector<SpriteLightInfo>& sprites() const { return sprites_; }
    const std::vector<Edge>& edges() const { return edges_; }
    int casterCount() const { return static_cast<int>(casterFirstEdge_.size()); }
    // Number of edges that cast light i's shadows.
    int shadowEdgeCount(int light) const { return lightEdgeCount_[light]; }

private:
    static constexpr int kBins = 64;  // angular bins around each light
    struct Box {
        float minX, minY, maxX, maxY;
    };
    bool InsideOtherCaster(Vector2 p, int caster) const;
    void BuildLightEdges(int light);
    float SpriteBrightness(const SpriteLightInfo& s, Vector2 p) const;

    Color ambient_{0, 0, 0, 1};
    std::vector<LightInfo> lights_;
    std::vector<float> lightCosInner_;    // cos of each light's inner half angle
    std::vector<float> lightBrightness_;  // strength x brightest channel
    std::vector<SpriteLightInfo> sprites_;
    std::vector<Vector2> casterPoints_;  // all casters' points, in order
    std::vector<int> casterFirstPoint_;
    std::vector<int> casterPointCount_;
    std::vector<int> casterFirstEdge_;
    std::vector<Box> casterBox_;
    std::vector<Edge> edges_;
    // The casters' points and counts of the last Build and the internal flags found
    // for their edges: most frames rebuild the same walls and furniture, and finding
    // internal edges tests every edge against every caster.
    std::vector<Vector2> builtCasterPoints_;
    std::vector<int> builtCasterPointCount_;
    std::vector<uint8_t> builtInternal_;

    // Per light: its shadow edges, and those edges binned by angle around it.
    std::vector<int> lightEdgeFirst_, lightEdgeCount_;
    std::vector<int> lightEdges_;
    std::vector<int> binStart_;  // lights x (kBins + 1) offsets into binEdges_
    std::vector<int> binEdges_;
    std::vector<Box> lightBox_;
    struct NearLight {
        int light;
        float brightness;
        float add;
    };
    mutable std::vector<NearLight> nearScratch_;
    struct OutlineRay {
        float key;
        Vector2 dir;
    };
    mutable std::vector<OutlineRay> rayScratch_;
};

}  // namespace engine::lighting
