#pragma once
// The navigation surface of a play scene (one per scene). It gathers every
// enabled NavMeshFloor2D and NavMeshObstacle2D of its world and builds a tiled
// Detour mesh in the world's x-y plane, either at once or in the background.
//
// Background updates: the sources are copied on the main thread, the tiles whose
// sources changed are rebuilt on a worker thread, and the finished mesh is swapped
// in on the main thread at the start of a later frame (or in this component's
// Update when no navigation system runs). A new update while one runs supersedes
// it; only the latest mesh is swapped in, and the superseded operations complete
// together with it. Which frame swaps it in follows World::background(): as soon as
// it is ready when windowed, the frame after the update started (waiting for the
// worker) in headless runs, the recorded frame in replays.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/navigation/NavMesh.h"

namespace engine {

namespace navdetail {
struct LiveMesh;
struct SurfaceImpl;
struct OperationState;
}  // namespace navdetail

// Handle of a background update; isDone() turns true on the frame the mesh (or a
// newer one that superseded it) was swapped in.
class NavMeshUpdateOperation {
public:
    NavMeshUpdateOperation() = default;
    explicit NavMeshUpdateOperation(std::shared_ptr<navdetail::OperationState> s) : state_(std::move(s)) {}
    bool valid() const { return state_ != nullptr; }
    bool isDone() const;
    // Done because a later update replaced it (its changes are in that mesh).
    bool superseded() const;

private:
    std::shared_ptr<navdetail::OperationState> state_;
};

class NavMeshSurface2D : public Component {
public:
    NavMeshSurface2D();
    ~NavMeshSurface2D() override;

    // Scene data. Cell size and tile size trade detail against build and query
    // time: 0.1 keeps doorways true to 10 cm for a 0.3 radius; tiles of 128 cells
    // (12.8 units) keep polygons large for fast paths while a new 30 x 20 piece
    // rebuilds about eight tiles.
    float cellSize = 0.1f;     // world units per cell
    int tileSize = 128;        // cells per tile edge
    float agentRadius = 0.3f;  // the surface keeps this far from walls and floor edges
    int buildThreads = 1;      // threads building tiles in a background update
    bool buildOnStart = true;  // build at once on the first frame unless built or updating

    // Clears the surface and builds it from the current sources at once (blocks;
    // uses up to 4 threads since the frame waits for it anyway).
    void BuildNavMesh();
    // Starts a background update; onDone runs on the main thread when it is done.
    NavMeshUpdateOperation UpdateNavMesh(std::function<void()> onDone = {});
    // Drops the mesh (agents leave the surface) and forgets the built tiles, so the
    // next update builds everything again. Running updates complete without a mesh.
    void RemoveData();
    // Swaps in a finished background build, if any. Called every frame by the
    // navigation system and by Update; harmless to call more often.
    void Poll();

    bool hasData() const;
    bool isUpdating() const;
    // Changes whenever another mesh is swapped in (0: none).
    uint64_t meshVersion() const;

    struct Stats {
        int tilesTotal = 0;
        int tilesBuilt = 0;     // rebuilt by the last finished build
        double workerMs = 0;    // its time on the building thread
        double snapshotMs = 0;  // main-thread time copying the sources
        double swapMs = 0;      // main-thread time swapping the mesh in
    };
    const Stats& lastStats() const;

    // The surface polygons in world x, y (debug views).
    void GetDebugPolygons(std::vector<NavMeshDebugPolygon>& out) const;

    // The surface the agents and NavMesh queries use: the last enabled one.
    static NavMeshSurface2D* active();
    static const std::vector<NavMeshSurface2D*>& All();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    navdetail::LiveMesh* liveMesh() const;

private:
    std::unique_ptr<navdetail::SurfaceImpl> impl_;
};

}  // namespace engine
