#pragma once
// The render facility: window (or offscreen output), the draw of world sprites by
// sorting layer, and the passes other facilities add. Per frame:
//   LightMap passes (the light map, which the next layers sample) -> clear ->
//   sprites of the layers under the lighting (lit) -> Lighting passes ->
//   sprites of the layers over the lighting -> World overlay passes (debug views) ->
//   UI passes -> present (and screenshot). A pass that covers the output opaquely
//   (SetPassCover) hides what comes before it, which is then not drawn.
// Sorting layers are project data: assets/project/sorting_layers.json.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/render/Renderer.h"

namespace engine {

enum class RenderStage : uint32_t { LightMap, Lighting, WorldOverlay, UI };

class RenderSystem : public EngineSystem {
public:
    // The renderer, or null when running headless without any output.
    virtual Renderer* renderer() = 0;
    // fn runs every rendered frame at `stage`, ordered by `order` within it.
    virtual int AddPass(RenderStage stage, int order, std::function<void(Renderer&)> fn) = 0;
    virtual void RemovePass(int id) = 0;
    // Lets pass `id` say, before each frame is drawn, that it will replace every pixel
    // of the output with an opaque one (a full-screen page). The frame then draws from
    // that pass on: no clear, no world sprites, no passes before it. `covers` must not
    // change what the pass then draws.
    virtual void SetPassCover(int id, std::function<bool(Renderer&)> covers) = 0;
    // Index of a sorting layer by name (-1 if unknown), and of the first layer drawn
    // over the lighting.
    virtual int SortingLayerIndex(const std::string& name) const = 0;
    virtual int FirstOverLightingLayer() const = 0;
    // Writes the current output to a PNG file.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // The end of a run: writes the --screenshot still due and says whether it was
    // written (true when none was asked for). False when nothing was rendered, no
    // output could be opened or the file could not be written.
    virtual bool FinishRequestedOutput() = 0;
    // Borderless fullscreen at the desktop's resolution, or the window (F11 toggles
    // it too). Without a window the choice is only remembered. False if refused.
    virtual bool SetFullscreen(bool fullscreen) = 0;
    virtual bool isFullscreen() const = 0;
};

// The current world's render system, or null.
RenderSystem* GetRenderSystem();

// A render system made outside the registry (tests). Headless, it has no output
// unless config.extra holds "offscreen" (any value) or "screenshot" (a PNG path):
// then it draws into a hidden windowWidth x windowHeight output read back as pixels.
std::unique_ptr<RenderSystem> CreateRenderSystem(World& world, const EngineConfig& config);

// Asks the render system for a hidden width x height output (tests, benchmarks).
void RequestOffscreenOutput(EngineConfig& config, int width, int height);
// A headless config with such an output.
EngineConfig OffscreenConfig(int width, int height);

// The frame shown while art it needs is still on its way to the GPU (a window reads the
// atlases in the background): the house's deep blue-black with a small warm glow that
// breathes, where the flashlight button sits. `seconds` drives the breath.
void DrawLoadingCover(Renderer& renderer, double seconds);

}  // namespace engine
