/*
 * Rebuilds the navigation surface in one of two ways, both registered as operations.
 * BuildSurface2d clears the surface and builds it anew; BuildSurface3d records the nearby sources
 * in m_Sources and asks the surface to update itself. QuantizedBounds supplies the region for that
 * record, using Quantize to snap its centre.
 */
#include "core/LevelController.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"

namespace duskhouse {

using engine::Vector3;

Vector3 LevelController::Quantize(Vector3 v, Vector3 quant) {
    // floor rounds towards negative infinity, so -3 with a step of 8 gives -8, not 0. A step of
    // zero or less leaves the value as it is, which avoids a division by zero.
    auto q = [](float a, float step) { return step > 0 ? std::floor(a / step) * step : a; };
    return {q(v.x, quant.x), q(v.y, quant.y), q(v.z, quant.z)};
}

LevelController::Bounds2D LevelController::QuantizedBounds() const {
    const engine::GameObject* tracked = m_Tracked.Get();
    const Vector3 p = tracked ? tracked->transform().position() : transform().position();
    // The floor plane is world x, y; the region's depth (z) runs along world y.
    const Vector3 snapped = Quantize({p.x, 0, p.y}, m_Size * 0.1f);
    // With the default m_Size the step is 8, so a tracked object at (13, -3) gives the centre (8,
    // -8) and a region 80 by 80.
    return {{snapped.x, snapped.z}, {m_Size.x, m_Size.z}};
}

void LevelController::BuildSurface2d() {
    engine::NavMeshSurface2D* surface = navSurface.Get();
    if (!surface) {
        engine::Log::Warning(gameObject().Path() + ": LevelController.navSurface: not set");
        return;
    }
    surface->RemoveData();
    surface->BuildNavMesh();
}

void LevelController::BuildSurface3d() {
    engine::NavMeshSurface2D* surface = navSurface.Get();
    if (!surface) {
        engine::Log::Warning(gameObject().Path() + ": LevelController.navSurface: not set");
        return;
    }
    const Bounds2D b = QuantizedBounds();
    // Cleared after the surface check, so without a surface the previous record stays.
    m_Sources.clear();
    for (auto* s : gameObject().world().FindAll<engine::NavMeshSource2D>()) {
        const Vector3 p = s->transform().position();
        // Tests the source's position, not its extent; the edges count as inside.
        if (std::abs(p.x - b.center.x) <= b.size.x * 0.5f && std::abs(p.y - b.center.y) <= b.size.y * 0.5f)
            m_Sources.emplace_back(s);
    }
    // The surface rebuilds only the tiles whose sources changed, so the region needs
    // no cut of its own.
    surface->UpdateNavMesh();
}

DH_REGISTER_COMPONENT(LevelController, Singletone<LevelController>) {
    t.Field<&LevelController::navSurface>("navSurface");
    t.Field<&LevelController::levelTemplates>("levelTemplates");
    t.Field<&LevelController::createdLevelIndex>("createdLevelIndex");
    t.Field<&LevelController::m_Tracked>("m_Tracked");
    t.Field<&LevelController::m_Size>("m_Size");
    t.Op<&LevelController::BuildSurface2d>("BuildSurface2d");
    t.Op<&LevelController::BuildSurface3d>("BuildSurface3d");
}

}  // namespace duskhouse
