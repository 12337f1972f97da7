#pragma once
// The lighting facility's engine system ("lighting", order 800).
//   Late frame: rebuilds the CPU model of this frame's lights and casters and
//     measures every light-event receiver (headless too).
//   LightMap render stage (before anything of the frame): draws the light map at a
//     reduced resolution (ambient, each light with its hard shadows, light sprites)
//     and hands it to the renderer, so the sprite layers under the lighting multiply
//     their pixels by it as they are drawn. Layers over the lighting and the user
//     interface are drawn unlit.
// See docs/lighting.md.

#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/lighting/LightingScene.h"
#include "platform/render/Renderer.h"

namespace engine {

class World;
struct EngineConfig;
class Light2D;
class LightSprite2D;
class LightEventReceiver2D;

class LightingSystem : public EngineSystem {
public:
    LightingSystem(World& world, const EngineConfig& config);
    ~LightingSystem() override;

    // The lighting system of `world`, or null.
    static LightingSystem* Get(World& world);
    // Measures one receiver now against the current components (through the world's
    // lighting system if it has one).
    static float MeasureNow(const LightEventReceiver2D& receiver);

    void OnLateFrame() override;

    // Rebuilds the CPU model from the live components and returns it.
    const lighting::LightingScene& Rebuild();
    const lighting::LightingScene& scene() const { return scene_; }
    // Fraction of the receiver's samples lit in the current model.
    float Measure(const LightEventReceiver2D& receiver);

    // Light map resolution as a divisor of the output's (1, 2 or 4; default 2, or
    // the --light-map-scale flag).
    int lightMapDivisor() const { return divisor_; }
    void SetLightMapDivisor(int divisor);

    // What the display makes of the light (the brightness choice): the point, cone and
    // sprite lights are drawn this many times as strong, the ambient level as it is, so
    // lit tones lift while unlit dark stays dark. Only the picture: receivers measure
    // the light as placed. Clamped to 0.25..4; default 1.
    float displayGain() const { return gain_; }
    void SetDisplayGain(float gain);

    // The LightMap render pass: draws the light map and sets it on the renderer
    // (Renderer::SetLightMap) for the lit layers that follow.
    void DrawLighting(Renderer& renderer);

    struct DrawStats {
        int lightsDrawn = 0;     // point and cone lights in view
        int shadowedLights = 0;  // of those, with casting edges in range
        int outlinePoints = 0;   // points of the lit outlines
        int draws = 0;           // geometry draws into the light map
        int spritesDrawn = 0;
    };
    const DrawStats& lastDrawStats() const { return stats_; }

private:
    struct State;
    void EnsurePass();
    bool LightTakesPart(const Light2D& light) const;

    World& world_;
    int divisor_ = 2;
    float gain_ = 1;
    lighting::LightingScene scene_;
    std::vector<const Light2D*> sceneLights_;  // source of each scene light
    std::vector<const LightSprite2D*> sceneSprites_;
    uint64_t sceneFrame_ = ~0ull;
    int passId_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<State> state_;  // GPU targets and scratch buffers
    DrawStats stats_;
    std::vector<Vector2> samples_;
};

}  // namespace engine
