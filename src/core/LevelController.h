#pragma once
// Builds the navigation surface by hand (no code calls it; callback lists can), and
// works out the region around a tracked object that a bounded update would cover.

#include <vector>

#include "core/Singletone.h"
#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"

namespace engine {
class GameObject;
class NavMeshSource2D;
class NavMeshSurface2D;
}  // namespace engine

namespace duskhouse {

class LevelController : public Singletone<LevelController> {
public:
    // A region of the floor plane: world x and y.
    struct Bounds2D {
        engine::Vector2 center;
        engine::Vector2 size;
    };

    engine::Ref<engine::NavMeshSurface2D> navSurface;
    std::vector<engine::Asset<engine::Template>> levelTemplates;
    int createdLevelIndex = 0;
    // The sources inside the region at the last BuildSurface3d.
    std::vector<engine::Ref<engine::NavMeshSource2D>> m_Sources;
    engine::Ref<engine::GameObject> m_Tracked;
    // Width, height and depth of the region: x across, z along the floor's y, y unused.
    engine::Vector3 m_Size{80, 20, 80};

    // Clears the surface and builds it at once.
    void BuildSurface2d();
    // Collects the sources inside QuantizedBounds() and starts a background update.
    void BuildSurface3d();
    // A box of m_Size around the tracked object (this object without one), its centre
    // snapped down to a tenth of the size on each axis, so small moves keep the region.
    Bounds2D QuantizedBounds() const;

    static engine::Vector3 Quantize(engine::Vector3 v, engine::Vector3 quant);
};

}  // namespace duskhouse
