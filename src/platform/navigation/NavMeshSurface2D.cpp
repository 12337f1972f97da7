/*
 * Turns the floor and obstacle sources of a world into a surface's live mesh, either at once in
 * BuildNavMesh or by a background job that UpdateNavMesh submits and Poll collects. Both ways take
 * a number from one request counter, copy the sources into a snapshot on the calling thread, hand
 * it to the surface's Builder, and pass the result through TakeIn and then Complete. Poll accepts
 * a result only when its generation equals the latest number asked for. RemoveData takes a number
 * as well, so a build still under way stops matching.
 */
#include "platform/navigation/NavMeshSurface2D.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Threads.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshBuild_internal.h"
#include "platform/navigation/NavMeshSource2D.h"

namespace engine {

DH_REGISTER_COMPONENT(NavMeshSurface2D, Component) {
    t.Field<&NavMeshSurface2D::cellSize>("cellSize");
    t.Field<&NavMeshSurface2D::tileSize>("tileSize");
    t.Field<&NavMeshSurface2D::agentRadius>("agentRadius");
    t.Field<&NavMeshSurface2D::buildThreads>("buildThreads");
    t.Field<&NavMeshSurface2D::buildOnStart>("buildOnStart");
    t.Op<&NavMeshSurface2D::BuildNavMesh>("BuildNavMesh");
    t.Op<&NavMeshSurface2D::RemoveData>("RemoveData");
}

namespace navdetail {

// Shared by the caller's handle and the surface's waiting list, so a handle can still be asked
// after the surface is destroyed.
struct OperationState {
    uint64_t generation = 0;
    bool done = false;
    bool superseded = false;
    std::function<void()> onDone;
};

struct SurfaceImpl {
    Builder builder;
    std::unique_ptr<LiveMesh> live;
    uint64_t liveRevision = 0;    // tile-store revision of `live` (0: none)
    uint64_t requested = 0;       // latest generation asked for
    bool clearOnNextJob = false;  // RemoveData asked to forget the built tiles
    uint64_t submittedFrame = 0;  // frame count when the latest update started
    std::vector<std::shared_ptr<OperationState>> waiting;
    NavMeshSurface2D::Stats stats;
};

// Starts at 1 because meshVersion() reports 0 for no mesh. All surfaces draw from this one
// counter, so a cache that compares only the number also notices when another surface becomes
// active.
static uint64_t gNextVersion = 1;
// Kept in enable order, which active() relies on. The function-local static is built on first use,
// whatever the order of static initialisation.
static std::vector<NavMeshSurface2D*>& Surfaces() {
    static std::vector<NavMeshSurface2D*> all;
    return all;
}
static double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

LiveMesh* ActiveMesh() {
    NavMeshSurface2D* s = NavMeshSurface2D::active();
    return s ? s->liveMesh() : nullptr;
}

}  // namespace navdetail

using navdetail::OperationState;

// An empty handle answers false, so waiting for isDone() on one would not end; valid() tells the
// two cases apart.
bool NavMeshUpdateOperation::isDone() const {
    return state_ && state_->done;
}
bool NavMeshUpdateOperation::superseded() const {
    return state_ && state_->superseded;
}

NavMeshSurface2D::NavMeshSurface2D() : impl_(std::make_unique<navdetail::SurfaceImpl>()) {}

NavMeshSurface2D::~NavMeshSurface2D() {
    OnDisable();
    impl_->builder.CancelAll();
    // Waiters must not hang on a surface that is gone.
    for (auto& op : impl_->waiting) {
        // Only the flags are set here; onDone is not called on this path.
        op->done = true;
        op->superseded = true;
    }
}

const std::vector<NavMeshSurface2D*>& NavMeshSurface2D::All() {
    return navdetail::Surfaces();
}

NavMeshSurface2D* NavMeshSurface2D::active() {
    auto& all = navdetail::Surfaces();
    // With A enabled before B, B is active; disabling B makes A active again, and enabling B once
    // more puts it back at the end.
    return all.empty() ? nullptr : all.back();
}

void NavMeshSurface2D::OnEnable() {
    auto& all = navdetail::Surfaces();
    // Keeps one entry per surface; a repeated call does not move the surface to the back.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void NavMeshSurface2D::OnDisable() {
    auto& all = navdetail::Surfaces();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// A scene starts with its surface ready, as if it had been built with the scene.
void NavMeshSurface2D::Start() {
    if (buildOnStart && !hasData() && !isUpdating()) BuildNavMesh();
}

void NavMeshSurface2D::Update() {
    Poll();
}

navdetail::LiveMesh* NavMeshSurface2D::liveMesh() const {
    return impl_->live.get();
}
bool NavMeshSurface2D::hasData() const {
    return impl_->live != nullptr;
}
bool NavMeshSurface2D::isUpdating() const {
    return std::any_of(impl_->waiting.begin(), impl_->waiting.end(), [](auto& op) { return !op->done; });
}
uint64_t NavMeshSurface2D::meshVersion() const {
    return impl_->live ? impl_->live->version : 0;
}
const NavMeshSurface2D::Stats& NavMeshSurface2D::lastStats() const {
    return impl_->stats;
}

namespace {

// Copies everything a build needs, so the builder works from plain outlines. Settings are limited
// in the copy and the component's fields stay as set: a cellSize of 0 builds with 0.02, a tileSize
// of 1000 with 512.
void TakeSnapshot(const NavMeshSurface2D& surface, navdetail::Snapshot& snap) {
    snap.settings.cellSize = std::clamp(surface.cellSize, 0.02f, 2.0f);
    snap.settings.tileCells = std::clamp(surface.tileSize, 16, 512);
    snap.settings.agentRadius = std::max(surface.agentRadius, 0.0f);
    snap.settings.threads = std::clamp(surface.buildThreads, 1, 8);
    const World* world = &surface.gameObject().world();
    std::vector<std::vector<Vector2>> outlines;
    for (NavMeshSource2D* src : NavMeshSource2D::All()) {
        // The source list spans all worlds, so those of another world are skipped here.
        if (!src->IsAlive() || !src->isActiveAndEnabled() || &src->gameObject().world() != world) continue;
        outlines.clear();
        src->AppendWorldOutlines(outlines);
        // Looks at the first outline only, to decide on the warning; the loop below drops short
        // outlines one by one.
        if (outlines.empty() || outlines.front().size() < 3)
            Log::Once("nav-bad-source:" + src->gameObject().Path(), LogLevel::Warning,
                      "navigation: source on '" + src->gameObject().Path() +
                          "' has no usable shape (fewer than 3 points, or no collider); ignored");
        for (auto& o : outlines) {
            if (o.size() < 3) continue;
            auto& shape = snap.shapes.emplace_back();
            shape.obstacle = src->isObstacle();
            shape.outline = std::move(o);
        }
    }
    snap.Finish();
}

// Finishes every operation up to `upTo`. With 3, 4 and 5 waiting and upTo 5, all are done and 3
// and 4 count as superseded; with upTo 4, operation 5 keeps waiting.
void Complete(std::vector<std::shared_ptr<OperationState>>& waiting, uint64_t upTo) {
    std::vector<std::shared_ptr<OperationState>> finished;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if ((*it)->generation <= upTo) {
            (*it)->done = true;
            (*it)->superseded = (*it)->generation < upTo;
            finished.push_back(*it);
            it = waiting.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks last: they may start another update.
    for (auto& op : finished)
        if (op->onDone) op->onDone();
}

// Takes a finished build in: its mesh goes live (the one it replaces goes back to the
// builder, to be freed off the frame) unless its tiles are the live mesh's; its figures
// are kept either way.
void TakeIn(navdetail::SurfaceImpl& impl, navdetail::BuildResult& result) {
    // An unchanged result keeps the live mesh and its version, so caches keyed on the version stay
    // valid.
    if (!result.unchanged) {
        impl.builder.Discard(std::move(impl.live));
        impl.live = std::move(result.mesh);
        impl.liveRevision = impl.live ? result.revision : 0;
        if (impl.live) impl.live->version = navdetail::gNextVersion++;
    }
    impl.stats.tilesTotal = result.stats.tilesTotal;
    impl.stats.tilesBuilt = result.stats.tilesBuilt;
    impl.stats.workerMs = result.stats.workerMs;
}

}  // namespace

void NavMeshSurface2D::BuildNavMesh() {
    auto t0 = std::chrono::steady_clock::now();
    navdetail::Snapshot snap;
    TakeSnapshot(*this, snap);
    // hardware_concurrency() may return 0 when the count is unknown; the clamp below turns that
    // into 1. On 8 cores a buildThreads of 1 is raised to 4, while a buildThreads of 6 stays 6.
    const int cores = threads::Available() ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
    snap.settings.threads = std::max(snap.settings.threads, std::clamp(cores, 1, 4));
    const uint64_t gen = ++impl_->requested;
    impl_->clearOnNextJob = false;
    auto result = impl_->builder.BuildNow(gen, snap, true);
    TakeIn(*impl_, *result);
    // The elapsed time covers the build too, so the worker's share is taken off: 50 ms in all with
    // 42 ms of work leaves 8 ms.
    impl_->stats.snapshotMs = navdetail::MsSince(t0) - result->stats.workerMs;
    impl_->stats.swapMs = 0;
    // This build has no operation of its own, so every one still waiting has a lower number and
    // ends as superseded.
    Complete(impl_->waiting, gen);
}

NavMeshUpdateOperation NavMeshSurface2D::UpdateNavMesh(std::function<void()> onDone) {
    auto t0 = std::chrono::steady_clock::now();
    auto op = std::make_shared<OperationState>();
    op->generation = ++impl_->requested;
    op->onDone = std::move(onDone);
    navdetail::Snapshot snap;
    TakeSnapshot(*this, snap);
    // After RemoveData the job carries the clear flag and revision 0, meaning there is no live
    // mesh to compare its tiles with.
    impl_->builder.Submit(op->generation, std::move(snap), impl_->clearOnNextJob,
                          impl_->clearOnNextJob ? 0 : impl_->liveRevision);
    impl_->clearOnNextJob = false;
    // Each new update overwrites this, so the frame rule in Poll counts from the latest one.
    impl_->submittedFrame = gameObject().world().time().frameCount;
    impl_->waiting.push_back(op);
    impl_->stats.snapshotMs = navdetail::MsSince(t0);
    return NavMeshUpdateOperation(op);
}

void NavMeshSurface2D::RemoveData() {
    impl_->builder.CancelAll();
    impl_->builder.Discard(std::move(impl_->live));
    impl_->liveRevision = 0;
    impl_->clearOnNextJob = true;
    // Must come last: a callback run here may call UpdateNavMesh, which reads the clear flag and
    // the revision set above. Taking a new number also makes a late result of an older build fail
    // the check in Poll.
    Complete(impl_->waiting, ++impl_->requested);
}

void NavMeshSurface2D::Poll() {
    // Only UpdateNavMesh adds waiters, so an empty list means no background result is wanted, for
    // example after BuildNavMesh has overtaken it.
    if (impl_->waiting.empty()) return;
    World& world = gameObject().world();
    const bool ready = impl_->builder.ResultGeneration() == impl_->requested;
    if (!world.background().MayTake(BackgroundJob::NavMesh, impl_->submittedFrame, world.time().frameCount,
                                    ready))
        return;
    // When the frame rule allows taking a result that is not ready, WaitResult blocks the main
    // thread for it.
    auto result = ready ? impl_->builder.TakeResult() : impl_->builder.WaitResult();
    if (!result || result->generation != impl_->requested) return;  // only the latest mesh is swapped in
    auto t0 = std::chrono::steady_clock::now();
    TakeIn(*impl_, *result);
    impl_->stats.swapMs = navdetail::MsSince(t0);
    // Runs after the swap and the figures, so callbacks already see the new mesh.
    Complete(impl_->waiting, result->generation);
}

void NavMeshSurface2D::GetDebugPolygons(std::vector<NavMeshDebugPolygon>& out) const {
    out.clear();
    if (!impl_->live) return;
    const dtNavMesh& mesh = *impl_->live->mesh;
    // getMaxTiles() counts slots, not tiles in use; an empty slot has no header.
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Leaves out off-mesh connections, which are links between two points and have no
            // area.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            auto& dp = out.emplace_back();
            // Detour stores three floats per vertex, so vertex 5 starts at index 15.
            for (int v = 0; v < poly.vertCount; ++v)
                dp.vertices.push_back(navdetail::FromRecast(&tile->verts[poly.verts[v] * 3]));
        }
    }
}

}  // namespace engine
