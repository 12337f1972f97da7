// The navigation system: swaps finished background builds in at the start of the
// frame's updates (after physics), and draws the debug view (the game's debug key, desktop):
// surface polygons and every agent's path.

#include "platform/navigation/NavigationSystem.h"

#include <memory>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace engine {

namespace {

// Shared with the render pass, which may outlive the system during shutdown.
struct DebugViewState {
    bool enabled = false;
    // Matches the version of a surface without a mesh, for which the empty polygon list is already
    // right.
    uint64_t cachedVersion = 0;
    std::vector<NavMeshDebugPolygon> polygons;
};

// Keeps the polygons in world space between frames and projects them on each draw, so camera
// movement needs no new fetch.
void DrawDebugView(DebugViewState& state, Renderer& r) {
    if (!state.enabled) return;
    Camera* cam = Camera::main();
    NavMeshSurface2D* surface = NavMeshSurface2D::active();
    if (!cam || !surface) return;
    // Removing the mesh changes the version to 0, which also lands here and empties the list.
    if (surface->meshVersion() != state.cachedVersion) {
        surface->GetDebugPolygons(state.polygons);
        state.cachedVersion = surface->meshVersion();
    }
    const Color fill{0.2f, 0.6f, 1.0f, 0.25f}, edge{0.3f, 0.8f, 1.0f, 0.8f},
        pathColor{1.0f, 0.85f, 0.2f, 1.0f};
    std::vector<Vertex> verts;
    std::vector<int> indices;
    for (const auto& poly : state.polygons) {
        // Polygons share one vertex array, so indices are shifted by where this one starts. The
        // fan suits Detour's convex polygons: five vertices from base 10 give (10,11,12),
        // (10,12,13) and (10,13,14).
        const int base = static_cast<int>(verts.size());
        for (Vector2 v : poly.vertices) verts.push_back({cam->WorldToScreenPoint(v), fill, {}});
        for (int i = 1; i + 1 < static_cast<int>(poly.vertices.size()); ++i)
            indices.insert(indices.end(), {base, base + i, base + i + 1});
    }
    if (!indices.empty())
        r.DrawGeometry(nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()), BlendMode::Blend);
    // j starts at the last vertex, so the closing edge is drawn first. For an empty polygon its
    // start value wraps around, but the loop body does not run.
    for (const auto& poly : state.polygons)
        for (size_t i = 0, j = poly.vertices.size() - 1; i < poly.vertices.size(); j = i++)
            r.DrawLine(cam->WorldToScreenPoint(poly.vertices[j]), cam->WorldToScreenPoint(poly.vertices[i]),
                       edge);
    for (NavMeshAgent2D* agent : NavMeshAgent2D::All()) {
        if (!agent->hasPath()) continue;
        const auto& c = agent->path().corners;
        // Starts at 1 to join each corner to the one before; a single corner draws nothing.
        for (size_t i = 1; i < c.size(); ++i)
            r.DrawLine(cam->WorldToScreenPoint(c[i - 1]), cam->WorldToScreenPoint(c[i]), pathColor);
    }
}

class NavigationSystem final : public EngineSystem {
public:
    bool debugShown() const { return debug_->enabled; }

    NavigationSystem(World& world, const EngineConfig& config)
        : world_(world),
          desktop_(!config.mobile),
          debugKey_(config.navigationDebugKey),
          debug_(std::make_shared<DebugViewState>()) {}

    void OnPhysics() override {
        // The list holds the surfaces of all worlds; each system polls those of its own.
        for (NavMeshSurface2D* s : NavMeshSurface2D::All())
            if (&s->gameObject().world() == &world_) s->Poll();
    }

    void OnLateFrame() override {
        // Without a configured key, or on mobile, the view stays off.
        if (desktop_ && debugKey_ && Input::GetKeyDown(*debugKey_)) debug_->enabled = !debug_->enabled;
        // Tried again each frame until a render system exists, then done once, as a second pass
        // would draw everything twice.
        if (!passAdded_) {
            if (RenderSystem* rs = GetRenderSystem()) {
                // The pass captures this copy rather than `this`, so the state lives as long as
                // the pass does.
                std::shared_ptr<DebugViewState> state = debug_;
                rs->AddPass(RenderStage::WorldOverlay, 100,
                            [state](Renderer& r) { DrawDebugView(*state, r); });
                passAdded_ = true;
            }
        }
    }

private:
    World& world_;
    bool desktop_;
    std::optional<Key> debugKey_;
    bool passAdded_ = false;
    std::shared_ptr<DebugViewState> debug_;
};

const SystemRegistrar kNavigationSystem{"navigation", 300, [](World& world, const EngineConfig& config) {
                                            return CreateNavigationSystem(world, config);
                                        }};

}  // namespace

std::unique_ptr<EngineSystem> CreateNavigationSystem(World& world, const EngineConfig& config) {
    return std::make_unique<NavigationSystem>(world, config);
}

// Answers false without a current world or without this system in it. It sits here because
// NavigationSystem is visible only in this source file.
bool NavigationDebugViewShown() {
    World* w = World::CurrentOrNull();
    auto* s = w ? w->GetSystem<NavigationSystem>() : nullptr;
    return s && s->debugShown();
}

}  // namespace engine
