/*
 * Keeps one navigation surface current through a sequence begun at Start and through calls that
 * update or rebuild it on demand. Both find the surface through the same lookup, which warns when
 * it is not set. Background updates share one stored operation, whichever side began them.
 */
#include "core/NavMeshController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

namespace {
engine::NavMeshSurface2D* SurfaceOf(const engine::Component& c,
                                    const engine::Ref<engine::NavMeshSurface2D>& s) {
    if (auto* surface = s.Get()) return surface;
    // The key holds the object's path, so the loop's repeated lookups log one line per object.
    engine::Log::Once("NavMeshController.navSurface." + c.gameObject().Path(), engine::LogLevel::Warning,
                      c.gameObject().Path() + ": NavMeshController.navSurface: not set");
    return nullptr;
}
}  // namespace

void NavMeshController::Start() {
    StartSequence(UpdateLoop());
}

engine::Sequence NavMeshController::UpdateLoop() {
    while (true) {
        if (auto* surface = SurfaceOf(*this, navSurface)) {
            // The wait below reads the shared member each frame, so an on-demand update started
            // meanwhile becomes the one waited for.
            operation = surface->UpdateNavMesh();
            while (!operation.isDone()) co_await engine::NextFrame{};
        }
        // Kept outside the surface check: with no surface this is the loop's only suspension, and
        // without it the loop would never give the frame back.
        co_await engine::WaitSeconds{kUpdatePause};
    }
}

void NavMeshController::UpdateNavMesh(bool asyncUpdate) {
    if (!asyncUpdate) return;
    if (auto* surface = SurfaceOf(*this, navSurface)) operation = surface->UpdateNavMesh();
}

void NavMeshController::BuildSurface2d() {
    if (auto* surface = SurfaceOf(*this, navSurface)) {
        surface->RemoveData();
        surface->BuildNavMesh();
    }
}

void NavMeshController::BuildSurface2dAsync() {
    if (auto* surface = SurfaceOf(*this, navSurface)) {
        surface->RemoveData();
        operation = surface->UpdateNavMesh();
    }
}

DH_REGISTER_COMPONENT(NavMeshController, engine::Component) {
    t.Field<&NavMeshController::navSurface>("navSurface");
    t.Op<&NavMeshController::UpdateNavMesh>("UpdateNavMesh");
    t.Op<&NavMeshController::BuildSurface2d>("BuildSurface2d");
    t.Op<&NavMeshController::BuildSurface2dAsync>("BuildSurface2dAsync");
}

}  // namespace duskhouse
